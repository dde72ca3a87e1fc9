// The credits roll drawn over the race screen of a demo run, and the record of
// "info\credits.txt" it scrolls.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

constexpr u32 CREDITS_ROWS = 40;
constexpr u32 CREDITS_TEXT_BYTES = 256;

// A row: where it sits (x, or -1 to centre it; the step down from the row
// before) and its font slot (0 or 1; -1 ends the list).
struct CreditsPlace {
    i32 x;
    i32 step;
    i32 font;
};
struct CreditsRow {
    CreditsPlace place;
    char text[CREDITS_TEXT_BYTES];
};
struct CreditsRecord {
    CreditsRow rows[CREDITS_ROWS];
};
static_assert(sizeof(CreditsRecord) == 10720);

extern const FieldRow CreditsFields[2 * CREDITS_ROWS + 1];

// The pen of the roll: the scroll is subtracted from every row's place.
struct CreditsScroll {
    i32 x, y;
};

void OpenCredits();
void CloseCredits();
// Draws the rows on the current sprite port and scrolls by half the frame's ticks.
void DrawCredits();

// For tests and tools: the record read, the scroll, and the rows the last frame drew.
const CreditsRecord *CreditsTable();
CreditsScroll CreditsPosition();
u16 CreditsRowsDrawn();
