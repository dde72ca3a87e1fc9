// The kind makers that give a sprite its data, and the sprite field setters.
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/iff_picture.h"
#include "engine/display2d/sprite_internal.h"

namespace {

// Turns a sprite record into one of its kinds and edits its fields afterwards. The makers that
// attach pixels or a printable value first let the old data go through DropSpriteData, then store
// the new pointer, with SPF_OWNS_DATA telling whether the sprite has to free it. The box, key and
// shade makers and the setters only write fields and draw nothing. A null sprite is turned away by
// the public functions.
constexpr u32 STRING_SPRITE_BYTES = 256;

// Given data is used where it lies (the caller keeps writing the value there);
// without it the sprite gets a cleared block of its own.
void *UseOrOwn(Sprite *sprite, void *data, u32 bytes, const char *tag) {
    // Has to come first: it frees an owned block and clears SPF_OWNS_DATA, so data from the caller
    // is not freed later. The data passed in must not be the block the sprite already owns.
    DropSpriteData(sprite);
    if (!data) {
        data = QMalloc(bytes, tag);
        // On failure the sprite is left with null Data and nothing owned.
        if (!data) return nullptr;
        memset(data, 0, bytes);
        sprite->Flags |= SPF_OWNS_DATA;
    }
    sprite->Data = data;
    return data;
}

// Kind and font are set before the data is attached, so they stay changed even when no block can
// be had and null comes back.
void *MakeText(Sprite *sprite, i16 kind, void *data, u16 font, u32 bytes, const char *tag) {
    if (!sprite) return nullptr;
    sprite->Kind = kind;
    sprite->Font = font;
    return UseOrOwn(sprite, data, bytes, tag);
}

i16 MakePicture(Sprite *sprite, const char *file, i16 kind) {
    if (!sprite || !file) return -1;
    u16 width = 0, height = 0, bits = 0;
    // Loading comes before the old data is dropped, so a file that fails to load leaves the sprite
    // as it was.
    u8 *pixels = LoadBbm(file, nullptr, 0, &width, &height, &bits);
    if (!pixels) return -1;
    DropSpriteData(sprite);
    sprite->Kind = kind;
    sprite->Data = pixels;
    sprite->Flags |= SPF_OWNS_DATA;
    sprite->Width = width;
    sprite->Height = height;
    sprite->SourceBits = bits;
    // Set after DropSpriteData, which resets Palette; the next drop gives this palette back.
    sprite->Palette = AddPicturePalette();
    return 0;
}

} // namespace

i16 MakePictureSprite(Sprite *sprite, const char *file) {
    return MakePicture(sprite, file, SK_PICTURE);
}

i16 MakeBlendPictureSprite(Sprite *sprite, const char *file) {
    return MakePicture(sprite, file, SK_BLEND_PICTURE);
}

// Given pixels are used in place and the size only describes them. Without them, 320 x 200 at 15
// bits asks for 320 * 200 * 2 = 128000 cleared bytes.
void *MakeDumpSprite(Sprite *sprite, void *pixels, u16 width, u16 height, u16 bits) {
    if (!sprite) return nullptr;
    sprite->Kind = SK_PICTURE;
    sprite->Width = width;
    sprite->Height = height;
    sprite->SourceBits = bits;
    // Whole bytes per pixel, so a 15-bit picture gets its two bytes a pixel. A
    // size past 32 bits would wrap to a block smaller than the picture.
    u64 bytes = (u64)width * height * ((bits + 7u) / 8u);
    // 65535 x 65535 at 16 bits needs 8589672450 bytes and stops here; the sprite keeps its new
    // kind and size but has no data.
    if (!pixels && bytes > 0xFFFFFFFFu) {
        DropSpriteData(sprite);
        return nullptr;
    }
    // An empty picture still asks for one byte, so null keeps meaning failure.
    return UseOrOwn(sprite, pixels, bytes ? (u32)bytes : 1, "Memory for sprite dump.");
}

void *MakeCharSprite(Sprite *sprite, void *data, u16 font) {
    return MakeText(sprite, SK_CHAR, data, font, 1, "Memory for sprite print char.");
}

void *MakeByteSprite(Sprite *sprite, void *data, u16 font) {
    return MakeText(sprite, SK_BYTE, data, font, 1, "Memory for sprite print byte.");
}

