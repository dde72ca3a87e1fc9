// Control of the headless backend for tests and smoke programs: a virtual clock
// that tests advance, scripted input that never blocks, captured console output
// and failure injection.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// Back to a fresh backend: clock 0, no input, no output, no failures,
// desktop mode 640x480x16.
void HeadlessReset();

// Virtual time. Advancing runs the 20 ms timer callback synchronously once for
// every 20 ms boundary crossed while the timer runs.
void HeadlessAdvance(u64 microseconds);
u64 HeadlessNow();
// Virtual time one vertical-blank wait adds (default one 60 Hz frame).
void HeadlessSetFramePeriod(u64 microseconds);
u32 HeadlessVerticalBlanks();

// Scripted keyboard: set-1 scan codes, extended keys with 0x80 added.
void HeadlessPressKey(u8 scan);
void HeadlessReleaseKey(u8 scan);
void HeadlessTypeKeys(const std::vector<u8> &scans);
// Scripted console characters (read without the platform keyboard); once used up
// the console reports end of input.
void HeadlessConsoleInput(const std::string &text);
// Every console write, one entry per call.
const std::vector<std::string> &HeadlessConsoleOutput();
std::string HeadlessConsoleText();
void HeadlessClearConsole();
// Echo of console writes to stdout: off unless a program turns it on (smoke
// programs do; the test fixture keeps it off). HeadlessReset leaves it alone.
void HeadlessSetEcho(bool on);

// Scripted mouse and joysticks.
void HeadlessMoveMouse(i32 dx, i32 dy, u32 buttons);
void HeadlessSetJoystick(i32 index, i32 x, i32 y, u32 buttons);
void HeadlessSetJoystickCount(i32 count);

void HeadlessSetDesktopMode(u16 width, u16 height, u16 bits);

// Window messages as the window procedure would see them.
void HeadlessPostQuit();
void HeadlessPostKeyDown(u32 virtualKey);
void HeadlessSetActive(bool active);
// What the W* routines did to the main window.
std::string HeadlessWindowTitle();
bool HeadlessCursorShown();

// Failure injection.
enum HeadlessFailure : u32 {
    HF_PLATFORM_OPEN = 1,
    HF_TIMER = 2,
    HF_KEYBOARD = 4,
    HF_MOUSE = 8,
    HF_DISPLAY_MODE = 16,
    HF_NETWORK = 32,
};
void HeadlessFail(u32 failures);

// A blocking wait (for a key, for a report's answer) with nothing scripted calls
// this after a bounded number of empty reads; the default aborts with a message
// naming the wait. A handler may script input and return to let the wait go on.
typedef void (*HeadlessStarvedHandler)(const char *what);
void HeadlessSetStarvedHandler(HeadlessStarvedHandler handler);
