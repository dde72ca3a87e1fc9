// Drawing one sprite by its kind: size, alignment, then the picture blits or
// the text routines, scaled or not.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/font.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/sprite_internal.h"

namespace {

// A number with up to 255 fixed digits and its sign.
constexpr u32 NUMBER_TEXT_BYTES = 272;
// DrawSprite writes a terminator at this index, so a string block owned by its sprite must hold at
// least 256 bytes.
constexpr u32 STRING_SPRITE_LAST = 255;
// Level 0 selects table 15, so levels -15 to 16 cover tables 0 to 31.
constexpr i32 SHADE_LEVEL_BIAS = 15;
constexpr i32 LAST_SHADE_TABLE = 31;

// The value at data, signed unless the sprite says otherwise, as text; the
// width of a fixed digit count is given to the formatter directly.
void FormatNumber(const Sprite *s, char *out) {
    // Decides how the same bits read: a byte of 0xFF prints as 255 when unsigned and as -1
    // otherwise. The i64 holds the full range of both 32-bit readings.
    bool isUnsigned = (s->Flags & SPF_UNSIGNED) != 0;
    i64 value = 0;
    if (s->Kind == SK_BYTE) {
        u8 v;
        // Copied instead of dereferenced, so Data needs no particular alignment.
        memcpy(&v, s->Data, 1);
        value = isUnsigned ? (i64)v : (i64)(i8)v;
    } else if (s->Kind == SK_WORD) {
        u16 v;
        memcpy(&v, s->Data, 2);
        value = isUnsigned ? (i64)v : (i64)(i16)v;
    } else {
        u32 v;
        memcpy(&v, s->Data, 4);
        value = isUnsigned ? (i64)v : (i64)(i32)v;
    }
    // Digits is a minimum width padded with zeros, and the sign counts towards it: with 4, the
    // value -5 gives "-005" while 12345 still prints whole.
    if (s->Digits)
        snprintf(out, NUMBER_TEXT_BYTES, "%0*" PRId64, (int)s->Digits, value);
    else
        snprintf(out, NUMBER_TEXT_BYTES, "%" PRId64, value);
}

// Relies on the number kinds and SK_STRING being consecutive values; a new kind placed between
// them would be treated as text.
bool IsText(i16 kind) {
    return kind >= SK_BYTE && kind <= SK_STRING;
}

// The size an aligned sprite takes: text kinds measure themselves.
void MeasureSprite(const Sprite *s, const char *text, i32 *width, i32 *height) {
    // Kinds that match no branch, such as pictures and boxes, keep the size the caller passed in,
    // as do characters and text without data.
    if (s->Kind == SK_CHAR && s->Data) {
        u8 code = *(const u8 *)s->Data;
        *width = CharCellWidth(code, s->Font);
        *height = CharCellHeight(code, s->Font);
    } else if (IsText(s->Kind) && text) {
        *width = StringWidth(text, s->Font);
        *height = StringHeight(text, s->Font);
    } else if (s->Kind == SK_KEY) {
        *width = GlyphCellWidth(s->Character, s->Font);
        *height = GlyphCellHeight(s->Character, s->Font);
    }
}

// Width and height are the size on the port, already scaled by DrawSprite; s->Width and s->Height
// remain the size of the source pixels.
void DrawPicture(const Sprite *s, i32 x, i32 y, i32 width, i32 height, bool scaled) {
    if (!s->Data) return;
    bool transparent = (s->Flags & SPF_TRANSPARENT) != 0;
    // Remapping reads one byte a pixel: only 8-bit pictures go through the table.
    bool remap = (s->Flags & SPF_REMAP) && s->RemapTable && s->SourceBits == 8;
    const u8 *data = (const u8 *)s->Data;
    // Passed to the scaled blits only, so an unscaled picture is drawn unmirrored whatever its
    // flag says.
    u32 mirror = (s->Flags & SPF_MIRROR) ? SCALE_MIRROR : 0;
    if (!scaled) {
        u16 mode = transparent ? BLIT_KEYED : BLIT_COPY;
        if (remap) {
            // The table travels through this global, not as an argument, so it has to be set
            // before the blit runs.
            CurrentRemapTable = s->RemapTable;
            DrawPrimitives.RemapBlit(mode, x, y, width, height, data, s->Colour);
        } else {
            DrawPrimitives.BlitRect(mode, x, y, width, height, data, s->Colour, s->SourceBits);
        }
        return;
    }
    u16 mode = transparent ? BLIT_SCALE_KEYED : BLIT_SCALE;
    // The remapped scaled blit writes bytes: other depths draw the colours as they are.
    if (remap && PixelBytes == 1) {
        CurrentRemapTable = s->RemapTable;
        RemapScaleBlit8(mode, x, y, width, height, s->Width, s->Height, data, nullptr, mirror,
                        s->SourceBits);
    } else {
        DrawPrimitives.ScaleBlit(mode, x, y, width, height, s->Width, s->Height, data, nullptr,
                                 mirror, s->SourceBits);
    }
}

// Works like DrawPicture, but the blend modes replace the copy and keyed ones, and the transparent
// and remap flags are not consulted.
void DrawBlendPicture(const Sprite *s, i32 x, i32 y, i32 width, i32 height, bool scaled) {
    if (!s->Data) return;
    const u8 *data = (const u8 *)s->Data;
    if (!scaled) {
        DrawPrimitives.BlitRect(BLIT_BLEND, x, y, s->Width, s->Height, data, s->Colour,
                                s->SourceBits);
        return;
    }
    u32 mirror = (s->Flags & SPF_MIRROR) ? SCALE_MIRROR : 0;
    DrawPrimitives.ScaleBlit(BLIT_SCALE_BLEND, x, y, width, height, s->Width, s->Height, data,
                             nullptr, mirror, s->SourceBits);
}

// The level is signed: -15 and below take the darkest table.
void DrawShade(const Sprite *s, i32 x, i32 y, i32 width, i32 height) {
    // Colour is stored unsigned, so the cast recovers the sign: 0xFFF6 is level -10 and gives
    // table 5. Level 20 would give 35 and is held at 31.
    i32 table = (i32)(i16)s->Colour + SHADE_LEVEL_BIAS;
    if (table < 0) table = 0;
    if (table > LAST_SHADE_TABLE) table = LAST_SHADE_TABLE;
    SetShadeTable((i16)table);
    DrawPrimitives.BlitRect(BLIT_SHADE, x, y, width, height, (const u8 *)s->Data, s->Colour,
                            s->SourceBits);
}

} // namespace

