// Which cars are in which section: one bit mask and count per section, so the
// drivers and the collision code look only at cars near them.
#pragma once
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"

struct SectionOccupant {
    u32 mask;  // bit n: car n
    u16 count;
    u16 pad;
};
static_assert(sizeof(SectionOccupant) == 8);

extern SectionOccupant SectionOccupancy[MAX_TRACK_SECTIONS];

// Clears the table and enters every valid car.
void FillSectionOccupancy();
// A car outside 0..NumSections-1, in the pit lane or flagged out of the
// table is not entered; a car already in the mask is not counted twice.
void EnterSectionOccupancy(u16 car);
// Takes the car out of the section it stands in now (only if it is there).
void LeaveSectionOccupancy(u16 car);

u32 SectionCarMask(i16 section);
u16 SectionCarCount(i16 section);
// Counts over length sections from section on (backwards when negative).
i32 SectionCarCountRun(i16 section, i16 length);
// The first car above car (0xFFFF: from 0) in the section, excluded skipped;
// 0xFFFF when none.
u16 FindCarInSection(i16 section, u16 car, u16 excluded);
u16 FindCarInSections(i16 section, i16 length, u16 car, u16 excluded);
// Whether the table holds NumCars cars (the players in practice).
bool OccupancyTotalIsRight();
i32 OccupancyTotal();
