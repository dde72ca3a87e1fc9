// Weather. The schedule's draws are taken only when the weather can vary, so
// a dry race draws nothing here. The spray distance starts at 0 on a dry race
// rather than keeping the last wet race's value.
#include "game/track/weather.h"
#include <cstdio>
#include <cstring>
#include "engine/render3d/depth_queue.h"
#include "engine/render3d/viewport.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/replay.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/track/text_lines.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// Builds a list of rain levels and durations for the race, moves the live level toward it in small
// steps and derives the visible effects. InitWeather must run first: it resets the shared state W,
// makes the schedule and sets RainLevel. UpdateWeather then advances the schedule in live play, or
// takes the level a replay supplied, and keeps Raining, RainFrame and SprayDistance current.
// BadWeather turns the level into a camera's depth queue. The forecast functions read the same
// state and never change it.
u16 WeatherEnabled = 1;
i16 WeatherSetting;
u16 HeavyRain;
u16 RainLevel = 100;
u16 SprayDistance;
u16 Raining;
u16 RainFrame;

namespace {

constexpr u16 WET_LEVEL = 400;
constexpr u32 WEATHER_STEP_TICKS = 100;
constexpr u16 MAX_SCHEDULE_STEPS = 320;

WeatherState W;

// Spray fades one unit per cell of distance or sideways offset: row 3, column 4 gives 8, and cells
// whose sum reaches 15 give 0.
i16 SprayAt(i32 row, i32 column) {
    const i32 v = 15 - row - column;
    return (i16)(v > 0 ? v : 0);
}

// Between the listed levels the current value stays, so the result depends on direction: level 230
// gives 3 while rising from 220 but 4 while falling from 250.
i16 VisibilityOf(u16 level, i16 current) {
    static const u16 levels[] = {150, 200, 220, 250, 270, 300, 350, 370, 400, 450, 500};
    static const i16 values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13};
    if (level < 150) return 0;
    for (u32 n = 0; n < sizeof levels / sizeof levels[0]; ++n)
        if (levels[n] == level) return values[n];
    return current;
}

void Put(WeatherText *text, u32 line, const char *s) { snprintf(text->Line[line], WEATHER_LINE_BYTES, "%s", s); }

const char *StateWord(u16 level) {
    if (level <= 150) return "SUNNY";
    if (level <= 250) return "LIGHT CLOUD";
    if (level <= 350) return "OVERCAST";
    if (level <= 450) return "LIGHT RAIN";
    return "HEAVY RAIN";
}

const char *TrendWord(u16 level, i16 change) {
    const bool up = change > 0;
    if (level <= 150) return up ? "GETTING CLOUDIER" : "GETTING SUNNIER";
    if (level <= 350) return up ? "GETTING CLOUDIER" : "GETTING LIGHTER";
    if (level <= 450) return up ? "STARTING TO RAIN" : "STARTING TO CLEAR";
    return up ? "GETTING HEAVIER" : "GETTING LIGHTER";
}

// The outlook phrase from the longest stretches of sun, cloud and rain in
// the next 120 schedule steps.
void Outlook(char *out, u32 bytes) {
    u32 index = W.WeatherScheduleIndex;
    u16 level = W.TargetRainLevel;
    i32 left = W.WeatherStepsLeft;
    i32 run[3] = {0, 0, 0}, longest[3] = {0, 0, 0}, rainTotal = 0;
    for (i32 step = 0; step < 120; ++step) {
        while (left <= 0) {
            if (index + 1 >= WEATHER_SCHEDULE_WORDS || W.WeatherSchedule[index] == 0) index = 0;
            level = W.WeatherSchedule[index];
            left = index + 1 < WEATHER_SCHEDULE_WORDS ? W.WeatherSchedule[index + 1] : 1;
            // An entry of 0 steps, which the closing pair can hold, counts as one; this also ends
            // the while loop on a list of zeros.
            if (left <= 0) left = 1;
            index += 2;
        }
        --left;
        const i32 kind = level <= 100 ? 0 : level <= 300 ? 1 : 2;
        // The other kinds' runs drop to 0, so longest holds unbroken stretches, not totals: 30
        // steps of sun, 50 of cloud and 40 of sun give MOSTLY CLOUDY WITH SOME SUN despite 70
        // sunny steps.
        for (i32 k = 0; k < 3; ++k) run[k] = k == kind ? run[k] + 1 : 0;
        if (run[kind] > longest[kind]) longest[kind] = run[kind];
        if (kind == 2) ++rainTotal;
    }
    const i32 top = longest[0] >= longest[1] && longest[0] >= longest[2] ? 0 : longest[1] >= longest[2] ? 1 : 2;
    if (longest[top] >= 120) {
        snprintf(out, bytes, "CONTINUOUS %s", top == 0 ? "SUNNY" : top == 1 ? "CLOUD" : "RAIN");
        return;
    }
    if (top == 2) {
        snprintf(out, bytes, "RAIN AND %s PERIODS", longest[0] >= longest[1] ? "SUN" : "CLOUD");
        return;
    }
    snprintf(out, bytes, "MOSTLY %s%s", top == 0 ? "SUNNY" : "CLOUDY",
             rainTotal ? " WITH SOME SHOWERS" : longest[1 - top] ? (top == 0 ? " WITH SOME CLOUD" : " WITH SOME SUN") : "");
}

} // namespace

