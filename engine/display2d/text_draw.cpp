// Drawing strings and characters: the pen, the control codes, and each glyph
// blitted plain, through a remap table or scaled.
#include "engine/display2d/draw_state.h"
#include "engine/display2d/font_internal.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/primitives.h"

namespace {

// Draws text one glyph at a time. Each public call makes its font current and packs its options
// into a TextWay; DrawText or DrawOne then feeds glyphs to DrawStep, which moves the pen and has
// BlitGlyph choose the blit. DrawCharMode alone goes straight to the blit. Font, spacing and
// direction are shared state, so control codes inside a string can affect later calls, while the
// transparent and opaque codes last only for their own string.
constexpr u8 CODE_FONT = 1;
// Codes 4 and 5 stand alone; 1 and 6 to 9 are followed by one argument byte.
constexpr u8 CODE_TRANSPARENT = 4;
constexpr u8 CODE_OPAQUE = 5;
constexpr u8 CODE_CHAR_SPACING = 6;
constexpr u8 CODE_LINE_SPACING = 7;
constexpr u8 CODE_VERTICAL = 8;
constexpr u8 CODE_REVERSED = 9;
constexpr i32 MAX_SCALED_SIZE = 32767;

// How the glyphs of one call are drawn.
struct TextWay {
    bool transparent;
    const u8 *table; // remap table, or null
    bool scaled;
    u16 sx, sy; // 8.8
};

// Multiplies by an 8.8 scale and rounds down: 10 at 384 (1.5) gives 15, 5 at 128 gives 2, -5 at
// 128 gives -3. The product is 64-bit so it cannot overflow before the shift.
i32 ScaleSize(i32 v, u16 s) {
    i32 r = (i32)(((i64)v * s) >> 8);
    return r > MAX_SCALED_SIZE ? MAX_SCALED_SIZE : r;
}

// The index is not checked, so callers come here only after SetFont has succeeded.
FontEntry *CurrentEntry() {
    return &FontTable[CurrentFontId];
}

bool IsRunFont(const FontEntry *e) {
    return (FontFileFlags(e) & FFF_RUNS) != 0;
}

void BlitGlyph(const FontEntry *e, const Glyph &g, i32 x, i32 y, const TextWay &way) {
    u8 flags = FontFileFlags(e);
    u16 bits = flags & FFF_16BIT ? 16 : 8;
    // Remapping reads one byte a pixel: 16-bit glyphs are drawn as they are.
    const u8 *table = bits == 8 ? way.table : nullptr;
    if (!way.scaled) {
        // Two choices make the mode: run-length or plain storage, and transparent or opaque
        // drawing.
        u16 mode = flags & FFF_RUNS ? (way.transparent ? BLIT_RUNS_KEYED : BLIT_RUNS)
                                    : (way.transparent ? BLIT_KEYED : BLIT_COPY);
        x += g.OffsetX;
        y += g.OffsetY;
        if (table) {
            // RemapBlit takes no table argument, so the table has to be set here first.
            CurrentRemapTable = table;
            DrawPrimitives.RemapBlit(mode, x, y, g.Width, g.Height, g.Pixels, 0);
        } else {
            DrawPrimitives.BlitRect(mode, x, y, g.Width, g.Height, g.Pixels, 0, bits);
        }
        return;
    }
    // The scaled blits have no run-length modes.
    if (flags & FFF_RUNS) return;
    u16 mode = way.transparent ? BLIT_SCALE_KEYED : BLIT_SCALE;
    // Offsets scale with the glyph, so it keeps its place within the scaled cell.
    x += ScaleSize(g.OffsetX, way.sx);
    y += ScaleSize(g.OffsetY, way.sy);
    i32 w = ScaleSize(g.Width, way.sx), h = ScaleSize(g.Height, way.sy);
    // A small scale can shrink a glyph to nothing: width 3 at 64 gives 192 >> 8 = 0.
    if (w <= 0 || h <= 0) return;
    // The remapping scaler is used only when PixelBytes is 1; otherwise the scaled glyph is drawn
    // without the table.
    if (table && PixelBytes == 1) {
        CurrentRemapTable = table;
        RemapScaleBlit8(mode, x, y, w, h, g.Width, g.Height, g.Pixels, nullptr, 0, bits);
    } else {
        DrawPrimitives.ScaleBlit(mode, x, y, w, h, g.Width, g.Height, g.Pixels, nullptr, 0, bits);
    }
}

// One character at the pen: reversed text steps back before drawing, other
// text steps on after it.
void DrawStep(const FontEntry *e, u32 glyph, i32 *penX, i32 *penY, const TextWay &way) {
    Glyph g;
    GlyphAt(e, glyph, &g);
    // The pen moves by the cell, not by the glyph's own width. Spacing is added unscaled.
    i32 cellW = way.scaled ? ScaleSize(g.CellWidth, way.sx) : g.CellWidth;
    i32 cellH = way.scaled ? ScaleSize(g.CellHeight, way.sy) : g.CellHeight;
    bool vertical = (TextFlags & TF_VERTICAL) != 0;
    bool reversed = (TextFlags & TF_REVERSED) != 0;
    // With the pen at 100, a cell of 8 and spacing 1, reversed text draws at 91, then 82; forward
    // text draws at 100, then 109.
    if (reversed) {
        if (vertical)
            *penY -= cellH + CurrentLineSpacing;
        else
            *penX -= cellW + CurrentCharSpacing;
    }
    BlitGlyph(e, g, *penX, *penY, way);
    if (!reversed) {
        if (vertical)
            *penY += cellH + CurrentLineSpacing;
        else
            *penX += cellW + CurrentCharSpacing;
    }
}

// The whole of DrawString and its variants once the font is current.
i16 DrawText(const char *text, i32 x, i32 y, u16 flags, TextWay way) {
    if (!SelectTextTarget() || !text || !*text) return 0;
    // Any nonzero flags value makes the text transparent, whatever TextFlags says.
    way.transparent = (TextFlags & TF_TRANSPARENT) || flags;
    FontEntry *e = CurrentEntry();
    i32 penX = x, penY = y;
    // Bytes are read unsigned, so codes above 127 do not turn negative and fall below MinimumChar.
    for (const u8 *p = (const u8 *)text; *p; ++p) {
        u8 c = *p;
        if (c >= MinimumChar) {
            DrawStep(e, GlyphForCode(e, c), &penX, &penY, way);
            continue;
        }
        if (c == CODE_TRANSPARENT) way.transparent = true;
        if (c == CODE_OPAQUE) way.transparent = false;
        // Codes without an argument stop here, as do unknown ones such as 2 and 3, which are
        // skipped without drawing.
        if (c != CODE_FONT && (c < CODE_CHAR_SPACING || c > CODE_REVERSED)) continue;
        // An argument byte of 0 is the end of the string.
        if (!p[1]) break;
        // Arguments are signed: byte 254 is -2, which pulls characters closer together when used
        // as spacing.
        i8 argument = (i8) * ++p;
        if (c == CODE_FONT) {
            // A font that cannot be set ends the string, though the call still returns 0. After a
            // change the entry must be fetched again, since later glyphs are looked up in it.
            if (!SetFont((u16)(i16)argument)) break;
            e = CurrentEntry();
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
    return 0;
}

// One glyph at (x, y) as one step of a string.
i16 DrawOne(u16 font, bool byCode, i32 value, i32 x, i32 y, u16 flags, TextWay way) {
    if (!SetFont(font)) return 0;
    FontEntry *e = CurrentEntry();
    // Checked after SetFont, so the font has already changed when -1 is returned.
    if (way.scaled && IsRunFont(e)) return -1;
    if (!SelectTextTarget()) return 0;
    way.transparent = (TextFlags & TF_TRANSPARENT) || flags;
    u32 glyph = byCode ? GlyphForCode(e, (u8)value) : CheckedGlyph(e, value);
    // x and y are this function's own copies, so the pen movement is lost. Reversed text still
    // steps back first: x = 50 with a cell of 8 and no spacing draws at 42.
    DrawStep(e, glyph, &x, &y, way);
    return 0;
}

} // namespace

i16 DrawString(const char *text, i32 x, i32 y, u16 font, u16 flags) {
    if (!SetFont(font)) return 0;
    FontEntry *e = CurrentEntry();
    TextWay way{false, nullptr, false, 256, 256};
    // The starting font's table serves the whole string, even if a code changes the font.
    if ((e->Flags & FE_REMAP) && e->RemapTable) way.table = e->RemapTable;
    return DrawText(text, x, y, flags, way);
}

// The caller's table takes the place of the font's own; null draws without remapping even for a
// font flagged FE_REMAP.
i16 DrawStringRemapped(const char *text, i32 x, i32 y, u16 font, u16 flags, const u8 *table) {
    if (!SetFont(font)) return 0;
    return DrawText(text, x, y, flags, TextWay{false, table, false, 256, 256});
}

i16 DrawStringScaled(const char *text, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy) {
    if (!SetFont(font)) return 0;
    // Only the starting font is checked. If a code switches to a run-length font, BlitGlyph skips
    // its glyphs but the pen still moves.
    if (IsRunFont(CurrentEntry())) return -1;
    return DrawText(text, x, y, flags, TextWay{false, nullptr, true, sx, sy});
}

i16 DrawChar(u8 code, i32 x, i32 y, u16 font, u16 flags) {
    // Control codes are turned away before the font is changed.
    if (code < MinimumChar) return 0;
    return DrawOne(font, true, code, x, y, flags, TextWay{false, nullptr, false, 256, 256});
}

i16 DrawCharScaled(u8 code, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy) {
    if (code < MinimumChar) return 0;
    return DrawOne(font, true, code, x, y, flags, TextWay{false, nullptr, true, sx, sy});
}

// Takes a glyph number, not a character code, so MinimumChar does not apply and CheckedGlyph
// handles the number.
i16 DrawGlyph(u16 glyph, i32 x, i32 y, u16 font, u16 flags, const u8 *table) {
    return DrawOne(font, false, glyph, x, y, flags, TextWay{false, table, false, 256, 256});
}

i16 DrawGlyphScaled(u16 glyph, i32 x, i32 y, u16 font, u16 flags, u16 sx, u16 sy, const u8 *table) {
    return DrawOne(font, false, glyph, x, y, flags, TextWay{false, table, true, sx, sy});
}

// The mode must read the glyph's pixels the way they are stored: run lists only
// with the run modes.
i16 DrawCharMode(u8 code, i32 x, i32 y, u16 font, u16 mode) {
    if (!SetFont(font)) return 0;
    FontEntry *e = CurrentEntry();
    Glyph g;
    GlyphAt(e, GlyphForCode(e, code), &g);
    // Fill and shade do not read the glyph's pixels, so they suit either kind of font. BLIT_COPY
    // with a run-length font draws nothing and returns 0.
    bool runMode = mode == BLIT_RUNS || mode == BLIT_RUNS_KEYED || mode == BLIT_RUNS_BLEND;
    bool readsSource = mode != BLIT_FILL && mode != BLIT_SHADE;
    if (readsSource && runMode != IsRunFont(e)) return 0;
    u16 bits = FontFileFlags(e) & FFF_16BIT ? 16 : 8;
    // Bypasses DrawStep, so reversed and vertical settings have no effect, and the text target is
    // not selected here.
    DrawPrimitives.BlitRect(mode, x + g.OffsetX, y + g.OffsetY, g.Width, g.Height, g.Pixels, 0,
                            bits);
    return 0;
}
