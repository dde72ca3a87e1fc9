// The message a car's pit stop shows on the top line while the crew works:
// a penalty being served, a computer car's stop, a qualifying car's session
// clock, or a player's fuel and the laps it lasts.
#include <cstdio>
#include "game/presentation/hud.h"
#include "game/presentation/hud_text.h"
#include "game/presentation/messages.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/text_lines.h"
#include "game/track/time_format.h"
#include "game/track/track_records.h"

namespace {

struct PitMessageState {
    i32 fuelUnits[MAX_CARS];  // as the last message showed them
};
PitMessageState P;

void Top(u16 car, const char *text, u16 font) { AddMessagePart(car, -1, -3, text, font); }

}  // namespace

void ShowPitStopMessage(u16 car) {
    if (!CarIsValid((i16)car) || ClaimMessage(car, 7) != 0) return;
    const CarControl *c = CarTable[car];
    const bool user = c->CarType == CAR_USER;
    char clock[16], text[MESSAGE_PART_BYTES];
    FormatTime(clock, c->PitStopTime);
    StartMessage(car, MESSAGE_TICKS);
    if (user && CarHasStopStartPenalty(c)) {
        // The badge glyphs sit where lower-case letters would: never upper-cased.
        const char badge[2] = {(char)(114 + c->RacePos), 0};
        AddMessagePartAsIs(car, -1, -3, badge, HudFont);
        FormatGameText(text, sizeof text, 248, "s", clock);
        Top(car, text, HudFont);
        return;
    }
    if (!user) {
        FormatGameText(text, sizeof text, 252, "ds", (int)LapsDone(c), clock);
        Top(car, text, HudFont);
        return;
    }
    if (GridStartMode == 1 && c->PitStopTime >= 501 && !(c->Flags & 0x400)) {
        char session[16], cars[16];
        FormatTime(session, (i32)RaceVars.QualifyingClock);
        // The stop's own clock follows the count in the same line.
        snprintf(cars, sizeof cars, "%d ", (int)CountCarsRacingOnTrack());
        Top(car, GameText(249), Font4x7);
        Top(car, session, HudFont);
        Top(car, GameText(250), Font4x7);
        Top(car, cars, HudFont);
        Top(car, clock, HudFont);
    } else if (GameConfig.Difficulty != 0) {
        const CarModel *m = CarLinks[car].model;
        const i32 fuel = m ? m->RemFuel / (1 << 22) : 0;
        const i32 sections = NumSections() > 0 ? NumSections() : 1;
        FormatGameText(text, sizeof text, 251, "ddds", (int)LapsDone(c), (int)fuel,
                       (int)((i64)P.fuelUnits[car] * 60 / sections), clock);
        Top(car, text, HudFont);
    }
    const CarModel *m = CarLinks[car].model;
    P.fuelUnits[car] = m ? m->RemFuel / (1 << 22) : 0;
}
