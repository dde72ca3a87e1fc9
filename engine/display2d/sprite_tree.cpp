// The depth tree of a sprite port: insertion, unlinking, walking in drawing
// order, and deleting and destroying sprites.
#include <cstdio>
#include "engine/core/error.h"
#include "engine/display2d/sprite_internal.h"
#include "engine/display2d/sprite_port.h"

namespace {

// The link that holds the sprite: the root or a parent's link; null when the
// tree does not hold it. The lower subtree is searched first.
Sprite **FindLink(Sprite **link, const Sprite *sprite, u32 depthLeft) {
    if (!*link || depthLeft == 0) return nullptr;
    if (*link == sprite) return link;
    if (Sprite **found = FindLink(&(*link)->Lower, sprite, depthLeft - 1)) return found;
    return FindLink(&(*link)->Higher, sprite, depthLeft - 1);
}

// A tree is never deeper than the list is long; the bound keeps a damaged
// tree from running the walk away.
void Collect(Sprite *node, Sprite **out, u32 capacity, u32 *count, u32 depthLeft) {
    if (!node || *count >= capacity || depthLeft == 0) return;
    Collect(node->Higher, out, capacity, count, depthLeft - 1);
    if (*count < capacity) out[(*count)++] = node;
    Collect(node->Lower, out, capacity, count, depthLeft - 1);
}

// The sprite port whose tree holds the sprite, or null.
SpritePort *HolderOf(const Sprite *sprite) {
    for (SpritePort *sp : SpritePorts)
        if (sp && TreeHolds(sp->Root, sprite)) return sp;
    return nullptr;
}

} // namespace

void InsertSprite(Sprite **root, Sprite *sprite) {
    Sprite **link = root;
    while (*link) link = sprite->Depth < (*link)->Depth ? &(*link)->Lower : &(*link)->Higher;
    *link = sprite;
}

bool UnlinkSprite(Sprite **root, Sprite *sprite) {
    Sprite **link = FindLink(root, sprite, MAXSPRITES);
    if (!link) return false;
    if (sprite->Lower) {
        *link = sprite->Lower;
        if (sprite->Higher) InsertSprite(root, sprite->Higher);
    } else {
        *link = sprite->Higher;
    }
    sprite->Lower = sprite->Higher = nullptr;
    return true;
}

bool TreeHolds(const Sprite *root, const Sprite *sprite) {
    Sprite *top = const_cast<Sprite *>(root);
    return FindLink(&top, sprite, MAXSPRITES) != nullptr;
}

u32 CollectSprites(Sprite *root, Sprite **out, u32 capacity) {
    u32 count = 0;
    Collect(root, out, capacity, &count, MAXSPRITES);
    return count;
}

i16 DeleteSprite(Sprite *sprite) {
    if (!sprite || !CurrentSpritePort || !UnlinkSprite(&CurrentSpritePort->Root, sprite)) {
        ErrorMessage("Can't find sprite to delete in current spriteport.", "", ERR_SERIOUS,
                     EC_SPRITES);
        return -1;
    }
    return 0;
}

// A sprite is unlinked from whichever sprite port holds it, so that no tree
// keeps a record that has been let go.
i16 DestroySprite(Sprite *sprite) {
    if (!sprite) return -1;
    SpritePort *holder = HolderOf(sprite);
    if (holder)
        UnlinkSprite(&holder->Root, sprite);
    else
        DeleteSprite(sprite);
    ReleaseSpriteRecord(sprite);
    return 0;
}

i16 ReleaseSprite(Sprite *sprite) {
    ReleaseSpriteRecord(sprite);
    return 0;
}

i16 ListSpritePort() {
    if (!CurrentSpritePort) return -1;
    Sprite *order[MAXSPRITES];
    u32 count = CollectSprites(CurrentSpritePort->Root, order, MAXSPRITES);
    for (u32 i = 0; i < count; ++i) {
        const Sprite *s = order[i];
        printf(s->Flags & SPF_OFF ? "OFF. Type : %d (%d,%d)\n" : " ON. Type : %d (%d,%d)\n",
               s->Kind, s->X, s->Y);
    }
    return 0;
}
