// The view editor's small screen helpers: the help line ticking along the
// bottom of the race view and the flag words written out bit by bit.
#pragma once
#include "engine/core/qtypes.h"

// The four help lines, one per developer editor.
enum : u16 {
    HELP_VIEW_FLAGS,
    HELP_CAMERAS,
    HELP_COLLISION_SIDES,
    HELP_EXTRA_SECTIONS,
    VIEW_EDITOR_HELP_LINES
};

// The help line's text (an empty text for a number with no line).
const char *ViewEditorHelpLine(u16 line);
// What a ticker of the text shows at tick position p: the text from *shown
// drawn from column *x (the characters not yet in view are an indent of 5
// pixels each). False once the start has passed the end of the text.
bool ViewTickerAt(const char *text, i32 position, const char **shown, i32 *x);
// Starts a help line from its beginning (any other number stops the ticker).
void StartViewEditorTicker(u16 line);
// Draws the running ticker on the race view's bottom line in the small font
// and moves it on by the frame's ticks; 0 once it has stopped.
u16 StepViewEditorTicker();
// The low bits (1..32; other counts are held to that range) of value as '0'
// and '1', most significant first; out holds bits + 1 characters.
void FormatBits(char *out, u32 value, u16 bits);

// The name the view-flag editor gives one view flag bit ("" for a value that
// is not a single bit).
const char *ViewFlagName(u32 bit);
// What the view-flag editor shows of a view: "VIEW n" and its 32 flag bits,
// then a line per bit, most significant first, its '0' or '1' beside its
// name, cut to the capacity.
constexpr u32 VIEW_FLAGS_TEXT_BYTES = 1200;
void ViewFlagsText(u16 view, char *out, u32 capacity);
// That text drawn in the small font from (x, y) of the current port.
void DrawViewFlags(u16 view, i32 x, i32 y, u16 colour);
