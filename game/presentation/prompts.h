// Small screen routines the race and its menus share: text over a shaded box,
// centred prompts, key waits and the yes/no question. Every wait runs in
// passes that present the window and wait a vertical blank, so it never spins
// and the headless clock moves on.
#pragma once
#include "engine/core/qtypes.h"

// Into the current sprite port: a rectangle (x - 2, y, width + 5, height)
// darkened through the game's shade table, then the text. x -1 centres the
// text on the race view, y -1 puts it 32 lines above the view's bottom.
void DrawShadedText(const char *text, i16 x, i16 y, u16 font);
// As above, the box shaded only while the panels are shaded.
void DrawPanelShadedText(const char *text, i16 x, i16 y, u16 font);

// The text in a shaded box at the middle of the window, drawn into both of its
// buffers.
void DrawCentredText(const char *text, u16 window, u16 font);
// The next key pressed (scan code & 127), the window shown meanwhile. A
// request to quit answers Esc.
u8 WaitForScreenKey(u16 window);
// As above, but 0 once 200 x 20 ms have passed without a key.
u8 WaitForScreenKeyTimed(u16 window);
// DrawCentredText, then WaitForScreenKey.
u8 ShowTextAndWaitForKey(const char *text, u16 window, u16 font);

// The language's yes key (scan codes 21, 24, 36, 31 for languages 0..3, 21
// beyond); no is always 49.
u8 YesKeyForLanguage(u32 language);
// The text at (x, y) of the window (-1 centres), then keys until the yes or
// the no key: 1 yes, 0 no. A request to quit, or a console at its end, is no.
i16 AskYesNoAt(const char *text, u16 window, u16 font, i16 x, i16 y);
i16 AskYesNo(const char *text, u16 window, u16 font);
// Asked over the race window in the message font.
i16 AskYesNo(const char *question);