const WeatherState &CurrentWeather() { return W; }

// Walks up to 320 steps and records a pair at each change. The list needs room for
// WEATHER_SCHEDULE_WORDS. With no variation, start 400 gives the list 400, 320, 0 and the answer
// 0.
u16 MakeWeatherSchedule(u16 start, i16 threshold, u16 *list, u16 highest) {
    list[0] = start;
    u16 level = start, changes = 0, since = 0;
    u32 at = 1;
    for (u16 step = 0; step < MAX_SCHEDULE_STEPS && changes < WEATHER_SCHEDULE_CHANGES; ++step) {
        const i32 r = W.RainVariation ? (i32)Random(201) - 100 : 0;
        const i32 size = r < 0 ? -r : r;
        bool changed = false;
        // At least 10 steps between changes give RainLevel, which moves 10 a step, time to cover
        // the 100 to a new level. With threshold 97 only draws of 98 or more either way count.
        if (since >= 10 && size > threshold) {
            if (r < 0 && level != 100) {
                level = (u16)(level - 100);
                changed = true;
            } else if (r > 0 && level != 500) {
                level = (u16)(level + 100);
                if (level > highest) level = highest;
                changed = true;
            }
        }
        if (changed) {
            list[at++] = since;
            list[at++] = level;
            since = 0;
            ++changes;
        } else {
            ++since;
        }
    }
    list[at++] = since;
    list[at] = 0;
    return changes;
}

void InitWeather() {
    W = WeatherState{};
    W.TargetRainLevel = 100;
    RainLevel = 100;
    HeavyRain = 0;
    RainFrame = 0;
    Raining = 0;
    SprayDistance = 0;
    u16 start = 100, highest = 100;
    if (WeatherEnabled) {
        // Settings 1 and 2 vary up to level 400, starting dry or wet; 0, 3 and 4 or above hold one
        // level, since RainVariation stays 0. A negative setting acts as 0.
        switch (WeatherSetting) {
        case 0: break;
        case 1: highest = 400; W.RainVariation = 3; break;
        case 2: start = highest = 400; W.RainVariation = 5; break;
        case 3: start = highest = 400; break;
        default:
            if (WeatherSetting >= 4) {
                start = highest = 500;
                HeavyRain = 1;
            }
        }
    }
    if (start >= WET_LEVEL) SprayDistance = 1000;
    MakeWeatherSchedule(start, (i16)(100 - W.RainVariation), W.WeatherSchedule, highest);
    W.TargetRainLevel = RainLevel = start;
    W.WeatherStepsLeft = W.WeatherSchedule[1];
    W.WeatherScheduleIndex = 2;
    AddRaceStateBlock("weather", &W, sizeof W, RaceBlockReplayExempt);
}

// Belongs before a replay writes RainLevel: UpdateWeather compares the two, and 400 followed by
// 390 marks the rain as just stopped.
void KeepPreviousRainLevel() { W.PreviousRainLevel = RainLevel; }

