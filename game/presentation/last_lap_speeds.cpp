// The developers' speed recording: a lap driven by hand leaves its speed in
// every section's target speed, shown as it is taken, and the lap's speeds
// are written to a new speed file when the car comes round to section 0.
#include "game/presentation/last_lap_speeds.h"
#include <cstdio>
#include "game/presentation/messages.h"
#include "game/race/cars.h"
#include "game/shell/units.h"
#include "game/track/track_data_files.h"
#include "game/track/track_records.h"

namespace {

// Slower than this the car is taken to be stopped or crawling: its speed
// would spoil the section's.
constexpr i32 SLOWEST_KEPT = 446;

struct LastLapSpeedsState {
    i16 seen[MAX_CARS];  // the section of each car's last call, -1 none
};
LastLapSpeedsState S = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

}  // namespace

void ShowLastLapSpeeds(u16 car) {
    if (!CarIsValid((i16)car) || !TrackSections) return;
    const CarControl *c = CarTable[car];
    const i32 sections = NumSections();
    const i32 section = c->TrackSection;
    if (section < 0 || section >= sections) return;
    const i16 before = S.seen[car];
    S.seen[car] = (i16)section;
    const bool lapDone = section == 0 && before == sections - 1;
    if (lapDone) {
        SaveSpeedFile(c->LastLapClocks > 0 && c->LastLapClocks != 0x7FFFFFFF ? c->LastLapClocks : 0);
        ShowMessage(car, "SAVED SPEED DATA OF LAST LAP");
    }
    if (c->speed <= SLOWEST_KEPT) return;
    i16 &word = TrackSections[section].TargetSpeed;
    const i16 speed = c->speed;
    if (word == speed) return;
    word = speed;
    // The lap's end keeps its message up.
    if (lapDone) return;
    char text[40];
    snprintf(text, sizeof text, "SECT %3d. %3d MPH", section, SpeedToMph(speed));
    ShowMessage(car, text);
}
