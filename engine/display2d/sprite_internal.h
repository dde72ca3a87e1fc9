// Shared inside the sprite files: the depth tree and releasing records.
#pragma once
#include "engine/display2d/sprite.h"

// Exit code of the sprite and font reports.
constexpr i16 EC_SPRITES = 6;

// Hangs a sprite (with its subtree) into a tree by its depth.
void InsertSprite(Sprite **root, Sprite *sprite);
// Takes a sprite out of a tree, keeping its children in the tree; false when
// the sprite is not in it.
bool UnlinkSprite(Sprite **root, Sprite *sprite);
bool TreeHolds(const Sprite *root, const Sprite *sprite);
// Sprites of a tree in drawing order: higher subtree, node, lower subtree. At
// most capacity are listed (a tree never holds more than the list).
u32 CollectSprites(Sprite *root, Sprite **out, u32 capacity);
// Delete routine, owned data and picture palette let go, record free.
void ReleaseSpriteRecord(Sprite *sprite);
// Lets a sprite's owned data and palette go (before a maker gives it new data).
void DropSpriteData(Sprite *sprite);
