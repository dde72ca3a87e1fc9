// The racing-line recorder, a development aid: for each section it keeps the
// point where the driven car came closest to the centre line, and once every
// section has one, they become the track's racing line and its file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/paths.h"
#include "engine/world3d/spline.h"
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/shell/game_main.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/track_data_files.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

namespace {

constexpr u16 NONE_PENDING = 0xFFFF;
// Markers cycle through this many numbered arrows.
constexpr u16 MARKER_NUMBERS = 16;

struct RecorderState {
    u8 done[MAX_TRACK_SECTIONS];
    SplinePoint points[MAX_TRACK_SECTIONS];
    i32 pendingOffset;
    SplinePoint pendingPoint;
    u16 pendingSection;
};
RecorderState R = {{}, {}, 0, {}, NONE_PENDING};

u32 Sections() {
    i32 n = NumSections();
    return n > 0 && (u32)n <= MAX_TRACK_SECTIONS ? (u32)n : 0;
}

SplinePoint PositionOf(const CarControl *c) { return {c->xp, c->yp, c->zp, c->wp}; }

void Complete(u16 car) {
    u32 count = Sections();
    for (u32 k = 0; k < count; ++k)
        if (!R.done[k]) return;
    for (u32 k = 0; k < count; ++k) TrackSections[k].RacingPoint = R.points[k];
    OpenRacingLineSpline(0);
    char name[TRACK_PATH_BYTES];
    RacingLineFileName(name);
    if (MakeUniqueFileName(name, sizeof name) == 0 && SaveRacingLineFile(name) == 0) {
        char message[TRACK_PATH_BYTES + 32];
        snprintf(message, sizeof message, "SAVED RACING LINE FILE %s", name);
        ShowMessage(car, message, 1);
    }
    OpenRacingLineSpline(0);
}

} // namespace

void SaveRacingLine(u16 car, u16 reset) {
    if (!CarIsValid((i16)car) || !TrackSections) return;
    const CarControl *c = CarTable[car];
    if (reset) {
        memset(R.done, 0, sizeof R.done);
        R.pendingOffset = c->SectionX;
        R.pendingPoint = PositionOf(c);
        R.pendingSection = NONE_PENDING;
        return;
    }
    u32 count = Sections();
    if (c->TrackSection < 0 || (u32)c->TrackSection >= count) return;
    u16 section = (u16)c->TrackSection;
    if (R.pendingSection != NONE_PENDING && section != R.pendingSection) {
        u16 stored = R.pendingSection;
        R.points[stored] = R.pendingPoint;
        R.done[stored] = 1;
        PlaceMarkerObject("ARROWRED", stored % MARKER_NUMBERS, R.pendingPoint.X, R.pendingPoint.Y,
                          R.pendingPoint.Z);
        R.pendingSection = NONE_PENDING;
        if (stored == count - 1) Complete(car);
    }
    // |SectionX| in 64 bits: the most negative offset has no 32-bit magnitude.
    if (R.pendingSection == NONE_PENDING || llabs((i64)c->SectionX) < llabs((i64)R.pendingOffset)) {
        R.pendingOffset = c->SectionX;
        R.pendingPoint = PositionOf(c);
        R.pendingSection = section;
    }
}
