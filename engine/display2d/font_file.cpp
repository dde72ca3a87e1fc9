// The font file: checked once when it is loaded, indexed, converted to 5-5-5
// or remapped in place; glyph records read through the index.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/font_internal.h"
#include "engine/display2d/sprite_internal.h"

namespace {

// Loads a font file as one block, checks it completely and keeps the offset of each glyph record,
// so that later code can read glyphs without bounds tests. LoadFontData runs the check before it
// stores anything in the entry except the failure mark; GlyphAt and the in-place conversions then
// depend on that index. Entries may share a block, so a change to its pixels shows in all of them,
// and the block is released only with its last user.
constexpr u32 HEADER_BYTES = sizeof(FontFileHeader);
constexpr u32 RECORD_HEADER_BYTES = sizeof(GlyphRecordHeader);
constexpr u16 NO_FONT_PALETTE = 0xFFFF;

// Read bytewise because glyph records follow each other at any byte offset, so a field may be
// unaligned.
u32 Le16(const u8 *p) {
    return (u32)p[0] | (u32)p[1] << 8;
}
u32 Le32(const u8 *p) {
    return Le16(p) | Le16(p + 2) << 16;
}

u32 TablesBytes(u8 flags) {
    return (flags & FFF_COLOUR_TABLE ? FONT_COLOUR_TABLE_BYTES : 0) +
           (flags & FFF_PALETTE ? FONT_PALETTE_BYTES : 0);
}

// h run lists in bytes[0..size): each row ends with a 0 inside the record and
// covers at most width pixels.
bool RunsFit(const u8 *bytes, u32 size, u32 width, u32 height) {
    u32 at = 0;
    for (u32 row = 0; row < height; ++row) {
        u32 covered = 0;
        for (;;) {
            if (at >= size) return false;
            i32 count = (i8)bytes[at++];
            if (count == 0) break;
            // For width 5, the bytes 3, a, b, c, -2, 0 make one valid row: three pixels and a gap
            // of two. The count is negated as an i32, so -128 gives 128.
            u32 n = count > 0 ? (u32)count : (u32)-count;
            covered += n;
            if (covered > width) return false;
            if (count > 0) {
                // at never exceeds size, so this subtraction cannot wrap, whereas at + n compared
                // with size could.
                if (size - at < n) return false;
                at += n;
            }
        }
    }
    return true;
}

// The literal pixels of h run lists, each passed to the routine.
template <class F> void ForEachLiteral(u8 *bytes, u32 height, F each) {
    // There is no size test here: the lists must already have passed RunsFit, which proves that
    // each row has its ending 0 inside the record.
    for (u32 row = 0; row < height; ++row)
        for (i32 count; (count = (i8)*bytes++) != 0;)
            if (count > 0)
                for (i32 k = 0; k < count; ++k) each(bytes++);
}

void ReportBadFont(const FontEntry *entry, FontCheck check) {
    if (check == FONT_RUNS_16BIT)
        ErrorMessage("Font with 16-bit run-length glyphs is not supported :", entry->FileName,
                     ERR_SERIOUS, EC_SPRITES);
    else
        ErrorMessage("Font file is corrupt :", entry->FileName, ERR_SERIOUS, EC_SPRITES);
}

// Every glyph's 5-6-5 pixels turned into 5-5-5.
void Convert555(const FontEntry *entry) {
    // The pixels are walked as plain words, which holds because CheckFontFile refuses 16-bit fonts
    // with run lists. A second pass over the same data would shift red and green down again.
    for (u32 g = 0; g < FontGlyphCount(entry); ++g) {
        Glyph glyph;
        GlyphAt(entry, g, &glyph);
        u8 *p = const_cast<u8 *>(glyph.Pixels);
        for (u32 k = 0; k < (u32)glyph.Width * glyph.Height; ++k, p += 2) {
            u32 v = Le16(p);
            // Red and green move down one bit and green loses its lowest; blue stays. White 0xFFFF
            // becomes 0x7FFF.
            v = ((v >> 1) & 0x7FE0) | (v & 0x1F);
            p[0] = (u8)v;
            p[1] = (u8)(v >> 8);
        }
    }
}

} // namespace

