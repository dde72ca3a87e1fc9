// Routines of the race world (effects, weather, skids, animations, start
// lights, bonus objects, wheel effects) the race calls before Track 3.
#pragma once
#include "engine/core/qtypes.h"

extern u16 WeatherEnabled;
extern i16 WeatherSetting;
extern u16 HeavyRain;
void InitWeather();
void UpdateWeather();
void UpdateEffects();
void DestroyAllEffects();
void UpdateSkidMarks();
i16 OpenSkidTrails();
void CloseSkidTrails();
i16 LoadAnimations();
void FreeAnimations();
void UpdateAnimations();
void InitStartSequence();
void FindStartLights();
// Sets StartGo and RaceStarted at the start signal.
void UpdateStartLights();
i16 OpenBonusObjects();
void CloseBonusObjects();
void UpdateCarWheelEffects(u16 car);
