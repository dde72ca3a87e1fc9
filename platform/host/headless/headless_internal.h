// Primitives of the headless backend shared between its topic files (time,
// input, console, window) and gathered into its driver table.
#pragma once
#include "platform/host/host.h"

namespace headless {

// Time: virtual clock, 20 ms timer run synchronously, vertical blanks.
void ResetTime();
u64 ClockMicroseconds();
HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine);
void TimerStop();
void Idle();
HostStatus WaitVerticalBlank();

// Input: scripted keyboard, mouse and joysticks; activation.
void ResetInput();
void SetInputActive(bool active);
bool InputActive();
HostStatus KeyboardOpen();
HostStatus KeyboardAcquire();
void KeyboardClose();
HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count);
HostStatus KeyboardState(u8 *state256);
HostStatus MouseOpen();
HostStatus MouseAcquire();
void MouseClose();
HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons);
u32 JoystickCount();
HostStatus JoystickRead(u32 index, i32 *x, i32 *y, u32 *buttons);

// Starvation of blocking waits: an empty read counts, progress (input or
// virtual time passing) clears the count.
void ResetStarvation();
void NoteEmptyRead(const char *what);
void NoteProgress();

// Console: captured output, scripted characters.
void ResetConsole();
HostStatus ConsoleOpen();
void ConsoleClose();
void ConsoleWrite(const char *text);
i32 ConsoleReadChar();
i32 ConsoleCharWaiting();
bool EchoOn();

// Window, messages, display, sound and network creation; failure injection.
void ResetWindow();
u32 Failures();
HostStatus WindowCreate(const char *className, const char *title);
HostStatus WindowSetTitle(const char *text);
void WindowShow(i32 show);
void WindowShowCursor(i32 show);
HostStatus MessageBox(const char *text, const char *caption);
i32 MessagePoll(HostMessage *message);
void MessagePost(HostMessage message);
HostStatus DisplayOpen();
void DisplayClose();
HostStatus DesktopMode(u16 *width, u16 *height, u16 *bits);
HostStatus SoundOpen();
void SoundClose();
HostStatus NetworkOpen();
void NetworkClose();

} // namespace headless
