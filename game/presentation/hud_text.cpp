// The HUD's readings as text.
#include "game/presentation/hud_text.h"
#include <cstdio>
#include <cstring>
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/shell/units.h"

// Turns race values into short texts in buffers the caller owns, taking words and units from the
// player's language. The functions hold no state of their own; the position line combines the lap
// count, the live or final place and the ordinal formatter. Functions given a car number read
// CarTable without testing it, so the car must exist.
void FormatClock(char *out, i32 time) {
    // 0x7FFFFFFF prints as zero. Negation is done in 64 bits because the most negative i32 has no
    // positive counterpart in 32. 7545 gives 1:15:45.
    const i64 t = time == 0x7FFFFFFF ? 0 : time < 0 ? -(i64)time : time;
    snprintf(out, 16, "%01d:%02d:%02d", (int)(t / 6000 % 100000), (int)(t / 100 % 60), (int)(t % 100));
}

bool LanguageUsesKm() {
    // A language number above 15 falls back to entry 0, which keeps the index in range.
    const u32 index = UserData.Language < 16 ? UserData.Language : 0;
    return LanguageInfo.Languages[index].UseKM[0] != 0;
}

// Kilometres per hour come from the speed itself, as the menus show them:
// scaling the rounded miles per hour read 3.6% high.
void FormatSpeedText(char *out, u32 capacity, i32 speed) {
    const i32 magnitude = speed < 0 ? -speed : speed;
    if (LanguageUsesKm())
        snprintf(out, capacity, "%3d %s", (int)SpeedToKph(magnitude), GameText(TEXT_KMH));
    else
        snprintf(out, capacity, "%3d %s", (int)SpeedToMph(magnitude), GameText(TEXT_MPH));
}

void FormatDistance(char *out, u32 capacity, i32 value, const char *unit) {
    snprintf(out, capacity, "%2.1fK %s", (double)value / 1000.0, unit);
}

void FormatOrdinal(char *out, u32 capacity, i32 number) {
    // The last two digits are tested first, so 112 keeps TH although it ends in 2, while 121 gets
    // ST.
    const i32 tens = number % 100, units = number % 10;
    u32 suffix = TEXT_ORDINAL_TH;
    if (tens < 11 || tens > 13) {
        if (units == 1) suffix = TEXT_ORDINAL_ST;
        else if (units == 2) suffix = TEXT_ORDINAL_ND;
        else if (units == 3) suffix = TEXT_ORDINAL_RD;
    }
    snprintf(out, capacity, "%d%s", (int)number, GameText(suffix));
}

i32 LapsDone(const CarControl *c) { return c->Lap > 1 ? c->Lap - 1 : 0; }

void FormatPositionLine(char *out, u32 capacity, u16 car) {
    const CarControl *c = CarTable[car];
    if (GridStartMode == 1 && LapsDone(c) < 2) {
        snprintf(out, capacity, "%s", GameText(183));
        return;
    }
    const i32 position = CarIsRacing((i16)car) ? c->RacePos : c->FinishOrder;
    i32 cars = GetRaceCarCount();
    // The field is raised to the place, so a line can't read fifth of four.
    if (position > cars) cars = position;
    char ordinal[24];
    FormatOrdinal(ordinal, sizeof ordinal, position);
    snprintf(out, capacity, "%s %s %d", ordinal, GameText(TEXT_OF), (int)cars);
}

void FormatLapsLine(char *out, u32 capacity, i16 lap, i32 laps) {
    // Past the last lap wins over the other cases: lap 4 of 3 gives the finished text.
    if (lap > laps) snprintf(out, capacity, "%s", GameText(337));
    else if (lap <= 0) snprintf(out, capacity, "%s -/%d", GameText(230), (int)laps);
    else snprintf(out, capacity, "%s %d/%d", GameText(230), (int)lap, (int)laps);
}

char GearLetter(u16 car) {
    const CarControl *c = CarTable[car];
    i32 g;
    if (c->CarType == CAR_USER && CarLinks[car].model) g = (i16)CarLinks[car].model->gear;
    else g = c->HandBrakeFlag ? 0 : c->AIGear + 1;
    const char *letters = GameText(TEXT_RACE_NUMBERS);
    // The letters start at gear -1: -1 reads index 0, and 0, also used for the handbrake, reads
    // index 1.
    const i32 at = g + 1;
    return at >= 0 && at < (i32)strlen(letters) ? letters[at] : '?';
}
