// The sprite mirror's placement: each car behind within range becomes a
// sprite whose frame turns with its heading and whose size and place follow
// its distance. Sides follow the track's lateral sign: right is positive.
#include "game/presentation/mirror.h"
#include "engine/core/error.h"
#include "engine/core/trig.h"
#include "game/race/cars.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"

// Finds the cars behind a given car and works out where each appears in its mirror. UpdateMirror
// resets the placements, then searches five track sections from the car's own backwards, and
// PlaceInMirror accepts or rejects each car found there. The results stay in M for
// MirrorPlacements to hand out until the next update.
u16 MirrorMode;
u16 MirrorViewPorts[2] = {0xFFFF, 0xFFFF};

namespace {

struct MirrorState {
    u16 port;  // the sprite mirror's port, 0xFFFF: none
    MirrorPlacement placed[MIRROR_SPRITES];
};
MirrorState M = {0xFFFF, {}};

constexpr i32 PARKED = 1000;

void Park() {
    for (MirrorPlacement &p : M.placed) p = MirrorPlacement{0xFFFF, 0, PARKED, PARKED};
}

}  // namespace

bool PlaceInMirror(const CarControl *car, const CarControl *other, u16 headingOffset, i32 xOffset,
                   bool large, MirrorPlacement *out) {
    const i32 heading = car->angleY & 4095;
    const i32 a = 4096 - ((heading + headingOffset) & 4095);
    const i64 dx = (i64)other->xp - car->xp + xOffset, dz = (i64)other->zp - car->zp;
    const i64 sinA = Sin(a), cosA = Cos(a);
    // The depth is negated so that a car behind gives a positive distance and one ahead is
    // rejected below.
    const i64 d = -((cosA * dz + sinA * dx) / 65536);
    if (d < 0 || d > MIRROR_RANGE) return false;
    const i64 w = MIRROR_RANGE - d;
    // The scale falls from 256 at no distance to 128 at half the range and 0 at its end.
    i64 s = w * 256 / MIRROR_RANGE;
    if (large) s *= 2;
    // Each of the 32 frames covers 128 of the 4096 heading units. The mask wraps negative turns:
    // -128 gives frame 31.
    out->frame = (u16)((((other->angleY & 4095) - heading) / 128) & 31);
    // At full scale, an offset of 300 to the right moves the sprite 24 from the centre at 24, to
    // 48.
    out->x = (i32)(24 + ((cosA * dx - sinA * dz) / 65536 * s / 256) * 48 / 600);
    out->y = (i32)(w * 12 / MIRROR_RANGE);
    return true;
}

void UpdateMirror(u16 car, bool shown) {
    if (MirrorMode != 0 || !shown || !CarIsValid((i16)car)) return;
    if (M.port == 0xFFFF) {
        Error(ERR_MINOR, EC_TABLES, "No mirror sprite port\n");
        return;
    }
    // Resetting first keeps cars from the last update out of entries this one does not fill.
    Park();
    const CarControl *c = CarTable[car];
    const i32 sections = NumSections();
    if (sections <= 0) return;
    // For a car going the wrong way, the sections behind it have higher numbers.
    const i32 step = c->WrongWay ? 1 : -1;
    const bool large = GameConfig.WindowHeight > 240;
    u16 used = 0;
    i32 section = c->TrackSection;
    for (i32 k = 0; k < 5 && used < MIRROR_SPRITES; ++k, section += step) {
        // The second modulo brings negatives back into range: with 100 sections, -1 becomes 99.
        section = (section % sections + sections) % sections;
        const u32 mask = SectionCarMask((i16)section);
        for (u16 other = 0; other < MAX_CARS && used < MIRROR_SPRITES; ++other) {
            if (other == car || !(mask >> other & 1) || !CarIsValid((i16)other)) continue;
            MirrorPlacement p{};
            if (!PlaceInMirror(c, CarTable[other], 0, 0, large, &p)) continue;
            p.car = other;
            M.placed[used++] = p;
        }
    }
}

const MirrorPlacement *MirrorPlacements() { return M.placed; }
