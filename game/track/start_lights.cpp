// The start sequence: a wait, the lamps lighting one by one, a hold of random
// length, then the signal. The hold's draw is taken even on a quick start so
// the race's random order never depends on a setting.
#include "game/track/start_lights.h"
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/world3d/ram_object.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/temp_objects.h"
#include "game/track/track_records.h"

u16 NumStartLightFacets;
u32 RaceStartClock;

namespace {

constexpr i32 RACE_START_WAIT = 1400;  // ticks before a race's grid may leave

StartSequence S = {0, 0, 0, 0xFFFF, 0};

} // namespace

const StartSequence &CurrentStartSequence() { return S; }

// A replay file's start: the loaded track's lamp object and waits that run
// down by a frame's ticks without overflowing.
bool StartFits(const u8 *image, const void *live, u32 bytes) {
    StartSequence s;
    if (bytes != sizeof s) return false;
    memcpy(&s, image, sizeof s);
    constexpr i32 MOST = 1 << 30;
    for (i32 t : {s.StartWait, s.StartBuildUp, s.StartHold})
        if (t < -MOST || t > MOST) return false;
    return s.StartLightsHandle == ((const StartSequence *)live)->StartLightsHandle;
}

void FindStartLights() {
    NumStartLightFacets = 0;
    S.StartLightsHandle = 0xFFFF;
    char name[sizeof CurrentTrackInformation.StartLightName];
    memcpy(name, CurrentTrackInformation.StartLightName, sizeof name);
    name[sizeof name - 1] = 0;
    if (!name[0]) strcpy(name, "startli");
    RamObject *object = FindRamObjectByName(name, 1);
    if (object) S.StartLightsHandle = GetRamObjectHandle(object->Name);
    if (!object || S.StartLightsHandle == 0xFFFF) {
        S.StartLightsHandle = 0xFFFF;
        Error(ERR_MINOR, EC_TABLES, "Could not find start lights object \"%s\"\n", name);
    }
    while (NumStartLightFacets < MAX_START_LIGHT_FACETS &&
           CurrentTrackInformation.StartLightFacets[NumStartLightFacets] != 0xFFFF)
        ++NumStartLightFacets;
    AddRaceStateBlock("start", &S, sizeof S, 0, StartFits);
}

void InitStartSequence() {
    const i32 hold = (i32)Random(100) + 200;
    if (GameConfig.Flags & GCF_QUICK_START) {
        S.StartWait = 0;
        S.StartBuildUp = 100;
        S.StartHold = 100;
    } else {
        S.StartWait = 200;
        S.StartBuildUp = 700;
        S.StartHold = hold;
    }
}

i16 StartLightsLit(u8 *goOut) {
    i32 t = (i32)RaceClock - S.StartWait;
    if (t < 0) t = 0;
    *goOut = 0;
    if (t < S.StartBuildUp) return (i16)((i64)(NumStartLightFacets + 1) * t / S.StartBuildUp);
    if (t - S.StartBuildUp < S.StartHold) return (i16)NumStartLightFacets;
    *goOut = 1;
    return 0;
}

void UpdateStartLights() {
    u8 go = 0;
    const i16 lit = StartLightsLit(&go);
    // The signal is given once; the race calls this every frame.
    if (go && !RaceStarted) {
        StartGo = 1;
        RaceStartClock = RaceClock;
        RaceStarted = 1;
    }
    if (S.StartLightsHandle == 0xFFFF) return;
    const u8 frame = RaceStarted ? 2 : (lit >= (i16)NumStartLightFacets ? 1 : 0);
    for (u16 n = 0; n < NumStartLightFacets; ++n)
        SetRamObjectAnimFrame(nullptr, CurrentTrackInformation.StartLightFacets[n], frame,
                              S.StartLightsHandle);
}

bool StartSequenceDone() {
    if (RacePaused) return true;
    return (i32)RaceClock >= S.StartWait + S.StartBuildUp + S.StartHold;
}

bool StartWaitOver() {
    if (GameConfig.RaceType != 2) return true;
    return RaceClock >= (u32)RACE_START_WAIT;
}

bool AllStartLightsLit() {
    u8 go = 0;
    return StartLightsLit(&go) == (i16)NumStartLightFacets;
}

i16 StartLightsShown() {
    u8 go = 0;
    const i16 lit = StartLightsLit(&go);
    return go ? (i16)NumStartLightFacets : lit;
}
