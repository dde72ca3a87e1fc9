// Stand-ins until the cameras and game views arrive (Present 1): no view has
// flags, the preferred view is the one given, and the team's garage section
// and a shape's extents are worked out here.
#include "game/race/pending_present1.h"
#include "engine/world3d/shape.h"
#include "game/race/cars.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

u32 ViewFlags(u16) { return 0; }

u16 FindPreferredView(u16 view, u32) { return view; }

u16 TeamGarageSection(u16 car) {
    return (u16)WrapSection((i16)(CurrentTrackInformation.GarageSection + CarTeamIndex((i16)car)));
}

namespace {
i16 Clamp16(i64 v) { return (i16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

i64 Scaled(i32 v, i8 exponent) {
    if (exponent >= 0) return (i64)v << (exponent > 32 ? 32 : exponent);
    const i32 shift = -exponent > 40 ? 40 : -exponent;
    const i64 d = (i64)1 << shift;
    return v >= 0 ? ((i64)v + d / 2) / d : -((-(i64)v + d / 2) / d);
}
} // namespace

i16 GetRomObjectExtents(const char *name, i16 outMin[3], i16 outMax[3]) {
    const RomObject *rom = FindRomObject(name);
    if (!rom) return -1;
    i64 low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (u16 i = 0; i < rom->PointCount; ++i) {
        const RomCoord &p = rom->Coords[i];
        const i64 v[3] = {Scaled(p.X, rom->ScaleExponent), Scaled(p.Y, rom->ScaleExponent),
                          Scaled(p.Z, rom->ScaleExponent)};
        for (int k = 0; k < 3; ++k) {
            if (i == 0 || v[k] < low[k]) low[k] = v[k];
            if (i == 0 || v[k] > high[k]) high[k] = v[k];
        }
    }
    for (int k = 0; k < 3; ++k) outMin[k] = Clamp16(low[k]), outMax[k] = Clamp16(high[k]);
    return 0;
}

u16 StandInCameraSwitches;

void SwitchCamerasWatching(u16, u16) { ++StandInCameraSwitches; }
