// The host interface: one table of primitive operating-system operations under the
// W* routines, filled by each backend (headless now; a windowed one later).
//
// The W* routines hold every decision (what to print, what to retry, what a
// result means); a backend only performs the primitive and reports a status. New
// services (surfaces, sound voices, CD, dialogs, the network transport) are added
// as further members at the end of the table.
#pragma once
#include "engine/core/qtypes.h"

enum HostStatus : i32 {
    HOST_OK = 0,
    HOST_STILL_DRAWING,
    HOST_SURFACE_LOST,
    HOST_NOT_ACQUIRED,
    HOST_BUFFER_TOO_SMALL,
    HOST_UNAVAILABLE,
    HOST_FAILED,
};

// Messages of the main window as the message pump takes them.
enum HostMessageKind : u32 {
    HM_NONE = 0,
    HM_QUIT,     // the pump is asked to stop
    HM_ACTIVATE, // value: non-zero when the program became the active application
    HM_KEYDOWN,  // value: virtual-key code (upper-case letters are their ASCII codes)
    HM_DESTROY,  // the user closed the window
};

struct HostMessage {
    u32 kind;
    u32 value;
};

// One buffered keyboard event: set-1 scan code (extended keys + 0x80).
struct HostKeyEvent {
    u8 scan;
    u8 pressed;
};

typedef void (*HostTimerRoutine)();

struct HostDriver {
    const char *name;

    // Clock and periodic timer. The timer routine may run on another thread.
    u64 (*clockMicroseconds)();
    HostStatus (*timerStart)(u32 periodMicroseconds, HostTimerRoutine routine);
    void (*timerStop)();
    // One step of a busy wait; lets time pass on a host whose clock is virtual.
    void (*idle)();

    // Debug console.
    HostStatus (*consoleOpen)();
    void (*consoleClose)();
    void (*consoleWrite)(const char *text);
    i32 (*consoleReadChar)(); // -1 at the end of input
    i32 (*consoleCharWaiting)();

    // Main window and its messages.
    HostStatus (*windowCreate)(const char *className, const char *title);
    HostStatus (*windowSetTitle)(const char *text);
    void (*windowShow)(i32 show);
    void (*windowShowCursor)(i32 show);
    HostStatus (*messageBox)(const char *text, const char *caption);
    i32 (*messagePoll)(HostMessage *message); // 1 when one was taken
    void (*messagePost)(HostMessage message);

    // Display device.
    HostStatus (*displayOpen)();
    void (*displayClose)();
    HostStatus (*desktopMode)(u16 *width, u16 *height, u16 *bits);
    HostStatus (*waitVerticalBlank)();

    // Input devices. Keyboard and mouse work only while acquired.
    HostStatus (*keyboardOpen)();
    HostStatus (*keyboardAcquire)();
    void (*keyboardClose)();
    HostStatus (*keyboardRead)(HostKeyEvent *events, u32 capacity, u32 *count);
    HostStatus (*keyboardState)(u8 *state256);
    HostStatus (*mouseOpen)();
    HostStatus (*mouseAcquire)();
    void (*mouseClose)();
    HostStatus (*mouseRead)(i32 *dx, i32 *dy, u32 *buttons);
    u32 (*joystickCount)();
    // buttons: bit 0..3 for buttons 1..4
    HostStatus (*joystickRead)(u32 index, i32 *x, i32 *y, u32 *buttons);

    // Sound device (availability only so far).
    HostStatus (*soundOpen)();
    void (*soundClose)();

    // Network transport (creation only so far).
    HostStatus (*networkOpen)();
    void (*networkClose)();
};

// The backend chosen by the environment variable QEN_HOST ("headless", the
// default; "sdl" is not built yet and falls back to headless with a note).
HostDriver *CurrentHost();
// Chooses again from the environment at the next CurrentHost() call.
void HostForgetSelection();

// The headless backend's table.
HostDriver *HeadlessDriver();
