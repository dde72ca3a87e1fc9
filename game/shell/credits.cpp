// The credits roll: rows of text that climb the race screen half a pixel a tick
// and start again from the bottom once the last has left the top.
#include "game/shell/credits.h"
#include <array>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/hud_fonts.h"
#include "game/race/race_state.h"

namespace {

constexpr std::array<FieldRow, 2 * CREDITS_ROWS + 1> MakeCreditsFields() {
    std::array<FieldRow, 2 * CREDITS_ROWS + 1> rows{};
    for (u32 k = 0; k < CREDITS_ROWS; ++k) {
        for (u32 half = 0; half < 2; ++half) {
            FieldRow &row = rows[2 * k + half];
            u32 at = 0;
            row.name[at++] = half ? 'B' : 'A';
            if (k >= 10) row.name[at++] = (char)('0' + k / 10);
            row.name[at++] = (char)('0' + k % 10);
            row.size = half ? 1 : 4;
            row.count = half ? (i16)CREDITS_TEXT_BYTES : 3;
        }
    }
    return rows;
}
constexpr std::array<FieldRow, 2 * CREDITS_ROWS + 1> CREDITS_FIELD_ROWS = MakeCreditsFields();

constexpr u16 NO_FONT = 0xFFFF;

struct CreditsState {
    CreditsRecord record;
    CreditsScroll scroll;
    u16 fonts[2];  // slot 0 the roll's font; slot 1 has none
    u8 hasDrawn;
    u16 rowsDrawn;
};
CreditsState C = {{}, {}, {NO_FONT, NO_FONT}, 0, 0};

// The drawing surface's size: the current sprite port (the race's, over the screen).
bool ScreenSize(i32 *width, i32 *height) {
    if (!CurrentSpritePort) return false;
    const Port *port = PortPointer(CurrentSpritePort->Port);
    if (!port) return false;
    *width = port->Width;
    *height = port->Height;
    return true;
}

void ResetScroll() {
    i32 width = 0, height = 0;
    ScreenSize(&width, &height);
    C.scroll = CreditsScroll{0, -height};
}

void CloseCreditsFonts() {
    for (u16 &font : C.fonts) {
        if (font != NO_FONT) CloseFont(font);
        font = NO_FONT;
    }
}

} // namespace

constexpr FieldRow CreditsFields[2 * CREDITS_ROWS + 1] = {
#define ROW(k) CREDITS_FIELD_ROWS[2 * (k)], CREDITS_FIELD_ROWS[2 * (k) + 1]
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),
    ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19),
    ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26), ROW(27), ROW(28), ROW(29),
    ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35), ROW(36), ROW(37), ROW(38), ROW(39),
#undef ROW
    FieldRow{}};

void OpenCredits() {
    CloseCreditsFonts();
    ResetScroll();
    C.hasDrawn = 0;
    C.rowsDrawn = 0;
    // A missing file ends the roll at once: its first row ends the list.
    ClearTextStructure(CreditsFields, &C.record);
    C.record.rows[0].place.font = -1;
    ReadTextStructure(CreditsFields, &C.record, "info\\credits.txt");
    for (CreditsRow &row : C.record.rows) row.text[CREDITS_TEXT_BYTES - 1] = 0;
    C.fonts[0] = LoadFont("tsf2.fff", 0);
}

void CloseCredits() { CloseCreditsFonts(); }

void DrawCredits() {
    i32 width = 0, height = 0;
    if (!ScreenSize(&width, &height)) return;
    i64 y = 0;
    u16 drawn = 0;
    for (const CreditsRow &row : C.record.rows) {
        if (row.place.font == -1) break;
        y += row.place.step;
        // The file names only two slots; any other index is not a font.
        if (row.place.font != 0 && row.place.font != 1) continue;
        const u16 font = C.fonts[row.place.font];
        if (font == NO_FONT) continue;
        const i64 textWidth = StringWidth(row.text, font), textHeight = StringHeight(row.text, font);
        const i64 x = row.place.x == -1 ? (width - textWidth) / 2 : row.place.x;
        const i64 left = x - C.scroll.x, top = y - C.scroll.y;
        if (left + textWidth <= 0 || left >= width || top + textHeight <= 0 || top >= height) continue;
        DrawString(row.text, (i32)left, (i32)top, font, 0);
        ++drawn;
    }
    C.rowsDrawn = drawn;
    if (drawn) {
        C.hasDrawn = 1;
    } else if (C.hasDrawn) {
        C.hasDrawn = 0;
        ResetScroll();
    }
    // A roll whose rows never show never starts again: keep its pen in range.
    if (C.scroll.y > 0x7FFFFFFF - 0x8000)
        ResetScroll();
    else
        C.scroll.y += FrameTicks / 2;
}

const CreditsRecord *CreditsTable() { return &C.record; }
CreditsScroll CreditsPosition() { return C.scroll; }
u16 CreditsRowsDrawn() { return C.rowsDrawn; }
