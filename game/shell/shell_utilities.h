// Small routines the race and its presentation share: the team's garage
// section, the bonus and chase unlocks, a debug value bar, shape extents,
// the dynamic shadow shapes and the working-directory helpers.
#pragma once
#include "engine/core/qtypes.h"

struct RomObject;

u16 TeamGarageSection(u16 car);
i16 GetHorizonHeight();
void CheckBonusChaseEnabling(u16 car, i32 lapTime);
void DrawValueBar(i32 x, i32 y, i32 value, i32 min, i32 max, i32 size, u32 colour);
// The scaled extents of the named shape, clamped to 16 bits: 0, or -1.
i16 GetRomObjectExtents(const char *name, i16 outMin[3], i16 outMax[3]);
extern RomObject *DynamicShadowShapes[24];
extern i16 DynamicShadowOutline[8][2];
extern u16 DynamicShadowOutlinePoints;
void OpenDynamicShadows();
void SaveCurrentDirectory();
i16 EnterDirectory(const char *path);
void RestoreDirectory();