u16 UpdateWeather(u16 rainHandle) {
    if (PlayBackActive) {
        Raining = RainLevel >= WET_LEVEL;
        if (RainLevel < WET_LEVEL && W.PreviousRainLevel >= WET_LEVEL) W.RainJustStopped = 1;
    } else {
        W.WeatherClock += FrameTicks;
        // A zero WeatherLastStep makes the first call step at once. The unsigned difference stays
        // right when the clock wraps, and time beyond the 100 ticks isn't carried over.
        if (W.WeatherLastStep == 0 || W.WeatherClock - W.WeatherLastStep >= WEATHER_STEP_TICKS) {
            W.WeatherLastStep = W.WeatherClock;
            W.PreviousRainLevel = RainLevel;
            W.RainChange = RainLevel < W.TargetRainLevel ? 10 : RainLevel > W.TargetRainLevel ? -10 : 0;
            RainLevel = (u16)(RainLevel + W.RainChange);
            if (RainLevel < WET_LEVEL) {
                Raining = 0;
                if (W.PreviousRainLevel >= WET_LEVEL) W.RainJustStopped = 1;
            } else {
                Raining = 1;
            }
            // An entry of n steps lasts n + 1 updates: n to count down to 0 and one more to load
            // the next. MakeWeatherSchedule counts alike, as the step that makes a change isn't in
            // since.
            if (W.WeatherStepsLeft > 1) {
                --W.WeatherStepsLeft;
            } else if (W.WeatherStepsLeft == 1) {
                W.WeatherStepsLeft = 0;
            } else {
                if ((u32)W.WeatherScheduleIndex + 1 >= WEATHER_SCHEDULE_WORDS ||
                    W.WeatherSchedule[W.WeatherScheduleIndex] == 0)
                    W.WeatherScheduleIndex = 0;
                W.TargetRainLevel = W.WeatherSchedule[W.WeatherScheduleIndex];
                W.WeatherStepsLeft = W.WeatherSchedule[W.WeatherScheduleIndex + 1];
                W.WeatherScheduleIndex = (u16)(W.WeatherScheduleIndex + 2);
            }
        }
    }
    if (Raining && rainHandle != 0xFFFF) {
        const u16 first = RainLevel < 450 ? 1 : 5;
        // Frames 1 to 4 repeat below level 450 and 5 to 8 from 450 up. A frame outside the current
        // range restarts at its first, so frame 3 is followed by 5 once the level reaches 450.
        RainFrame = (RainFrame >= first && RainFrame < first + 3) ? (u16)(RainFrame + 1) : first;
        if (SprayDistance < 8192) {
            if (RainLevel > 450) SprayDistance = (u16)(SprayDistance + 4);
            else if (RainLevel >= 400) SprayDistance = (u16)(SprayDistance + 2);
        }
        return RainFrame;
    }
    if (W.RainJustStopped) {
        W.RainJustStopped = 0;
        RainFrame = 0;
    }
    if (SprayDistance >= 2) SprayDistance = (u16)(SprayDistance - 2);
    return 0;
}

i16 CalcSprayFromCarsAhead(u16 car) {
    if (!CarIsValid((i16)car)) return 0;
    const CarControl *me = CarTable[car];
    const i32 sections = TrackSections ? (i32)NumSections() : 0;
    i16 best = 0;
    for (i16 n = 0; n < NumCars; ++n) {
        if (n == (i16)car || !CarIsValid(n)) continue;
        const CarControl *o = CarTable[n];
        i32 d = o->TrackSection - me->TrackSection;
        // A negative difference can be a car past the lap's end: with 200 sections, 3 - 198
        // becomes 5. Without track data sections is 0 and such cars are skipped below.
        if (d < 0) d += sections;
        if (d < 0 || d >= 16 || o->speed < 1) continue;
        const i32 gap = o->SectionDist - me->SectionDist + d * SECTION_LENGTH;
        i32 lateral = o->SectionX - me->SectionX;
        if (lateral < 0) lateral = -lateral;
        if (gap < 401) continue;
        i32 row = gap / SECTION_LENGTH;
        if (row > 15) row = 15;
        i32 column = lateral / 100;
        if (column > 15) column = 15;
        const i16 v = SprayAt(row, column);
        if (v > best) best = v;
    }
    // A low SprayDistance weakens the result: at 1000 a best of 12 falls to 7, and at 0 nothing is
    // left.
    if (SprayDistance < 1500) {
        best = (i16)(best - (15 - SprayDistance / 100));
        if (best < 0) best = 0;
    }
    return best;
}

