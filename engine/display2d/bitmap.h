// The bitmap table: every picture held in memory, its loaders and writers.
#pragma once
#include "engine/core/file.h"
#include "engine/core/qtypes.h"

enum : u8 { BF_OWNS_PIXELS = 1 };
constexpr u16 NO_PALETTE = 0xFFFF;
constexpr u32 NO_TEXTURE = 0xFFFFFFFF;

struct Bitmap {
    u8 *Pixels; // null = record free
    u16 Width, Height;
    u16 Bits;         // 8, 15, 16, 24 or 32
    const char *Name; // never null; "" when free or made by NewBitmap; any length
    u8 Tag;           // group tag given by the loader's caller
    u8 Flags;         // BF_OWNS_PIXELS
    u16 Palette;      // bitmap palette number, NO_PALETTE for none
    u32 Texture;      // display-device texture handle, NO_TEXTURE for none
    u8 DeviceData[16];
    u8 AverageColour[3]; // R, G, B of a 16-bit picture
    u16 MainIndex;       // most frequent colour of an 8-bit picture
    u32 KeyColour;       // as a 16-bit pixel
    u8 KeyIndex;         // colour index of an 8-bit picture's key block
};

extern Bitmap *Bitmaps;

// The colours of the last picture loaded.
struct PictureColours {
    u16 Count;
    u8 Rgb[768];
};
extern PictureColours PicturePalette;

// The table (OpenSystem and CloseSystem call these).
i16 OpenBitmapTables();
i32 CloseBitmapTables();

u16 AddBitmap(const char *name, u8 *pixels, u16 width, u16 height, u16 bits, u8 tag, u16 owned,
              u16 withPalette);
u16 NewBitmap(u16 width, u16 height, u16 bits, u8 tag);
// Each output may be null.
u16 LoadBitmap(const char *name, u8 **pixelsOut, u16 *widthOut, u16 *heightOut, u16 *bitsOut,
               u8 tag, u16 withPalette);
// A .bbm, .lbm or .bif picture of dataSize bytes already in memory. dest (destSize
// bytes) receives the pixels; null decodes a .bif in place in data (which the
// bitmap then owns) and an IFF picture into a new block.
u8 *MakeBitmapFromMemory(const char *name, u8 *data, u32 dataSize, u8 **pixelsOut, u16 *widthOut,
                         u16 *heightOut, u16 *bitsOut, u8 tag, u8 *dest, u32 destSize,
                         u16 withPalette);
i16 CloseBitmap(u16 n);
u16 CloseBitmapsByTag(u16 tag);
u16 FindBitmap(const char *name);
const char *FindBitmapName(const u8 *pixels);
Bitmap *BitmapPointer(u16 n);
i16 GetBitmapInfo(i32 n, u8 **pixelsOut, u16 *widthOut, u16 *heightOut, u16 *bitsOut, u8 *tagOut);

u8 *BitmapPixels(i32 n);
i32 BitmapWidth(i32 n);
i32 BitmapHeight(i32 n);
i32 BitmapBits(i32 n);
i32 BitmapPaletteNumber(i32 n);
i32 BitmapTag(i32 n);

i32 GetBitmapPixelIndex(u16 n, i32 x, i32 y);
i32 GetBitmapPixelRgb(u16 n, i32 x, i32 y);
i16 SetBitmapPixel(u16 n, i32 x, i32 y, u32 value);
i16 ShrinkBitmap(u16 n, u32 xStep, u32 yStep);

// Picture readers. dest (destSize bytes) or null for a new block the caller owns;
// the outputs may be null. A picture that is malformed, or larger than dest, gives null.
u8 *LoadBif(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut);
// name only names the picture in a report.
u8 *DecodeBif(u8 *data, u32 dataSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut, u8 *dest,
              u32 destSize, const char *name = "");
u8 *LoadRawPicture(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut,
                   u16 *bitsOut);
u8 *LoadBmp(const char *name, u8 *dest, u32 destSize, u16 *widthOut, u16 *heightOut, u16 *bitsOut);
i16 SaveBmp(u16 n, const char *name);

u16 BitmapKeyStats(const u8 *pixels, u16 width, u16 height, u16 bits, u8 *rgbOut);
u16 IsRgbColourMode();
u16 InstallFileLoadHook(FileLoadHookRoutine hook);

// Bytes of picture data the header of a picture file describes (headerSize bytes
// of it are at header), chosen by the extension of name; fallback for others.
u32 BitmapPixelCount(const char *name, const u8 *header, u32 headerSize, u32 fallback);

// The display device's side of a bitmap (textures of the 3D device).
i32 WLoadBitmap(u16 n);
void WFreeTexture(Bitmap *bitmap);
// Pictures handed to the device by WLoadBitmap since the program started: all
// that shows of a load while no device keeps textures.
extern u32 DeviceBitmapLoads;
