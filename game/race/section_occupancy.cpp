// The section occupancy table.
#include "game/race/section_occupancy.h"
#include <cstring>
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"

// Keeps, for each track section, a bit mask of the cars in it and their number, so that a search
// near a car reads a few words instead of all cars. Entering and leaving both go by the car's
// present TrackSection, so a car must leave before that field changes and enter after it. Mask and
// count change together. The queries by section wrap the number first, so a run may cross the
// start of the lap.
SectionOccupant SectionOccupancy[MAX_TRACK_SECTIONS];

namespace {

constexpr u32 CF_OUT_OF_TABLE = 0x4000000;

bool SectionInTable(i32 section) {
    return section >= 0 && section < NumSections() && section < (i32)MAX_TRACK_SECTIONS;
}

} // namespace

void FillSectionOccupancy() {
    memset(SectionOccupancy, 0, sizeof SectionOccupancy);
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) EnterSectionOccupancy((u16)car);
}

void EnterSectionOccupancy(u16 car) {
    const CarControl *c = CarTable[car];
    // A car that lost its place (section -1 or past the table) must not
    // write outside it.
    if (!SectionInTable(c->TrackSection)) return;
    // LeaveSectionOccupancy has no such test, so a car already entered can still be taken out once
    // it is in the pit lane.
    if (c->InPitLane || (c->Flags & CF_OUT_OF_TABLE)) return;
    SectionOccupant &s = SectionOccupancy[c->TrackSection];
    const u32 bit = 1u << car;
    if (s.mask & bit) return;
    s.mask |= bit;
    ++s.count;
}

void LeaveSectionOccupancy(u16 car) {
    const CarControl *c = CarTable[car];
    if (!SectionInTable(c->TrackSection)) return;
    SectionOccupant &s = SectionOccupancy[c->TrackSection];
    const u32 bit = 1u << car;
    if (!(s.mask & bit)) return;
    s.mask &= ~bit;
    --s.count;
}

u32 SectionCarMask(i16 section) {
    section = WrapSection(section);
    return SectionInTable(section) ? SectionOccupancy[section].mask : 0;
}

u16 SectionCarCount(i16 section) {
    section = WrapSection(section);
    return SectionInTable(section) ? SectionOccupancy[section].count : 0;
}

// A length of -3 from section 10 counts 10, 9 and 8; length 0 counts nothing.
i32 SectionCarCountRun(i16 section, i16 length) {
    const i32 step = length < 0 ? -1 : 1;
    i32 total = 0;
    for (i32 k = 0; k != length; k += step) total += SectionCarCount((i16)(section + k));
    return total;
}

u16 FindCarInSection(i16 section, u16 car, u16 excluded) {
    u32 mask = SectionCarMask(section);
    if (excluded < 32) mask &= ~(1u << excluded);
    const u32 from = car == 0xFFFF ? 0 : (u32)car + 1;
    // Car 31 gives from 32, and shifting a 32-bit value by 32 is undefined.
    if (from >= 32) return 0xFFFF;
    // Car 5 gives from 6 and clears bits 0 to 5, so the lowest bit left is the next car.
    mask &= ~((1u << from) - 1);
    if (!mask) return 0xFFFF;
    return (u16)__builtin_ctz(mask);
}

u16 FindCarInSections(i16 section, i16 length, u16 car, u16 excluded) {
    const i32 step = length < 0 ? -1 : 1;
    for (i32 k = 0; k != length; k += step) {
        const u16 found = FindCarInSection((i16)(section + k), car, excluded);
        if (found != 0xFFFF) return found;
    }
    return 0xFFFF;
}

i32 OccupancyTotal() {
    i32 total = 0;
    for (i32 s = 0; s < NumSections() && s < (i32)MAX_TRACK_SECTIONS; ++s)
        total += SectionOccupancy[s].count;
    return total;
}

bool OccupancyTotalIsRight() {
    return OccupancyTotal() == (GameConfig.RaceType == 0 ? GameConfig.Players : NumCars);
}