// Spray moves one unit per call toward its target, so it doesn't jump when a car passes. The depth
// queue is rebuilt only when the spray or visibility changed.
void BadWeather(CameraControl *camera) {
    camera->PreviousSpray = camera->Spray;
    const i16 target = CalcSprayFromCarsAhead(camera->FollowedCar);
    if (camera->Spray < target) ++camera->Spray;
    else if (camera->Spray > target) --camera->Spray;
    const i16 visibility = VisibilityOf(RainLevel, camera->Visibility);
    if (visibility == camera->Visibility && camera->Spray == camera->PreviousSpray) return;
    camera->Visibility = visibility;
    if (!CurrentViewPort) return;
    // Heavier rain pulls the value down: visibilities up to 8 all give 15, level 400 gives 14 and
    // level 500 gives 10.
    i16 z = (i16)(23 - visibility);
    if (z > 15) z = 15;
    ResetDepthQueue();
    if (z == 0) {
        DisableDepthQueue();
        return;
    }
    AddDepthQueueZone(-1000, z, 7);
    EnableDepthQueue();
}

void WeatherFogOn(CameraControl *camera) {
    camera->FogSwitch = 1;
    BadWeather(camera);
}

void WeatherFogOff(CameraControl *camera) {
    camera->FogSwitch = 0;
    if (CurrentViewPort) {
        DisableDepthQueue();
        ResetDepthQueue();
    }
    RainFrame = 0;
}

void WeatherStatusText(WeatherText *text) {
    Put(text, 0, StateWord(RainLevel));
    Put(text, 1, W.RainChange ? TrendWord(RainLevel, W.RainChange) : "");
}

void DescribeWeather(WeatherText *text) {
    memset(text, 0, sizeof *text);
    if (!WeatherEnabled) {
        Put(text, 0, "SUNNY ALL DAY");
        return;
    }
    WeatherStatusText(text);
    // Steps left choose the form: over 60 no change, 31 to 60 the present state followed by the
    // outlook, 30 or fewer the outlook alone.
    if (W.RainVariation == 0 || W.WeatherStepsLeft > 60) {
        Put(text, 2, "NO CHANGE");
        return;
    }
    char phrase[WEATHER_LINE_BYTES];
    Outlook(phrase, sizeof phrase);
    if (W.WeatherStepsLeft > 30) {
        snprintf(text->Line[2], WEATHER_LINE_BYTES, "CONTINUING %s, THEN ", StateWord(RainLevel));
        Put(text, 3, phrase);
    } else {
        Put(text, 2, phrase);
    }
}

const char *ShowWeatherForecast(const WeatherText *text, i16 column, i16 row) {
    // The answer points here, so the next call overwrites it. At 384 bytes it holds the headings
    // and four full lines, which keeps at, advanced by snprintf's uncut length, inside the buffer.
    static char screen[WEATHER_TEXT_LINES * (WEATHER_LINE_BYTES + 32)];
    u32 at = (u32)snprintf(screen, sizeof screen, "WEATHER FORECAST\n");
    if (WeatherEnabled) {
        at += (u32)snprintf(screen + at, sizeof screen - at, "Current Weather: %s\n", text->Line[0]);
        if (text->Line[1][0]) at += (u32)snprintf(screen + at, sizeof screen - at, "%s\n", text->Line[1]);
        at += (u32)snprintf(screen + at, sizeof screen - at, "Outlook for next 2 hours: \n");
        for (u32 n = 2; n < WEATHER_TEXT_LINES; ++n)
            if (text->Line[n][0]) at += (u32)snprintf(screen + at, sizeof screen - at, "%s\n", text->Line[n]);
    } else {
        snprintf(screen + at, sizeof screen - at, "%s\n", text->Line[0]);
    }
    if (Font4x7 != 0xFFFF) DrawTextLines(screen, column * 5, row * 8, Font4x7, 255);
    return screen;
}

void PrintWeatherForecast(WeatherText *text) {
    DescribeWeather(text);
    ShowWeatherForecast(text, 9, 8);
}
