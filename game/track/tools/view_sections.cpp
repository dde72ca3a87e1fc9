// The viewed-section editor.
#include "game/track/tools/view_sections.h"
#include "game/race/cars.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_data_files.h"
#include "game/track/track_geometry.h"

namespace {

// Edits ViewSectionList, whose rows are packed lists of section numbers closed by 0xFFFF. Find
// scans a row for both the entry and its length; adding and removing rely on that and keep the row
// packed and closed. EditViewSections drives them from the mouse, on the row of the section the
// car is in.
constexpr u32 ROW_CAPACITY = VIEW_SECTION_ROW_ENTRIES - 1;  // the end word follows

bool OnTrack(i16 section) { return section >= 0 && section < NumSections() && section < (i32)MAX_TRACK_SECTIONS; }

i32 Find(const ViewSectionRow &row, u16 viewed, u32 *length) {
    u32 n = 0;
    i32 at = -1;
    // The size bound ends the scan even if a row lacks its end word.
    while (n < VIEW_SECTION_ROW_ENTRIES && row.Sections[n] != 0xFFFF) {
        if (row.Sections[n] == viewed && at < 0) at = (i32)n;
        ++n;
    }
    *length = n;
    return at;
}

}  // namespace

i16 AddViewSection(i16 section, i16 viewed) {
    if (!OnTrack(section) || !OnTrack(viewed)) return -1;
    ViewSectionRow &row = ViewSectionList[section];
    u32 length = 0;
    if (Find(row, (u16)viewed, &length) >= 0) return 0;
    if (length >= ROW_CAPACITY) return -1;
    row.Sections[length] = (u16)viewed;
    row.Sections[length + 1] = 0xFFFF;
    return 0;
}

i16 RemoveViewSection(i16 section, i16 viewed) {
    if (!OnTrack(section) || !OnTrack(viewed)) return -1;
    ViewSectionRow &row = ViewSectionList[section];
    u32 length = 0;
    const i32 at = Find(row, (u16)viewed, &length);
    if (at < 0) return 0;
    // Closes the gap in order: removing 7 from 4, 7, 9 leaves 4, 9, and the last old slot becomes
    // the end word.
    for (u32 k = (u32)at; k + 1 < length; ++k) row.Sections[k] = row.Sections[k + 1];
    row.Sections[length - 1] = 0xFFFF;
    return 0;
}

i16 ToggleViewSection(i16 section, i16 viewed) {
    if (!OnTrack(section) || !OnTrack(viewed)) return -1;
    u32 length = 0;
    if (Find(ViewSectionList[section], (u16)viewed, &length) >= 0) return RemoveViewSection(section, viewed);
    return AddViewSection(section, viewed);
}

void EditViewSections(u16 car) {
    if (!CarIsValid((i16)car) || NumSections() <= 0) return;
    const i32 dx = ToolKeys.Dx;
    i32 step = 0;
    if (ToolKeys.Buttons) {
        // With a button held the step is at most one section, so a drag skips none.
        if (dx > 1) step = 1;
        if (dx < -1) step = -1;
    } else if (dx) {
        step = dx / 8;
        if (!step) step = dx > 0 ? 1 : -1;
    }
    EditSection = WrapSection((i16)(EditSection + step));
    const i16 section = CarTable[car]->TrackSection;
    // With both buttons held the section ends up removed.
    if (ToolKeys.Buttons & 1) AddViewSection(section, EditSection);
    if (ToolKeys.Buttons & 2) RemoveViewSection(section, EditSection);
}
