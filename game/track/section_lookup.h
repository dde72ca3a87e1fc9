// Section look-ups the race and presentation share: the nearest section to a
// point and the mirrored index of a reversed track.
#pragma once
#include "engine/core/qtypes.h"

// By |dx| + |dz| to the centre points, formed in 64 bits; the first wins a
// tie; -1 without sections.
i32 NearestSection(const i32 point[3]);
i32 NearestSectionXYZ(i32 x, i32 y, i32 z);
// NumSections - 1 - section on a reversed track, else the section.
i32 ReversedSectionIndex(i32 section);
