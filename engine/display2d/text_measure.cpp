// Glyph choice for codes and glyph numbers, string and cell measures, and the
// target the text calls draw into.
#include "engine/core/error.h"
#include "engine/display2d/font_internal.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_internal.h"
#include "engine/display2d/sprite_port.h"

namespace {

constexpr u8 CODE_FONT = 1;
constexpr u8 CODE_CHAR_SPACING = 6;
constexpr u8 CODE_LINE_SPACING = 7;
constexpr u8 CODE_VERTICAL = 8;
constexpr u8 CODE_REVERSED = 9;

struct Extent {
    i32 along;  // sum over the characters
    i32 widest; // largest single character
};

u16 Clamp16(i32 v) {
    return v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : (u16)v;
}

// Walks a string as DrawString does, without drawing: control codes 1 and 6 to
// 9 take effect, each character's cell is added horizontally or vertically.
void MeasureString(const char *text, u16 font, Extent *across, Extent *down) {
    *across = *down = Extent{0, 0};
    if (!SetFont(font) || !text) return;
    FontEntry *e = &FontTable[CurrentFontId];
    for (const u8 *p = (const u8 *)text; *p; ++p) {
        u8 c = *p;
        if (c >= MinimumChar) {
            Glyph g;
            GlyphAt(e, GlyphForCode(e, c), &g);
            i32 w = g.CellWidth + CurrentCharSpacing, h = g.CellHeight + CurrentLineSpacing;
            if (TextFlags & TF_VERTICAL) {
                down->along += h;
                if (w > across->widest) across->widest = w;
            } else {
                across->along += w;
                if (h > down->widest) down->widest = h;
            }
            continue;
        }
        if (c != CODE_FONT && (c < CODE_CHAR_SPACING || c > CODE_REVERSED)) continue;
        // An argument byte of 0 is the end of the string.
        if (!p[1]) return;
        i8 argument = (i8) * ++p;
        if (c == CODE_FONT) {
            if (!SetFont((u16)(i16)argument)) return;
            e = &FontTable[CurrentFontId];
        } else if (c == CODE_CHAR_SPACING) {
            SetCharSpacing(argument);
        } else if (c == CODE_LINE_SPACING) {
            SetLineSpacing(argument);
        } else if (c == CODE_VERTICAL) {
            TextFlags = argument ? TextFlags | TF_VERTICAL : TextFlags & ~TF_VERTICAL;
        } else {
            TextFlags = argument ? TextFlags | TF_REVERSED : TextFlags & ~TF_REVERSED;
        }
    }
}

} // namespace

u32 CheckedGlyph(const FontEntry *entry, i32 glyph) {
    i32 count = FontGlyphCount(entry);
    if (glyph >= 0 && glyph < count) return (u32)glyph;
    ErrorMessage("Char is out of range.", entry->FileName, ERR_MINOR, EC_SPRITES);
    return DefaultChar >= 0 && DefaultChar < count ? (u32)DefaultChar : 0;
}

u32 GlyphForCode(const FontEntry *entry, u8 code) {
    return CheckedGlyph(entry, (i32)code - FontFirstCode(entry));
}

// Drawing on after a failed selection would land in the last target, which may
// be another window.
bool SelectTextTarget() {
    if ((TextFlags & TF_HOLD_TARGET) || !CurrentSpritePort) return true;
    u16 port = SpritePortPort(CurrentSpritePortHandle);
    return port != NO_HANDLE && SelectPort(port) == 0;
}

u16 StringWidth(const char *text, u16 font) {
    Extent across, down;
    MeasureString(text, font, &across, &down);
    return Clamp16(across.along > across.widest ? across.along : across.widest);
}

u16 StringHeight(const char *text, u16 font) {
    Extent across, down;
    MeasureString(text, font, &across, &down);
    return Clamp16(down.along > down.widest ? down.along : down.widest);
}

namespace {

// The glyph's cell, or 0 when the font has no data.
bool CellOf(u16 font, bool byCode, i32 value, Glyph *g) {
    if (!SetFont(font)) return false;
    FontEntry *e = &FontTable[CurrentFontId];
    GlyphAt(e, byCode ? GlyphForCode(e, (u8)value) : CheckedGlyph(e, value), g);
    return true;
}

} // namespace

u16 CharCellWidth(u8 code, u16 font) {
    Glyph g;
    return CellOf(font, true, code, &g) ? g.CellWidth : 0;
}

u16 CharCellHeight(u8 code, u16 font) {
    Glyph g;
    return CellOf(font, true, code, &g) ? g.CellHeight : 0;
}

u16 GlyphCellWidth(u16 glyph, u16 font) {
    Glyph g;
    return CellOf(font, false, glyph, &g) ? g.CellWidth : 0;
}

u16 GlyphCellHeight(u16 glyph, u16 font) {
    Glyph g;
    return CellOf(font, false, glyph, &g) ? g.CellHeight : 0;
}
