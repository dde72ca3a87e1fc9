// Stand-ins until the race world's effects arrive (Track 3): nothing moves,
// the start signal comes at once, the road is between the road edges.
#include "game/track/pending_track3.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/track/road_data.h"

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
void ShadeCarByGround(u16) {}
i16 MarkSectionVisited(u16, u16, u16) { return 0; }

bool CarIsOnRoad(u16 car) {
    const CarControl *c = CarTable[car];
    i16 left = 0, right = 0;
    if (RoadEdgeDistances(c->TrackSection, &left, &right) < 0) return true;
    return left <= c->SectionX && c->SectionX <= right;
}