// offsets may be null for a check alone; otherwise it needs room for as many entries as the file's
// glyph count. After a failure it may be partly filled.
FontCheck CheckFontFile(const u8 *data, u32 size, u32 *offsets) {
    if (!data || size < HEADER_BYTES) return FONT_MALFORMED;
    u32 count = Le16(data);
    u8 flags = data[3];
    if (count == 0) return FONT_MALFORMED;
    // The 16-bit blits read run lists as 8-bit indices.
    if ((flags & FFF_RUNS) && (flags & FFF_16BIT)) return FONT_RUNS_16BIT;
    u32 bytesPerPixel = flags & FFF_16BIT ? 2 : 1;
    u32 at = HEADER_BYTES + TablesBytes(flags);
    if (at > size) return FONT_MALFORMED;
    for (u32 g = 0; g < count; ++g) {
        // at stays at or below size throughout the loop, so the remaining byte count never wraps.
        if (size - at < RECORD_HEADER_BYTES) return FONT_MALFORMED;
        const u8 *record = data + at;
        u32 length = Le32(record);
        // The lower limit keeps body from wrapping below zero and makes each step move forward;
        // the upper one keeps the next record's start within the file.
        if (length < RECORD_HEADER_BYTES || length > size - at) return FONT_MALFORMED;
        u32 width = Le16(record + 12), height = Le16(record + 14);
        u32 body = length - RECORD_HEADER_BYTES;
        if (flags & FFF_RUNS) {
            if (!RunsFit(record + RECORD_HEADER_BYTES, body, width, height)) return FONT_MALFORMED;
        } else if ((u64)width * height * bytesPerPixel > body) {
            return FONT_MALFORMED;
        }
        if (offsets) offsets[g] = at;
        at += length;
    }
    return FONT_GOOD;
}

bool LoadFontData(FontEntry *entry) {
    if (entry->Data) return true;
    if (entry->LoadFailed) return false;
    // Set before any work, so each failing return below, a failed allocation included, leaves the
    // entry marked and later calls stop at once. Only success clears it.
    entry->LoadFailed = 1;
    u32 size = FileSize(entry->FileName);
    if (size < HEADER_BYTES) {
        // The file layer reports a missing file; one too short to be a font is ours.
        u8 probe[HEADER_BYTES];
        if (LoadFile(entry->FileName, probe, "rb", sizeof probe))
            ReportBadFont(entry, FONT_MALFORMED);
        return false;
    }
    u8 *data = (u8 *)QMalloc(size, "Memory for font.");
    if (!data) return false;
    u32 got = 0;
    // A short read is refused too, since the check trusts size and would otherwise look at bytes
    // that were never filled.
    if (!LoadFile(entry->FileName, data, "rb", size, &got) || got != size) {
        QFree(data);
        return false;
    }
    // The count can be read before the check because size covers the header. A count of 0 skips
    // the allocation, and CheckFontFile then refuses the file.
    u32 count = Le16(data);
    u32 *offsets =
        count ? (u32 *)QMalloc(count * sizeof(u32), "Memory for font glyph index.") : nullptr;
    FontCheck check = CheckFontFile(data, size, offsets);
    if (check != FONT_GOOD || !offsets) {
        if (offsets) QFree(offsets);
        QFree(data);
        ReportBadFont(entry, check == FONT_GOOD ? FONT_MALFORMED : check);
        return false;
    }
    u8 flags = data[3];
    entry->Data = data;
    entry->DataSize = size;
    entry->GlyphOffsets = offsets;
    entry->LoadFailed = 0;
    // This points into the file block, so it is valid only as long as Data is.
    entry->ColourTable = flags & FFF_COLOUR_TABLE ? data + HEADER_BYTES : nullptr;
    entry->Palette = NO_FONT_PALETTE;
    if (flags & FFF_PALETTE) {
        // The palette follows the colour table when there is one: it starts at byte 516 then, and
        // at byte 4 otherwise.
        u32 at = HEADER_BYTES + (flags & FFF_COLOUR_TABLE ? FONT_COLOUR_TABLE_BYTES : 0);
        entry->Palette = AddBitmapPalette(data + at, 256);
    }
    // Must come after the entry is filled in, because the conversion finds the glyphs through Data
    // and GlyphOffsets.
    if ((SystemFlags & SF_SHOW_555) && (flags & FFF_16BIT)) Convert555(entry);
    return true;
}

