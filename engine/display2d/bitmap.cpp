// The bitmap table: registering pictures, loading them by name, closing them
// singly or by group tag, and reading record fields by bitmap number.
#include "engine/display2d/bitmap.h"
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/paths.h"
#include "engine/core/qmalloc.h"
#include "engine/core/strings.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap_internal.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/iff_picture.h"

// Holds the pictures in a table of fixed size, where a record's number is its handle and a null
// Pixels marks it free. Files and memory blocks are decoded by the extension of their name, then
// AddBitmap takes the first free record and works out the key colour and average colour. Closing
// releases the pixels if the record owns them, along with its palette and texture.
// OpenBitmapTables must run before pictures are added, and the lookups by name or number find
// nothing while the table is closed.
Bitmap *Bitmaps;
PictureColours PicturePalette;

namespace {

struct BitmapTableState {
    u16 count; // records of Bitmaps, fixed at open
    // Names live beside the table, so a path of any length still finds its
    // picture again; each record's Name points into its entry.
    std::vector<std::string> names;
};
BitmapTableState T;

const char EMPTY_NAME[] = "";

// Name is set to a constant rather than null, so comparing or printing the name of a free record
// stays valid. Tag and the key fields keep their old values, so Pixels must be tested before they
// are trusted.
void MakeFree(Bitmap &b) {
    b.Pixels = nullptr;
    b.Width = b.Height = b.Bits = 0;
    b.Name = EMPTY_NAME;
    b.Flags = 0;
    b.Palette = NO_PALETTE;
    b.Texture = NO_TEXTURE;
}

// The record borrows the string's buffer. That holds because the vector is sized once at open and
// never grows; resizing it could move short strings and leave every Name dangling.
void SetName(u16 n, const char *name) {
    T.names[n] = name ? name : "";
    Bitmaps[n].Name = T.names[n].c_str();
}

// The record of a picture loaded under this name, or NO_HANDLE.
u16 FindLoaded(const char *name) {
    for (u16 n = 0; n < T.count; ++n)
        if (Bitmaps[n].Pixels && CompareNoCase(Bitmaps[n].Name, name) == 0) return n;
    return NO_HANDLE;
}

u32 KeyColourOf(const Bitmap &b, u32 value) {
    if (b.Bits == 8) {
        // Only a picture with its own colours can say what its key index looks like.
        if (b.Palette == NO_PALETTE) return 0xF81F;
        return BitmapPaletteColour565(b.Palette, (u8)value);
    }
    // With 5-bit green the 5-6-5 value is repacked: red and green move down one bit, green loses
    // its lowest bit and blue stays. 0xF81F becomes 0x7C00 + 0x1F = 0x7C1F.
    if (ColRMask == 0x7C00) return ((value >> 1) & 0x7FE0) + (value & 0x1F);
    return value;
}

u8 *LoadPictureFile(const char *name, u16 *width, u16 *height, u16 *bits) {
    if (HasExtension(name, ".bbm")) return LoadBbm(name, nullptr, 0, width, height, bits);
    if (HasExtension(name, ".lbm")) return LoadLbm(name, nullptr, 0, width, height, bits);
    if (HasExtension(name, ".bif")) return LoadBif(name, nullptr, 0, width, height, bits);
    if (HasExtension(name, ".rgb") || HasExtension(name, ".raw"))
        return LoadRawPicture(name, nullptr, 0, width, height, bits);
    if (HasExtension(name, ".bmp")) return LoadBmp(name, nullptr, 0, width, height, bits);
    return nullptr;
}

} // namespace

u16 BitmapTableSize() {
    return T.count;
}

bool HasExtension(const char *name, const char *extension) {
    if (!name) return false;
    std::string out(strlen(name) + 1, '\0');
    PathExtension(name, out.data());
    return CompareNoCase(out.c_str(), extension) == 0;
}

// A second call while the table is open changes nothing, so a new MaxBbms takes effect only after
// CloseBitmapTables.
i16 OpenBitmapTables() {
    if (Bitmaps) return 0;
    i32 wanted = MaxBbms;
    // Numbers are u16 with 0xFFFF meaning none.
    T.count = (u16)(wanted < 0 ? 0 : wanted > 0xFFFF ? 0xFFFF : wanted);
    // At least one record is allocated even for a count of 0, because a non-null Bitmaps is what
    // marks the table as open. The count itself stays 0, so that record is never handed out.
    u32 records = T.count ? T.count : 1;
    Bitmaps = (Bitmap *)QMalloc(records * (u32)sizeof(Bitmap), "Memory for bitmap structures.");
    if (!Bitmaps) {
        T.count = 0;
        return -1;
    }
    memset(Bitmaps, 0, records * sizeof(Bitmap));
    for (u32 n = 0; n < records; ++n) MakeFree(Bitmaps[n]);
    T.names.assign(T.count, std::string());
    PicturePalette.Count = 0;
    return OpenBitmapPaletteTable();
}

