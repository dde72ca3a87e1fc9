// The view editor's help ticker and bit formatter.
#include "game/presentation/view_editor.h"
#include <cstdio>
#include <cstring>
#include "engine/display2d/font.h"
#include "game/presentation/game_views.h"
#include "game/race/race_state.h"
#include "game/track/text_lines.h"

namespace {

// Developer instructions; the wording is the tools' own.
const char *const HELP_LINES[VIEW_EDITOR_HELP_LINES] = {
    "VIEW FLAGS: CHOOSE A FLAG AND TOGGLE IT FOR THE CURRENT VIEW, THEN SAVE THE GAME VIEWS",
    "CAMERAS: MOVE AND AIM THE TRACKSIDE CAMERA OF THIS SECTION, ADD OR DELETE ONE, THEN SAVE THE CAMERAS",
    "COLLISION SIDES: MOVE THE LEFT AND RIGHT BARRIERS OF THE SECTION, THEN SAVE THE ROAD FILE",
    "EXTRA SECTIONS: STEP TO A SECTION, ADD IT TO OR REMOVE IT FROM THIS SECTION'S VIEW ROW, THEN SAVE",
};

// By bit number: the flags as the view-flag editor names them.
const char *const VIEW_FLAG_NAMES[32] = {
    "TILT",
    "TILT WITH WHEELIE",
    "SPEED ZOOM",
    "LOCK Y ANGLE",
    "FULL TILT",
    "MOVE WITH VEHICLE",
    "SWING WITH TILT",
    "SWING WITH TILT * 4",
    "NEG SWING WITH TILT * 4",
    "SUSPENSION ROLL",
    "HIDE CAR",
    "SWING BEHIND",
    "SWING WITH TILT *16",
    "STILL CAMERA",
    "SELECTABLE",
    "DRIVING VIEW",
    "SHOW BONNET (CAR)",
    "DEMO VIEW",
    "MIRROR",
    "LOCK X ANGLE",
    "SHOW DIALS  (BIKE)",
    "LOOK BACK VIEW ON BIKE",
    "HELICAM",
    "TRACKCAM",
    "HIDE PANEL",
    "FULL DETAIL ALWAYS",
    "ACTION ONLY VIEW",
    "SHOW FARING",
    "SUSPENSION UP/DOWN(HALF)",
    "T.V. ZOOM",
    "REVERSE TILT",
    "LOOK BACK VIEW OFF BIKE",
};

constexpr i32 INDENT_PIXELS = 5;
// With a view 320 wide, tick 0 gives first = -64 and x = 320; tick 400 gives first = 0 and x = 0;
// by tick 500 the text is drawn from its 17th character.
constexpr i32 CHARACTERS_PER_100_TICKS = 16;

struct TickerState {
    const char *text;  // null: stopped
    i32 position;      // ticks since the start
};
// One ticker is shared by all callers, so starting a line replaces the one running.
TickerState ticker;

}  // namespace

const char *ViewEditorHelpLine(u16 line) { return line < VIEW_EDITOR_HELP_LINES ? HELP_LINES[line] : ""; }

bool ViewTickerAt(const char *text, i32 position, const char **shown, i32 *x) {
    // The line enters at the right edge: a whole view's width of indent.
    const i32 first = position * CHARACTERS_PER_100_TICKS / 100 - RaceViewWidth / INDENT_PIXELS;
    const i32 length = (i32)strlen(text);
    // When first equals the length the call still succeeds with an empty string; the ticker stops
    // one character step later.
    if (first > length) return false;
    *shown = text + (first > 0 ? first : 0);
    *x = first < 0 ? -first * INDENT_PIXELS : 0;
    return true;
}

void StartViewEditorTicker(u16 line) {
    ticker.text = line < VIEW_EDITOR_HELP_LINES ? HELP_LINES[line] : nullptr;
    ticker.position = 0;
}

// Draws before advancing, so the first call after a start shows position 0.
u16 StepViewEditorTicker() {
    if (!ticker.text) return 0;
    const char *shown = nullptr;
    i32 x = 0;
    if (!ViewTickerAt(ticker.text, ticker.position, &shown, &x)) {
        ticker.text = nullptr;
        return 0;
    }
    // Without the small font nothing is drawn, but the position still moves on and the ticker ends
    // on time.
    if (Font4x7 != 0xFFFF) DrawString(shown, x, RaceViewHeight - 10, Font4x7, 0);
    ticker.position += FrameTicks;
    return 1;
}

void FormatBits(char *out, u32 value, u16 bits) {
    if (bits < 1) bits = 1;
    if (bits > 32) bits = 32;
    // Value 5 in 4 bits gives "0101".
    for (u16 i = 0; i < bits; ++i) out[i] = (value >> (bits - 1 - i)) & 1 ? '1' : '0';
    out[bits] = 0;
}

const char *ViewFlagName(u32 bit) {
    // Clearing the lowest set bit leaves zero only for a single bit. Zero itself must be refused,
    // or the shift loop below would never end.
    if (bit == 0 || (bit & (bit - 1))) return "";
    u16 n = 0;
    while (!(bit & 1)) bit >>= 1, ++n;
    return VIEW_FLAG_NAMES[n];
}

// Builds the text by appending; once the buffer is full, further lines are dropped and the text
// stays terminated.
void ViewFlagsText(u16 view, char *out, u32 capacity) {
    if (!out || capacity == 0) return;
    const u32 flags = ViewFlags(view);
    char bits[33];
    FormatBits(bits, flags, 32);
    u32 used = 0;
    auto add = [&](int n) {
        if (n < 0) return;
        // snprintf returns the length it wanted, which may exceed the room left. Holding used at
        // capacity - 1 keeps out + used inside the buffer and the remaining size at least 1.
        used = used + (u32)n < capacity ? used + (u32)n : capacity - 1;
    };
    add(snprintf(out, capacity, "VIEW %d %s\n", (int)WrapViewNumber(view), bits));
    // The bit string starts with bit 31, so flag n is found at index 31 - n.
    for (i32 n = 31; n >= 0; --n)
        add(snprintf(out + used, capacity - used, "%c %s\n", bits[31 - n], VIEW_FLAG_NAMES[n]));
}

void DrawViewFlags(u16 view, i32 x, i32 y, u16 colour) {
    if (Font4x7 == 0xFFFF) return;
    char text[VIEW_FLAGS_TEXT_BYTES];
    ViewFlagsText(view, text, sizeof text);
    DrawTextLines(text, x, y, Font4x7, colour);
}
