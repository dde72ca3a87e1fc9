// Shell utilities shared by the race and its presentation.
#include "game/shell/shell_utilities.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/paths.h"
#include "engine/display2d/font.h"
#include "engine/world3d/shape.h"
#include "game/presentation/messages.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/text_lines.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// Looks up track and car data for the race, unlocks game modes by lap time, draws a value bar and
// measures named shapes. OpenDynamicShadows fills the three shadow globals below from the number
// of cars and the shape lookup, so NumCars must be set before it is called. The directory helpers
// share one buffer: a save has to come before the restore that depends on it, and a second save
// replaces the first.
RomObject *DynamicShadowShapes[24];
i16 DynamicShadowOutline[8][2];
u16 DynamicShadowOutlinePoints;

namespace {
char savedDirectory[512];
constexpr i16 UNLOCK_PRIORITY = 22;

i16 Clamp16(i64 v) { return (i16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A shape coordinate by the shape's power of two, rounded to the nearest.
i64 Scaled(i32 v, i8 exponent) {
    // The cap of 32 keeps any 32-bit coordinate within 64 bits.
    if (exponent >= 0) return (i64)v << (exponent > 32 ? 32 : exponent);
    const i32 shift = -exponent > 40 ? 40 : -exponent;
    const i64 d = (i64)1 << shift;
    // Halves round away from zero on both sides: 5 with exponent -1 gives (5 + 2 / 2) / 2 = 3, and
    // -5 gives -3.
    return v >= 0 ? ((i64)v + d / 2) / d : -((-(i64)v + d / 2) / d);
}

// A choice already set returns at once, so its message appears only on the lap that first earns
// it.
void Unlock(u16 car, u8 &choice, u32 text) {
    if (choice) return;
    choice = 1;
    ShowMessage(car, GameText(text), UNLOCK_PRIORITY);
    if (car < 24) MessageSlots[car].Priority = UNLOCK_PRIORITY;
}
}  // namespace

u16 TeamGarageSection(u16 car) {
    return (u16)WrapSection((i16)(CurrentTrackInformation.GarageSection + CarTeamIndex((i16)car)));
}

i16 GetHorizonHeight() { return CurrentTrackInformation.HorizonHeight; }

// Both limits are inclusive and tested separately, so one lap can unlock both modes.
void CheckBonusChaseEnabling(u16 car, i32 lapTime) {
    if (lapTime <= CurrentTrackInformation.BonusEnablingLapTime) Unlock(car, GameConfig.EnableBonusModeChoice, 408);
    if (lapTime <= CurrentTrackInformation.ChaseEnablingLapTime) Unlock(car, GameConfig.EnableChaseModeChoice, 409);
}

void DrawValueBar(i32 x, i32 y, i32 value, i32 min, i32 max, i32 size, u32 colour) {
    DrawFilledBox(x, y, 3, size, 0);
    if (value < min || value > max) {
        char text[16];
        snprintf(text, sizeof text, "%d", value);
        // The small font is the debug screens'; without it there is nothing to print with.
        if (Font4x7 != 0xFFFF) DrawString(text, x, y, Font4x7, 0);
        return;
    }
    // An empty range has no share to draw.
    if (max == min) return;
    // A reversed range never gets here, since every value fails the test above, so the range is at
    // least 1. 64 bits hold the widest span.
    const i64 range = (i64)max - min;
    if (min < 0 && max > 0) {
        // With min -100, max 100 and size 40, zero lies 20 above the bottom; value 50 puts top at
        // 30 above it, a bar of 10 upwards.
        const i32 zero = y + size - (i32)((0 - (i64)min) * size / range);
        const i32 top = y + size - (i32)(((i64)value - min) * size / range);
        if (top < zero) DrawFilledBox(x, top, 3, zero - top, colour);
        if (top > zero) DrawFilledBox(x, zero, 3, top - zero, colour);
        DrawFilledBox(x - 1, zero, 4, 1, colour);
        return;
    }
    const i32 share = (i32)(((i64)value - min) * size / range);
    if (share > 0) DrawFilledBox(x, y + size - share, 3, share, colour);
}

i16 GetRomObjectExtents(const char *name, i16 outMin[3], i16 outMax[3]) {
    const RomObject *rom = FindRomObject(name);
    if (!rom) return -1;
    i64 low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (u16 i = 0; i < rom->PointCount; ++i) {
        const RomCoord &p = rom->Coords[i];
        const i64 v[3] = {Scaled(p.X, rom->ScaleExponent), Scaled(p.Y, rom->ScaleExponent),
                          Scaled(p.Z, rom->ScaleExponent)};
        for (int k = 0; k < 3; ++k) {
            // The first point seeds both bounds, so a shape lying away from the origin doesn't get
            // 0 as a false extent. A shape without points keeps zeros.
            if (i == 0 || v[k] < low[k]) low[k] = v[k];
            if (i == 0 || v[k] > high[k]) high[k] = v[k];
        }
    }
    for (int k = 0; k < 3; ++k) outMin[k] = Clamp16(low[k]), outMax[k] = Clamp16(high[k]);
    return 0;
}

void OpenDynamicShadows() {
    DynamicShadowOutlinePoints = 0;
    for (i16 car = 0; car < NumCars && car < 24; ++car) {
        char name[16];
        snprintf(name, sizeof name, "SHADOWB%d", car);
        DynamicShadowShapes[car] = FindRomObject(name);
        if (!DynamicShadowShapes[car]) {
            Error(ERR_FATAL, EC_TABLES, "Could not find \"%s\" for dynamic shadow %d\n", name, car);
            return;
        }
        // Only the first car's shape supplies the outline, at most 8 points, in raw coordinates
        // without the scale exponent.
        if (car == 0) {
            const RomObject *rom = DynamicShadowShapes[0];
            for (u16 i = 0; i < rom->PointCount && i < 8; ++i) {
                DynamicShadowOutline[i][0] = rom->Coords[i].X;
                DynamicShadowOutline[i][1] = rom->Coords[i].Y;
                ++DynamicShadowOutlinePoints;
            }
        }
    }
}

void SaveCurrentDirectory() { GetCurrentDir(savedDirectory); }

i16 EnterDirectory(const char *path) { return SetDirectory(path); }

void RestoreDirectory() {
    // An empty buffer means nothing was saved, and the directory stays as it is.
    if (savedDirectory[0]) SetDirectory(savedDirectory);
}