i32 CloseBitmapTables() {
    i32 closed = 0;
    if (Bitmaps) {
        for (u16 n = 0; n < T.count; ++n) {
            // Noted before the call, since CloseBitmap clears Pixels and also returns 0 for a
            // record that was already free; only real pictures are counted.
            bool held = Bitmaps[n].Pixels != nullptr;
            if (CloseBitmap(n) == 0 && held) ++closed;
        }
        QFree(Bitmaps);
        Bitmaps = nullptr;
    }
    T.count = 0;
    std::vector<std::string>().swap(T.names);
    // The palette table goes last because CloseBitmap above still releases palettes into it.
    CloseBitmapPaletteTable();
    return closed;
}

// On success with owned set, the table takes over the pixel block and frees it on close. On
// NO_HANDLE nothing has been taken, and the caller must still release the block.
u16 AddBitmap(const char *name, u8 *pixels, u16 width, u16 height, u16 bits, u8 tag, u16 owned,
              u16 withPalette) {
    if (!pixels) return NO_HANDLE;
    u16 n = 0;
    while (n < T.count && Bitmaps[n].Pixels) ++n;
    if (n == T.count) {
        ErrorMessage("Increase MaxBbms.", "", 1, 7);
        return NO_HANDLE;
    }
    Bitmap &b = Bitmaps[n];
    SetName(n, name);
    b.Pixels = pixels;
    b.Width = width;
    b.Height = height;
    b.Bits = bits;
    b.Tag = tag;
    b.Flags = owned ? BF_OWNS_PIXELS : 0;
    b.Palette = NO_PALETTE;
    b.Texture = NO_TEXTURE;
    memset(b.DeviceData, 0, sizeof b.DeviceData);
    memset(b.AverageColour, 0, sizeof b.AverageColour);
    // The colours come from the shared PicturePalette, so it must still hold this picture's
    // colours when AddBitmap is called.
    if (withPalette && PicturePalette.Count) b.Palette = AddPicturePalette();

    // This must follow the setting of Bits and Palette, because KeyColourOf reads both from the
    // record to turn the key value into a colour.
    u32 key = FindKeyBlock(pixels, width, height, bits);
    b.KeyIndex = bits == 8 ? (u8)key : 0;
    b.KeyColour = KeyColourOf(b, key);
    b.MainIndex = BitmapKeyStats(pixels, width, height, bits, b.AverageColour);
    return n;
}

u16 NewBitmap(u16 width, u16 height, u16 bits, u8 tag) {
    u64 size = PictureBytes(width, height, bits);
    // The size is worked out in 64 bits and refused here, before the cast below could cut it down
    // to a block too small for the picture.
    if (size > 0xFFFFFFF0u) return NO_HANDLE;
    u8 *pixels = (u8 *)QMalloc((u32)size, "Memory for new bitmap.");
    if (!pixels) return NO_HANDLE;
    u16 n = AddBitmap("", pixels, width, height, bits, tag, 1, 0);
    if (n == NO_HANDLE) QFree(pixels);
    return n;
}

// A name that is already loaded, compared without regard to case, returns the existing record. The
// file is not read again, and the tag and withPalette of this call are ignored.
u16 LoadBitmap(const char *name, u8 **pixelsOut, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
               u8 tag, u16 withPalette) {
    if (!name) return NO_HANDLE;
    u16 n = FindLoaded(name);
    if (n == NO_HANDLE) {
        u16 width = 0, height = 0, bits = 0;
        u8 *pixels = LoadPictureFile(name, &width, &height, &bits);
        if (!pixels) return NO_HANDLE;
        n = AddBitmap(name, pixels, width, height, bits, tag, 1, withPalette);
        if (n == NO_HANDLE) {
            QFree(pixels); // nothing holds the pixels of a picture the table refused
            return NO_HANDLE;
        }
        if (SystemFlags & SF_TEXTURES_ON_DEVICE) {
            if (WLoadBitmap(n) == -1) {
                Error(2, 0, "WLoadBitmap returned : %d\n", -1);
                return NO_HANDLE;
            }
        }
    }
    const Bitmap &b = Bitmaps[n];
    if (pixelsOut) *pixelsOut = b.Pixels;
    if (widthOut) *widthOut = b.Width;
    if (heightOut) *heightOut = b.Height;
    if (bitsOut) *bitsOut = b.Bits;
    return n;
}

