// Editing the rows of sections drawn beside each section ("viewed sections").
#pragma once
#include "engine/core/qtypes.h"

// Each 0, or -1 for a section or viewed section outside the track, or (add)
// a full row; an entry already present is not added twice.
i16 AddViewSection(i16 section, i16 viewed);
i16 RemoveViewSection(i16 section, i16 viewed);
i16 ToggleViewSection(i16 section, i16 viewed);
// The mouse steps EditSection; button 1 adds it to the car's section's row,
// button 2 removes it.
void EditViewSections(u16 car);
