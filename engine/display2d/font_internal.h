// Shared inside the font and text files: checked glyph access, glyph choice and
// the drawing target of the text calls.
#pragma once
#include "engine/display2d/font.h"

// One glyph of a loaded font, read from its record.
struct Glyph {
    u16 CellWidth, CellHeight;
    i8 OffsetX, OffsetY;
    u16 Width, Height;
    const u8 *Pixels;
};

// Ways a font file can fail its check at load.
enum FontCheck { FONT_GOOD, FONT_MALFORMED, FONT_RUNS_16BIT };

// Checks a whole font file in memory: every glyph record inside it, sizes that
// fit their records, run-length rows within the glyph width. offsets (room for
// the header's glyph count, or null) receives each record's offset.
FontCheck CheckFontFile(const u8 *data, u32 size, u32 *offsets);

// Reads and checks an entry's file on first use; false when the entry has no
// usable data (the failure is reported once).
bool LoadFontData(FontEntry *entry);
// The entry of a loaded font, or null.
FontEntry *LoadedFont(u16 id);
// Frees an entry's data when no other entry uses it.
void ReleaseFontData(FontEntry *entry);

u16 FontGlyphCount(const FontEntry *entry);
i32 FontFirstCode(const FontEntry *entry);
u8 FontFileFlags(const FontEntry *entry);
void GlyphAt(const FontEntry *entry, u32 number, Glyph *out);

// The glyph number to draw for a glyph number asked for: out of range is a
// minor report and falls back to DefaultChar, else glyph 0.
u32 CheckedGlyph(const FontEntry *entry, i32 glyph);
// The same for a character code.
u32 GlyphForCode(const FontEntry *entry, u8 code);

// Selects the current sprite port's port unless the caller holds the target;
// false when that port has no window to draw into (nothing is to be drawn).
bool SelectTextTarget();