// Ownership depends on dest. With dest, the pixels stay the caller's and the record only points at
// them. Without it the record owns them: a .bif is decoded within data itself, so on success the
// caller must not free that block, while an IFF picture gets a block of its own and data remains
// the caller's. Comparing the result with data tells the two apart, as RegisterOwnBlock does.
u8 *MakeBitmapFromMemory(const char *name, u8 *data, u32 dataSize, u8 **pixelsOut, u16 *widthOut,
                         u16 *heightOut, u16 *bitsOut, u8 tag, u8 *dest, u32 destSize,
                         u16 withPalette) {
    if (!name || !data) return nullptr;
    u16 width = 0, height = 0, bits = 0;
    u8 *pixels = nullptr;
    bool iff = HasExtension(name, ".bbm") || HasExtension(name, ".lbm");
    if (iff)
        pixels = DecodeIffPicture(data, dataSize, &width, &height, &bits, dest, destSize);
    else if (HasExtension(name, ".bif"))
        pixels = dest ? DecodeBif(data, dataSize, &width, &height, &bits, dest, destSize, name)
                      : DecodeBif(data, dataSize, &width, &height, &bits, data, dataSize, name);
    if (!pixels) return nullptr;
    if (AddBitmap(name, pixels, width, height, bits, tag, dest ? 0 : 1, withPalette) == NO_HANDLE) {
        // A block the decoder made is ours to free; the caller's data block is not.
        if (iff && !dest) QFree(pixels);
        return nullptr;
    }
    if (pixelsOut) *pixelsOut = pixels;
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    if (bitsOut) *bitsOut = bits;
    return pixels;
}

i16 CloseBitmap(u16 n) {
    if (n >= T.count) {
        ErrorMessage("Bitmap not found (CloseBitmap).", "", 1, 7);
        return -1;
    }
    Bitmap &b = Bitmaps[n];
    if (b.Pixels) {
        if (b.Flags & BF_OWNS_PIXELS) QFree(b.Pixels);
        if (b.Palette < BitmapPaletteCount()) ReleaseBitmapPalette(b.Palette);
        // WFreeTexture is given the record, so it has to run before MakeFree resets Texture and
        // the sizes.
        if (b.Texture != NO_TEXTURE) WFreeTexture(&b);
    }
    MakeFree(b);
    T.names[n].clear();
    return 0;
}

// A tag of 0xFFFF closes every picture. Record tags are 8 bits wide, so values from 0x100 to
// 0xFFFE match none.
u16 CloseBitmapsByTag(u16 tag) {
    u16 closed = 0;
    for (u16 n = 0; n < T.count; ++n) {
        if (!Bitmaps[n].Pixels) continue; // a free record closes nothing
        if (tag < 0xFFFF && Bitmaps[n].Tag != tag) continue;
        if (CloseBitmap(n) == 0) ++closed;
    }
    return closed;
}

u16 FindBitmap(const char *name) {
    return name ? FindLoaded(name) : NO_HANDLE;
}

// The returned text belongs to the table and is good only until that record is closed or reused.
const char *FindBitmapName(const u8 *pixels) {
    for (u16 n = 0; n < T.count; ++n) {
        const Bitmap &b = Bitmaps[n];
        if (b.Pixels && b.Pixels == pixels && (b.Width || b.Height)) return b.Name;
    }
    return nullptr;
}

// A free record in range still gives a non-null pointer, so callers must look at Pixels. The
// address holds until CloseBitmapTables.
Bitmap *BitmapPointer(u16 n) {
    return n < T.count ? &Bitmaps[n] : nullptr;
}

// Only the range is checked: a free record returns 0 with null pixels and zero sizes.
i16 GetBitmapInfo(i32 n, u8 **pixelsOut, u16 *widthOut, u16 *heightOut, u16 *bitsOut, u8 *tagOut) {
    if (n < 0 || n >= T.count) return -1;
    const Bitmap &b = Bitmaps[n];
    if (pixelsOut) *pixelsOut = b.Pixels;
    if (widthOut) *widthOut = b.Width;
    if (heightOut) *heightOut = b.Height;
    if (bitsOut) *bitsOut = b.Bits;
    if (tagOut) *tagOut = b.Tag;
    return 0;
}

u8 *BitmapPixels(i32 n) {
    return n >= 0 && n < T.count ? Bitmaps[n].Pixels : nullptr;
}
i32 BitmapWidth(i32 n) {
    return n >= 0 && n < T.count ? Bitmaps[n].Width : -1;
}
i32 BitmapHeight(i32 n) {
    return n >= 0 && n < T.count ? Bitmaps[n].Height : -1;
}
i32 BitmapBits(i32 n) {
    return n >= 0 && n < T.count ? Bitmaps[n].Bits : -1;
}
i32 BitmapPaletteNumber(i32 n) {
    return n >= 0 && n < T.count ? Bitmaps[n].Palette : -1;
}
i32 BitmapTag(i32 n) {
    // The tag is sign-extended, so a stored 0xFE comes back as -2.
    return n >= 0 && n < T.count ? (i32)(i8)Bitmaps[n].Tag : -1;
}

u16 IsRgbColourMode() {
    return (SystemFlags & SF_RGB_COLOURS) ? 1 : 0;
}

u16 InstallFileLoadHook(FileLoadHookRoutine hook) {
    // The hook is tried once with a zero first argument and null pointers, and must return 0 in
    // its low 16 bits to be accepted. A refused hook leaves the previous FileLoadHook in place.
    if (!hook || (hook(0, nullptr, nullptr, nullptr, nullptr) & 0xFFFF) != 0) return 0xFFFF;
    FileLoadHook = hook;
    return 0;
}