void *MakeWordSprite(Sprite *sprite, void *data, u16 font) {
    return MakeText(sprite, SK_WORD, data, font, 2, "Memory for sprite print word.");
}

void *MakeLongSprite(Sprite *sprite, void *data, u16 font) {
    return MakeText(sprite, SK_LONG, data, font, 4, "Memory for sprite print word.");
}

// An owned block has room for 255 characters and the closing zero, and starts as an empty string.
void *MakeStringSprite(Sprite *sprite, void *data, u16 font) {
    return MakeText(sprite, SK_STRING, data, font, STRING_SPRITE_BYTES,
                    "Memory for sprite print string.");
}

i16 MakeBoxSprite(Sprite *sprite, u16 width, u16 height, u16 colour) {
    if (!sprite) return -1;
    sprite->Kind = SK_BOX;
    sprite->Width = width;
    sprite->Height = height;
    sprite->Colour = colour;
    return 0;
}

i16 MakeKeySprite(Sprite *sprite, u16 font) {
    if (!sprite) return -1;
    sprite->Kind = SK_KEY;
    sprite->Font = font;
    sprite->Character = 0;
    return 0;
}

i16 MakeShadeSprite(Sprite *sprite, u16 width, u16 height, i16 level) {
    if (!sprite) return -1;
    sprite->Kind = SK_SHADE;
    sprite->Width = width;
    sprite->Height = height;
    // Colour keeps the bits of the signed level: -1 is stored as 65535.
    sprite->Colour = (u16)level;
    return 0;
}

void SetSpritePosition(Sprite *sprite, i16 x, i16 y) {
    if (!sprite) return;
    sprite->X = x;
    sprite->Y = y;
}

Sprite *MoveSprite(Sprite *sprite, i16 dx, i16 dy) {
    if (!sprite) return nullptr;
    sprite->X = (i16)(sprite->X + dx);
    sprite->Y = (i16)(sprite->Y + dy);
    return sprite;
}

Sprite *SetSpriteAlignment(Sprite *sprite, i8 horizontal, i8 vertical) {
    if (!sprite) return nullptr;
    sprite->AlignX = horizontal;
    sprite->AlignY = vertical;
    return sprite;
}

// Scales count in 256ths: 256 is full size, 128 is half. SPF_SCALED stays set even when both
// return to 256.
Sprite *SetSpriteScale(Sprite *sprite, u16 sx, u16 sy) {
    if (!sprite) return nullptr;
    sprite->ScaleX = sx;
    sprite->ScaleY = sy;
    sprite->Flags |= SPF_SCALED;
    return sprite;
}

i16 SetSpriteDigits(Sprite *sprite, u8 digits) {
    if (!sprite) return -1;
    sprite->Digits = digits;
    return 0;
}

void SetSpriteChar(Sprite *sprite, u16 glyph) {
    if (sprite) sprite->Character = glyph;
}

u16 GetSpriteChar(const Sprite *sprite) {
    return sprite ? sprite->Character : 0;
}

// The table is kept by pointer, so it must outlive its use by the sprite. SPF_REMAP follows
// whether a table is set, and the old table is returned so the caller can put it back.
const u8 *SetSpriteRemap(Sprite *sprite, const u8 *table) {
    if (!sprite) return nullptr;
    const u8 *previous = sprite->RemapTable;
    sprite->RemapTable = table;
    if (table)
        sprite->Flags |= SPF_REMAP;
    else
        sprite->Flags &= ~SPF_REMAP;
    return previous;
}

// Replaces the whole word, including SPF_FREE and SPF_OWNS_DATA, so the value must carry over the
// state bits that still apply.
u16 SetSpriteFlagWord(Sprite *sprite, u16 value) {
    if (sprite) sprite->Flags = value;
    return value;
}

// Setting SPF_DELETE here does not start a sweep; FlagSpriteForDeletion also raises the TextFlags
// bit that RunSpriteRoutines waits for.
u16 SetSpriteFlags(Sprite *sprite, u16 bits) {
    if (!sprite) return 0;
    return sprite->Flags |= bits;
}

// The mask names the bits to keep: flags 11 with mask 9 leave 9. To clear a flag, pass its
// complement.
u16 MaskSpriteFlags(Sprite *sprite, u16 mask) {
    if (!sprite) return 0;
    return sprite->Flags &= mask;
}

u16 GetSpriteFlags(const Sprite *sprite) {
    return sprite ? sprite->Flags : 0;
}
