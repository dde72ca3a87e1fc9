// The start lights: a track object whose lamps change frame as the start
// sequence runs, and the moment the race starts.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAX_START_LIGHT_FACETS = 8;

extern u16 NumStartLightFacets;
extern u32 RaceStartClock;

// The sequence's timing in race ticks and the lamp object, hashed with the race.
struct StartSequence {
    i32 StartWait;
    i32 StartBuildUp;
    i32 StartHold;
    u16 StartLightsHandle;  // 0xFFFF without a lamp object
    u16 Pad;
};
static_assert(sizeof(StartSequence) == 16);
const StartSequence &CurrentStartSequence();

void FindStartLights();
void InitStartSequence();
// Lamps lit now; *goOut 1 once the hold is over (then 0 lamps).
i16 StartLightsLit(u8 *goOut);
void UpdateStartLights();
bool StartSequenceDone();
bool StartWaitOver();
bool AllStartLightsLit();
i16 StartLightsShown();
