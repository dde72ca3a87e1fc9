// Sprites: the retained pictures, numbers, strings, characters and boxes that a
// sprite port draws in depth order at each of its updates.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXSPRITES = 200;

// Sprite flags.
enum : u16 {
    SPF_FREE = 0x1,
    SPF_OFF = 0x2,
    SPF_NO_TICK = 0x4,
    SPF_DELETE = 0x8, // destroyed by the next RunSpriteRoutines
    SPF_OWNS_DATA = 0x10,
    SPF_TRANSPARENT = 0x20,
    SPF_UNSIGNED = 0x40,
    SPF_SCALED = 0x80,
    SPF_REMAP = 0x100,
    SPF_MIRROR = 0x200, // left-right, when drawn scaled
};

// Sprite kinds.
enum : i16 {
    SK_PICTURE = 1,
    SK_CHAR = 2,
    SK_BOX = 3,
    SK_BYTE = 4,
    SK_WORD = 5,
    SK_LONG = 6,
    SK_STRING = 7,
    SK_KEY = 8,
    SK_SHADE = 9,
    SK_NONE = 10,
    SK_BLEND_PICTURE = 11,
};

// Alignments.
enum : i8 { SA_LEFT = 0, SA_CENTRE = 1, SA_RIGHT = 2 };
enum : i8 { SA_TOP = 0, SA_MIDDLE = 1, SA_BOTTOM = 2 };

struct Sprite;
typedef void (*SpriteRoutine)(Sprite *sprite);

struct Sprite {
    i16 X, Y;           // port coordinates of the top-left corner, before alignment
    u16 ScaleX, ScaleY; // 8.8, used with SPF_SCALED
    i16 Depth;          // lower depths land on top
    u16 Font;           // of the text kinds
    u16 Flags;
    u16 Width, Height;
    u16 Character; // glyph number of a key-character sprite
    u16 Colour;    // box colour, shade level (signed), or the blits' colour
    u16 SourceBits;
    i16 Kind;
    void *Data;
    i8 AlignX, AlignY;
    u8 Digits;            // fixed digits of the number kinds, 0 = as many as needed
    const u8 *RemapTable; // used with SPF_REMAP
    SpriteRoutine Create, Tick, Delete;
    Sprite *Lower, *Higher; // subtrees of lower, and of equal or higher, depth
    u16 Palette;            // bitmap palette made current before drawing, 0xFFFF none
};

// The sprite list: MAXSPRITES records while the layer is open.
extern Sprite *SpriteList;

Sprite *CreateSprite(i16 x, i16 y, i16 depth, SpriteRoutine createRoutine,
                     SpriteRoutine tickRoutine, SpriteRoutine deleteRoutine);

// Kind makers.
i16 MakePictureSprite(Sprite *sprite, const char *file);
void *MakeDumpSprite(Sprite *sprite, void *pixels, u16 width, u16 height, u16 bits);
void *MakeCharSprite(Sprite *sprite, void *data, u16 font);
i16 MakeBoxSprite(Sprite *sprite, u16 width, u16 height, u16 colour);
void *MakeByteSprite(Sprite *sprite, void *data, u16 font);
void *MakeWordSprite(Sprite *sprite, void *data, u16 font);
void *MakeLongSprite(Sprite *sprite, void *data, u16 font);
void *MakeStringSprite(Sprite *sprite, void *data, u16 font);
i16 MakeKeySprite(Sprite *sprite, u16 font);
i16 MakeShadeSprite(Sprite *sprite, u16 width, u16 height, i16 level);
i16 MakeBlendPictureSprite(Sprite *sprite, const char *file);

// Fields.
void SetSpritePosition(Sprite *sprite, i16 x, i16 y);
Sprite *MoveSprite(Sprite *sprite, i16 dx, i16 dy);
Sprite *SetSpriteAlignment(Sprite *sprite, i8 horizontal, i8 vertical);
Sprite *SetSpriteScale(Sprite *sprite, u16 sx, u16 sy);
i16 SetSpriteDigits(Sprite *sprite, u8 digits);
void SetSpriteChar(Sprite *sprite, u16 glyph);
u16 GetSpriteChar(const Sprite *sprite);
const u8 *SetSpriteRemap(Sprite *sprite, const u8 *table);
u16 SetSpriteFlagWord(Sprite *sprite, u16 value);
u16 SetSpriteFlags(Sprite *sprite, u16 bits);
u16 MaskSpriteFlags(Sprite *sprite, u16 mask);
u16 GetSpriteFlags(const Sprite *sprite);

// Lifetime.
i16 DeleteSprite(Sprite *sprite);
i16 DestroySprite(Sprite *sprite);
i16 ReleaseSprite(Sprite *sprite);
Sprite *FlagSpriteForDeletion(Sprite *sprite);
i16 RunSpriteRoutines();
i16 FreeAllSprites();
u16 CountSpareSprites();
i16 ListSpritePort();

// Draws one sprite into the selected port.
i16 DrawSprite(Sprite *sprite);
