// Stand-ins until the race world's effects arrive (Track 3): nothing moves,
// and the start signal comes at once.
#include "game/track/pending_track3.h"
#include "game/race/race_state.h"

u16 WeatherEnabled = 1;
i16 WeatherSetting;
u16 HeavyRain;

void InitWeather() {}
void UpdateWeather() {}
void UpdateEffects() {}
void DestroyAllEffects() {}
void UpdateSkidMarks() {}
i16 OpenSkidTrails() { return 0; }
void CloseSkidTrails() {}
i16 LoadAnimations() { return 0; }
void FreeAnimations() {}
void UpdateAnimations() {}
void InitStartSequence() {}
void FindStartLights() {}

void UpdateStartLights() {
    StartGo = 1;
    RaceStarted = 1;
}

i16 OpenBonusObjects() { return 0; }
void CloseBonusObjects() {}
void UpdateCarWheelEffects(u16) {}

