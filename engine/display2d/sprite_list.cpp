// The sprite list: taking and releasing records, flagged deletion and the
// per-frame tick routines.
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_internal.h"
#include "engine/display2d/sprite_port.h"

Sprite *SpriteList;

namespace {

constexpr u16 NO_SPRITE_PALETTE = 0xFFFF;
constexpr u16 UNIT_SCALE = 256;

bool InUse(const Sprite &s) {
    return !(s.Flags & SPF_FREE);
}

} // namespace

void DropSpriteData(Sprite *sprite) {
    if ((sprite->Flags & SPF_OWNS_DATA) && sprite->Data) QFree(sprite->Data);
    sprite->Data = nullptr;
    sprite->Flags &= ~SPF_OWNS_DATA;
    // A picture's palette was counted as one use when the picture was made.
    ReleaseBitmapPalette(sprite->Palette);
    sprite->Palette = NO_SPRITE_PALETTE;
}

// A record already free is left alone: its delete routine has run.
void ReleaseSpriteRecord(Sprite *sprite) {
    if (!sprite || !InUse(*sprite)) return;
    if (sprite->Delete) sprite->Delete(sprite);
    DropSpriteData(sprite);
    sprite->Flags = SPF_FREE;
}

// A sprite needs a tree to live in; without a current sprite port it is refused.
Sprite *CreateSprite(i16 x, i16 y, i16 depth, SpriteRoutine createRoutine,
                     SpriteRoutine tickRoutine, SpriteRoutine deleteRoutine) {
    if (!CurrentSpritePort || !SpriteList) {
        ErrorMessage("Trying to create a sprite with no current spriteport.", "", ERR_SERIOUS,
                     EC_SPRITES);
        return nullptr;
    }
    Sprite *s = nullptr;
    for (u16 i = 0; i < MAXSPRITES && !s; ++i)
        if (!InUse(SpriteList[i])) s = &SpriteList[i];
    if (!s) {
        ErrorMessage("Sprite list overflow. Increase MAXSPRITES.", "", ERR_FATAL, EC_SPRITES);
        return nullptr;
    }
    // ReleaseSprite leaves a record in its tree: it leaves that tree before it
    // is cleared, so its children stay there and it is not linked twice.
    for (SpritePort *sp : SpritePorts)
        if (sp && UnlinkSprite(&sp->Root, s)) break;
    *s = Sprite{};
    s->X = x;
    s->Y = y;
    s->Depth = depth;
    s->Create = createRoutine;
    s->Tick = tickRoutine;
    s->Delete = deleteRoutine;
    s->Width = s->Height = 16;
    s->ScaleX = s->ScaleY = UNIT_SCALE;
    s->Kind = SK_PICTURE;
    s->Palette = NO_SPRITE_PALETTE;
    InsertSprite(&CurrentSpritePort->Root, s);
    if (createRoutine) createRoutine(s);
    return s;
}

Sprite *FlagSpriteForDeletion(Sprite *sprite) {
    if (!sprite) return nullptr;
    sprite->Flags |= SPF_DELETE;
    TextFlags |= TF_DELETIONS_WAITING;
    return sprite;
}

// The tree is listed before any routine runs, so a routine that creates or
// destroys sprites cannot upset the walk.
i16 RunSpriteRoutines() {
    if (!CurrentSpritePort || !CurrentSpritePort->Root) return -1;
    Sprite *order[MAXSPRITES];
    u32 count = CollectSprites(CurrentSpritePort->Root, order, MAXSPRITES);
    for (u32 i = 0; i < count; ++i) {
        Sprite *s = order[i];
        if (InUse(*s) && s->Tick && !(s->Flags & SPF_NO_TICK)) s->Tick(s);
    }
    if ((TextFlags & TF_DELETIONS_WAITING) && SpriteList) {
        TextFlags &= ~TF_DELETIONS_WAITING;
        for (u16 i = 0; i < MAXSPRITES; ++i) {
            Sprite &s = SpriteList[i];
            if (InUse(s) && (s.Flags & SPF_DELETE)) DestroySprite(&s);
        }
    }
    return 0;
}

// Every tree is emptied with its sprites, so no port keeps released records.
i16 FreeAllSprites() {
    if (!SpriteList) return 0;
    for (u16 i = 0; i < MAXSPRITES; ++i) ReleaseSpriteRecord(&SpriteList[i]);
    for (SpritePort *sp : SpritePorts)
        if (sp) sp->Root = nullptr;
    return 0;
}

u16 CountSpareSprites() {
    if (!SpriteList) return 0;
    u16 spare = 0;
    for (u16 i = 0; i < MAXSPRITES; ++i)
        if (!InUse(SpriteList[i])) ++spare;
    return spare;
}
