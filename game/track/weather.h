// The race's weather: a rain level drifting toward the levels of a schedule
// made at the start, the spray it throws, the fog each view is drawn with, and
// a forecast text.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

extern u16 WeatherEnabled;
extern i16 WeatherSetting;
extern u16 HeavyRain;
extern u16 RainLevel;      // 100 sunny .. 500 heavy rain, steps of 10
extern u16 SprayDistance;  // 0..8192 (may pass the top by the last step)
extern u16 Raining;
extern u16 RainFrame;

constexpr u32 WEATHER_SCHEDULE_WORDS = 43;  // start, 20 pairs, closing pair
constexpr u16 WEATHER_SCHEDULE_CHANGES = 20;

// The schedule's state, written only by the live step (a replay brings the
// level and the spray with its entries).
struct WeatherState {
    u16 TargetRainLevel;
    u16 RainVariation;
    i16 RainChange;
    u16 PreviousRainLevel;
    u16 RainJustStopped;
    u16 WeatherScheduleIndex;
    u16 WeatherStepsLeft;
    u16 Pad;
    u32 WeatherClock;
    u32 WeatherLastStep;
    u16 WeatherSchedule[WEATHER_SCHEDULE_WORDS];
    u16 Pad2;
};
static_assert(sizeof(WeatherState) == 112);
const WeatherState &CurrentWeather();

void InitWeather();
// A replayed frame brings its own level: the one before it becomes the previous.
void KeepPreviousRainLevel();
// The level list[0] = start, then (steps, level) pairs and a closing (steps,
// 0): the number of changes.
u16 MakeWeatherSchedule(u16 start, i16 threshold, u16 *list, u16 highest);
// One frame; the rain frame is cycled while rainHandle (the rain effect's) is
// not 0xFFFF. Answers RainFrame.
u16 UpdateWeather(u16 rainHandle = 0);
i16 CalcSprayFromCarsAhead(u16 car);
void BadWeather(CameraControl *camera);
void WeatherFogOn(CameraControl *camera);
void WeatherFogOff(CameraControl *camera);

// The forecast: line 0 the state, line 1 the trend, lines 2.. the outlook.
constexpr u32 WEATHER_TEXT_LINES = 4;
constexpr u32 WEATHER_LINE_BYTES = 64;
struct WeatherText {
    char Line[WEATHER_TEXT_LINES][WEATHER_LINE_BYTES];
};
void WeatherStatusText(WeatherText *text);
void DescribeWeather(WeatherText *text);
// The forecast screen's lines ("\n" between them), drawn at the text cell
// (column, row) when the small font is loaded; the text is answered.
const char *ShowWeatherForecast(const WeatherText *text, i16 column, i16 row);
void PrintWeatherForecast(WeatherText *text);