void ReleaseFontData(FontEntry *entry) {
    // The index is shared along with the data, so both are kept while another entry uses them. The
    // entry's own pointers are not cleared here.
    if (!entry->Data || CountFontUsers(entry->Data) > 1) return;
    QFree(entry->Data);
    if (entry->GlyphOffsets) QFree(const_cast<u32 *>(entry->GlyphOffsets));
}

u16 FontGlyphCount(const FontEntry *entry) {
    return (u16)Le16(entry->Data);
}
i32 FontFirstCode(const FontEntry *entry) {
    // The code is signed: a stored byte of 0xE0 means -32, not 224.
    return (i8)entry->Data[2];
}
u8 FontFileFlags(const FontEntry *entry) {
    return entry->Data[3];
}

// Needs a loaded entry and a number below FontGlyphCount; neither is tested. Pixels points into
// the file block and is not a copy.
void GlyphAt(const FontEntry *entry, u32 number, Glyph *out) {
    const u8 *record = entry->Data + entry->GlyphOffsets[number];
    out->CellWidth = (u16)Le16(record + 4);
    out->CellHeight = (u16)Le16(record + 6);
    out->OffsetX = (i8)record[8];
    out->OffsetY = (i8)record[9];
    out->Width = (u16)Le16(record + 12);
    out->Height = (u16)Le16(record + 14);
    out->Pixels = record + RECORD_HEADER_BYTES;
}

// Rewrites the loaded pixels themselves, so repeated calls add up and fonts sharing the data
// change as well. 16-bit pixels are not colour indices, so such fonts are left alone and count as
// success.
i16 RemapFont(u16 id, const u8 *table) {
    FontEntry *entry = LoadedFont(id);
    if (!entry || !table) return -1;
    u8 flags = FontFileFlags(entry);
    if (flags & FFF_16BIT) return 0;
    for (u32 g = 0; g < FontGlyphCount(entry); ++g) {
        Glyph glyph;
        GlyphAt(entry, g, &glyph);
        u8 *pixels = const_cast<u8 *>(glyph.Pixels);
        // In run lists only the literal pixels may be mapped; changing a count byte would break
        // the row structure.
        if (flags & FFF_RUNS)
            ForEachLiteral(pixels, glyph.Height, [table](u8 *p) { *p = table[*p]; });
        else
            for (u32 k = 0; k < (u32)glyph.Width * glyph.Height; ++k) pixels[k] = table[pixels[k]];
    }
    return 0;
}

// Only checked fonts are converted: the data must be that of a loaded entry.
i16 ConvertFont555(u8 *data) {
    if (!data || !FontTable) return -1;
    for (u16 id = 0; id < MAXFONTS; ++id) {
        const FontEntry &e = FontTable[id];
        if (e.Data != data || !e.GlyphOffsets) continue;
        if (FontFileFlags(&e) & FFF_16BIT) Convert555(&e);
        // Stopping at the first match matters: several entries can hold the same block, and going
        // on would convert it once for each. An 8-bit font also answers 0, unchanged.
        return 0;
    }
    return -1;
}