// Works out the text, then the size, then the aligned corner, and only then draws by kind. Each
// step feeds the next, so their order matters. Returns -1 only for a null sprite; a sprite with no
// data or an unknown kind still returns 0.
i16 DrawSprite(Sprite *s) {
    if (!s) return -1;
    SetCurrentBitmapPalette(s->Palette);

    // Declared at function level because text may point into it until the switch has drawn.
    char number[NUMBER_TEXT_BYTES];
    const char *text = nullptr;
    if (s->Kind >= SK_BYTE && s->Kind <= SK_LONG && s->Data) {
        FormatNumber(s, number);
        text = number;
    } else if (s->Kind == SK_STRING && s->Data) {
        // A block of its own always ends within itself.
        if (s->Flags & SPF_OWNS_DATA) ((char *)s->Data)[STRING_SPRITE_LAST] = 0;
        text = (const char *)s->Data;
    }

    i32 width = s->Width, height = s->Height;
    // Left and top alignment are both 0 and need no size, so measuring is skipped for them; the
    // text routines take no width or height.
    if (s->AlignX || s->AlignY) MeasureSprite(s, text, &width, &height);
    bool scaled = (s->Flags & SPF_SCALED) != 0;
    if (scaled) {
        // Scales are 8.8 fixed point: ScaleX 384 is 1.5, so a width of 100 becomes 150. This comes
        // before alignment so that the offsets use the size as drawn.
        width = (i32)((u32)s->ScaleX * (u32)width >> 8);
        height = (i32)((u32)s->ScaleY * (u32)height >> 8);
    }
    i32 x = s->X, y = s->Y;
    // Halves round down: X 100 with width 51 starts at 75.
    if (s->AlignX == SA_CENTRE) x -= width / 2;
    if (s->AlignX == SA_RIGHT) x -= width;
    if (s->AlignY == SA_MIDDLE) y -= height / 2;
    if (s->AlignY == SA_BOTTOM) y -= height;

    u16 transparent = (s->Flags & SPF_TRANSPARENT) ? 1 : 0;
    // Used by the key glyphs alone; DrawPicture tests the remap flag itself because it has depth
    // conditions to add.
    const u8 *remap = (s->Flags & SPF_REMAP) ? s->RemapTable : nullptr;
    switch (s->Kind) {
    case SK_PICTURE:
        DrawPicture(s, x, y, width, height, scaled);
        break;
    case SK_CHAR:
        if (!s->Data) break;
        if (scaled)
            DrawCharScaled(*(const u8 *)s->Data, x, y, s->Font, transparent, s->ScaleX, s->ScaleY);
        else
            DrawChar(*(const u8 *)s->Data, x, y, s->Font, transparent);
        break;
    case SK_BOX:
        // A box needs no scaled variant, since the fill simply covers the already scaled size; the
        // shade kind works the same way.
        DrawPrimitives.BlitRect(BLIT_FILL, x, y, width, height, (const u8 *)s->Data, s->Colour,
                                s->SourceBits);
        break;
    case SK_BYTE:
    case SK_WORD:
    case SK_LONG:
    case SK_STRING:
        // Text is null when a number or string sprite has no data, and nothing is drawn.
        if (!text) break;
        if (scaled)
            DrawStringScaled(text, x, y, s->Font, transparent, s->ScaleX, s->ScaleY);
        else
            DrawString(text, x, y, s->Font, transparent);
        break;
    case SK_KEY:
        if (scaled)
            DrawGlyphScaled(s->Character, x, y, s->Font, transparent, s->ScaleX, s->ScaleY, remap);
        else
            DrawGlyph(s->Character, x, y, s->Font, transparent, remap);
        break;
    case SK_SHADE:
        DrawShade(s, x, y, width, height);
        break;
    case SK_BLEND_PICTURE:
        DrawBlendPicture(s, x, y, width, height, scaled);
        break;
    default:
        break;
    }
    return 0;
}
