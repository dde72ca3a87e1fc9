// The pit points of every car number.
#include "game/race/pit_paths.h"
#include "game/race/cars.h"
#include "game/shell/shell_utilities.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// CalcPitPaths fills one set of points per car number from the car's garage section, that
// section's pit heading and the track's offset. PitOffsetPoint does the geometry, turning a
// sideways and forward shift into world axes. Track information, sections and settings must be in
// place first: with no sections only the start and end sections are set, and the points stay as
// they were.
PitPointSet PitPoints[MAX_CARS];
i16 PitStartSection, PitEndSection;

namespace {

// Indexed by track number, 0 to 17.
constexpr i16 PIT_OFFSETS[] = {1000, 600, 1000, 800, 800, 600, 800, 1000, 800,
                               800,  800, 850,  800, 800, 600, 500, 800, 0};
constexpr i32 SECOND_DRIVER_EXTRA = 300;  // car numbers 13 and up
constexpr i32 EXIT_LATERAL = 4000;
constexpr i32 EXIT_RISE = 2000;

// The section's pit-lane point moved by (s right, t ahead) in its pit-lane
// heading h.
void PitOffsetPoint(const TrackSection &row, u16 h, i32 s, i32 t, u32 out[4]) {
    // RotateXZ writes back through both pointers, so below s and t are shifts along world x and z.
    RotateXZ(h, &s, &t);
    out[0] = (u32)(i32)((i64)row.PitPoint.X + s);
    out[1] = (u32)row.PitPoint.Y;
    out[2] = (u32)(i32)((i64)row.PitPoint.Z + t);
    out[3] = 0;
}

} // namespace

i32 TrackPitOffset(i32 track) {
    if (track < 0 || track >= (i32)(sizeof PIT_OFFSETS / sizeof PIT_OFFSETS[0])) return 0;
    return PIT_OFFSETS[track];
}

void CalcPitPaths() {
    PitStartSection = CurrentTrackInformation.PitStart;
    PitEndSection = CurrentTrackInformation.PitEnd;
    if (!TrackSections || NumSections() <= 0) return;
    const i32 track = GameConfig.Track;
    const bool otherSide = CurrentTrackInfo.PitSide != 0;
    for (u16 car = 0; car < MAX_CARS; ++car) {
        const u16 g = TeamGarageSection(car);
        const TrackSection &row = TrackSections[g];
        const u16 h = row.PitHeading;
        const i16 team = CarTeamIndex((i16)car);
        PitPointSet &p = PitPoints[car];

        // For garage section 0 or 1, g - 2 is negative and must be wrapped.
        const TrackSection &approach = TrackSections[WrapSection((i16)(g - 2))];
        p.Approach[0] = (u32)approach.PitPoint.X;
        p.Approach[1] = (u32)approach.PitPoint.Y;
        p.Approach[2] = (u32)approach.PitPoint.Z;
        p.Approach[3] = 0;

        // On track 0, car 13 gets 1000 + 300 = 1300.
        const i32 offset = TrackPitOffset(track) + (car >= 13 ? SECOND_DRIVER_EXTRA : 0);
        PitOffsetPoint(row, h, CurrentTrackInformation.PitIsOnRight ? offset : -offset, -640,
                       p.Garage);
        PitOffsetPoint(row, h, otherSide ? -offset : offset, 0, p.Box);

        i32 adjust = 0;
        // The exit normally lies 320 ahead; these cases give 320 + 1600 = 1920 ahead, or 320 -
        // 1000 = 680 behind.
        if (team == 3 && (track == 10 || track == 13)) adjust = 1600;
        if (team == 10 && track == 15) adjust = -1000;
        PitOffsetPoint(row, h, otherSide ? -EXIT_LATERAL : EXIT_LATERAL, 320 + adjust, p.Exit);
        // PitOffsetPoint has just written the lane's height, so the rise must come after it.
        p.Exit[1] = (u32)((i32)p.Exit[1] + EXIT_RISE);
    }
}
