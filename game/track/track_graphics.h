// The track's graphics around a race: fog shade tables, the sky dome, the
// palette and fade table, the renderer's set-up, the texture-coordinate mark
// and the freeing of the track's textures.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 FOG_TABLES = 6;
// -1 where no table is made.
extern i16 FogShadeTables[FOG_TABLES];
extern u16 SkydomeHandle;
// The track's bitmap archive; 0xFFFF while none is open.
extern u16 TrackBitmapGroup;

// "foggy1.shd" .. "foggy6.shd" of the install path's "z\misc": 0, or -1 after
// "Cant find" at the first missing file, the tables made before it kept.
i16 LoadFogShading();
// Frees the tables made, and only those.
void FreeFogShading();

// A new "skydome" instance in group 30000, turned to the track's sky angle;
// any older one destroyed first.
void CreateSkydome();
void PositionSkydome(i32 ignored, i32 x, i32 y, i32 z);
void FreeSkydome();

i16 LoadTrackPalette();
i16 LoadFadeTable();
void SetUpRender();

void StoreTCoordMark();
void RestoreTCoordPos();
void FreeTrackTextures();

// Draws the text at the window's top left, presents it and waits: the key.
u16 ShowTextAndWait(const char *text, u16 window);
void *GameMalloc(u32 size, const char *tag);
u32 GameTimer();
