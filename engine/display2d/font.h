// Fonts and text drawing: the font table, the .fff font file, strings with
// control codes, single characters, and the lines and boxes drawn into the
// current sprite port.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXFONTS = 64;
// Font names carry the install path in front of them.
constexpr u32 FONT_NAME_BYTES = 260;

// Font file (little-endian): this header, an optional 512-byte colour table, an
// optional 768-byte palette, then the glyph records one after the other.
struct FontFileHeader {
    u16 GlyphCount;
    i8 FirstCode; // code of glyph 0
    u8 Flags;
};
static_assert(sizeof(FontFileHeader) == 4, "font file header is four bytes");

enum : u8 {
    FFF_RUNS = 0x1,         // glyph rows are run lists
    FFF_COLOUR_TABLE = 0x4, // 256 u16 follow the header
    FFF_PALETTE = 0x8,      // 256 RGB triples follow
    FFF_16BIT = 0x10,       // pixels are 16-bit, else 8-bit colour indices
};
constexpr u32 FONT_COLOUR_TABLE_BYTES = 512;
constexpr u32 FONT_PALETTE_BYTES = 768;

// Glyph record: this header, then the pixels (w x h bytes or words, rows top
// first; with FFF_RUNS each row is signed counts: c > 0 then c pixels, c < 0 a
// gap of -c, 0 ends the row).
struct GlyphRecordHeader {
    u32 Length; // of the whole record: the offset of the next one
    u16 CellWidth, CellHeight;
    i8 OffsetX, OffsetY;
    u8 Unused[2];
    u16 Width, Height;
};
static_assert(sizeof(GlyphRecordHeader) == 16, "glyph record header is sixteen bytes");

// Font entry flags.
enum : u8 { FE_REMAP = 0x1 };
// OpenFont flags.
enum : u16 { OF_LOAD_NOW = 0x2 };

struct FontEntry {
    char FileName[FONT_NAME_BYTES]; // empty: entry free
    u8 *Data;                       // the whole file once loaded; may be shared
    u16 CharSpacing, LineSpacing;   // read as signed
    const u8 *ColourTable;
    const u8 *RemapTable;
    u8 Flags;
    u16 Palette; // bitmap palette of the file's colours, 0xFFFF none
    // Made with the data when the file is checked, shared with it.
    const u32 *GlyphOffsets;
    u32 DataSize;
    u8 LoadFailed; // the file was refused; not tried again until reopened
};

// The font table (MAXFONTS entries while the 2D layer is open), the current
// font (NO_HANDLE for none) and its spacings.
extern FontEntry *FontTable;
extern u16 CurrentFontId;
extern i16 CurrentCharSpacing, CurrentLineSpacing;

u16 OpenFont(const char *fileName, u16 id, u16 flags);
u8 *SetFont(u16 id);
i16 CloseFont(u16 id);
u16 ShareFont(u16 sourceId, u16 id, const u8 *remapTable);
i16 SetFontRemap(u16 id, const u8 *table);
u16 CountFontUsers(const u8 *data);
i16 RemapFont(u16 id, const u8 *table);
i16 ConvertFont555(u8 *data);
i16 OpenFontTable();
// Closes every entry and releases the table (the 2D layer's close).
void CloseFontTable();

// Text state.
void SetTextTransparent();
void SetTextOpaque();
void SetCharSpacing(i16 n);
void SetLineSpacing(i16 n);
void SetMinimumChar(i32 code);
void HoldDrawTarget();
void ReleaseDrawTarget();

// Drawing, in port coordinates.
i16 DrawString(const char *text, i32 x, i32 y, u16 font, u16 flags);
i16 DrawChar(u8 code, i32 x, i32 y, u16 font, u16 flags);
i16 DrawCharMode(u8 code, i32 x, i32 y, u16 font, u16 mode);
u16 StringWidth(const char *text, u16 font);
u16 StringHeight(const char *text, u16 font);
void DrawLine(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
void DrawBox(i32 x, i32 y, i32 width, i32 height, u32 colour);
void DrawFilledBox(i32 x, i32 y, i32 width, i32 height, u32 colour);

// Variants the sprites use.
i16 DrawStringRemapped(const char *text, i32 x, i32 y, u16 font, u16 flags, const u8 *table);
i16 DrawGlyph(u16 glyph, i32 x, i32 y, u16 font, u16 flags, const u8 *table);
i16 DrawStringScaled(const char *text, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy);
i16 DrawCharScaled(u8 code, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy);
i16 DrawGlyphScaled(u16 glyph, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy, const u8 *table);
u16 CharCellWidth(u8 code, u16 font);
u16 CharCellHeight(u8 code, u16 font);
u16 GlyphCellWidth(u16 glyph, u16 font);
u16 GlyphCellHeight(u16 glyph, u16 font);

// The one-line editor: 0 when ended with Enter, -1 with Escape (the text as it
// was). maxLength is at most 254; maxWidth -1 for no limit.
typedef void (*EditTextCallback)(void *arg1, void *arg2);
i16 EditTextLine(char *text, u16 maxLength, i16 maxWidth, i32 x, i32 y, u16 font, u16 window,
                 u8 cursorChar, u16 digitsOnly, u16 reserved, const u8 *table,
                 EditTextCallback callback, void *callbackArg1, void *callbackArg2);
