// The race's on-screen messages: one slot per car, a line of up to 16 text
// parts at the bottom of the view, taken by priority, and the routines that
// post each kind of message.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MESSAGE_SLOTS = 24;
constexpr u16 MESSAGE_PARTS = 16;
constexpr u16 MESSAGE_PART_BYTES = 64;
constexpr i32 MESSAGE_TICKS = 500;

struct MessageSlot {
    i16 Priority;
    u16 Pad;
    i32 TimeLeft;  // ticks still shown, 0 = empty
    u16 X, Y, Width, Height;  // the slot's line in the race port
    u16 PartCount;
    i16 XRequests[MESSAGE_PARTS];  // -1 centred in its row
    i16 YRequests[MESSAGE_PARTS];  // -1 middle, -2 bottom, -3 top, else as given
    // Where each part lies within the line: a font taller than the line puts
    // it above the line's top, so these are signed and clipped when drawn.
    i16 XPositions[MESSAGE_PARTS];
    i16 YPositions[MESSAGE_PARTS];
    u16 Fonts[MESSAGE_PARTS];
    union {
        char Text[MESSAGE_PART_BYTES];  // the first part's text
        char Texts[MESSAGE_PARTS][MESSAGE_PART_BYTES];
    };
};
extern MessageSlot MessageSlots[MESSAGE_SLOTS];

// The font of messages and panels, 0xFFFF until the HUD opens its fonts; the
// line height follows from it (the HUD layout sets it).
extern u16 HudFont;
extern u16 MessageLineHeight;

// The line is laid along the bottom of camera 1's view.
void StartMessage(u16 slot, i32 time);
// 1 added, 0 refused (reported). The stored copy is upper-cased, the caller's
// text is left alone.
i16 AddMessagePart(u16 slot, i16 x, i16 y, const char *text, u16 font);
// As above, but the text is stored as given (a part holding badge glyphs).
i16 AddMessagePartAsIs(u16 slot, i16 x, i16 y, const char *text, u16 font);
// 0 claimed, 1 refused (a showing message of higher priority, or no such car).
i16 ClaimMessage(u16 slot, i16 priority);
void ShowMessage(u16 car, const char *text);
// Unconditional, then the slot takes the priority.
void ShowMessage(u16 car, const char *text, i16 priority);
void ShowPriorityMessage(u16 car, const char *text, i16 priority);
void ShowMessageToAll(const char *text, i16 priority);
void SetMessagePriority(u16 car, i16 priority);
void ClearMessageTimers();
bool MessageIsShowing(u16 car);
// Draws the slot's parts; top 0xFFFF draws them where the line lies, else the
// line is moved to that top.
void DrawMessageSlot(u16 slot, u16 top);

// The posting routines, one per kind of message.
void ShowCarAheadName(u16 slot, u16 car);
void ShowCarBehindName(u16 slot, u16 car);
void ShowCarNameMessage(u16 car);
void ShowLapTimeMessage(u16 car);
void ShowTrackBestLapMessage(u16 car);
void ShowOtherCarOutMessage(u16 car);
void ShowCarFinishedMessage(u16 car);
void ShowTimedLapMessage(u16 car);
void ShowSessionOverMessage(u16 car);
void ShowWinnerMessage(u16 car);
void ShowCarOutMessage(u16 car);
void ShowPenaltyMessage(u16 car);
void ShowRetiredMessage(u16 car);
void ShowFuelWarning(u16 car);
void ShowDemoRestartMessage(u16 car);
void ShowDemoEndingMessage(u16 car);
// The call in the car's slot and, while it races, its team mate's.
void ShowPitCallMessage(u16 car);
// The car goes in: its racing team mate is shown the call (text and
// priority of the pit call); the car's own slot is left as it is.
void ShowTeamMatePitMessage(u16 car);
void ShowPitTyresMessage(u16 car);
// Posted by the HUD with the countdown it shows; the priority becomes 0.
void ShowQualifyingClockMessage(u16 car, i32 clock);
void ShowScreenSavedMessage(u16 car);

void StartPenaltyCountdown(u16 car);
void CyclePitTyres(u16 car);

// The name shown for a car: its player's name, else its driver's; empty
// outside both tables.
const char *PlayerDisplayName(u16 car);
