// The platform routines the engine and the game call (program entry, console,
// display mode, input, timer and game clock, network pool and names).
#pragma once
#include "engine/core/qtypes.h"

// Program entry, window and message pump.
i32 WinMain(const char *commandLine);
i32 SplitArgument(const char *text);
i32 WOpenSystem();
i32 WCloseSystem();
void WShutdown();
i32 WProcessMessages();
u32 WIsAppActive();
// Non-zero once the pump has taken a quit (the window was closed or the exit
// sequence typed); the pump answers 0 for it only once.
u32 WQuitRequested();
i32 WConsolePrint(const char *text);
// The console's own character input, used while the platform keyboard is closed:
// the next character (-1 at the end of input) and whether one is waiting.
i32 WConsoleReadChar();
i32 WConsoleCharWaiting();
u32 WGetCurrentDirectory(char *buffer);
i32 WMessageBox(const char *text, const char *caption);
i32 WSetWindowTitle(const char *text);
// Shows the main window; non-zero on success.
i32 WShowWindow();
// The window-style step of the platform's open: full screen shows the window
// with the configured title, windowed only sets the title. Non-zero on success.
i32 WSetWindowStyle();
extern u32 ArgumentCount;
extern char *ArgumentVector[16];
extern u8 FilterTable[8];

// The game's entry, called by WinMain.
extern i32 (*GameMainRoutine)(u32 argc, char **argv);

// Display mode and frame timing.
i32 WGetDisplayMode(u16 *width, u16 *height, u16 *bits);
i32 WWaitVerticalBlank();

// Input devices.
i32 WOpenKeyboard();
i32 WOpenMouse();
i32 WOpenJoysticks();
i32 WCloseJoysticks();
i32 WReadKeyBuffer(u8 *ring, u16 *ignored, u16 *index);
i32 WGetKeyState(u8 *state);
u32 WReadMouse(i32 *x, i32 *y);
u32 WReadJoystick(i32 *x, i32 *y);
u32 WReadJoystick2(i32 *x, i32 *y);
i32 WReacquireKeyboard();
i32 WReacquireMouse();

// Timer and game clock.
i32 SetTimerCallbackFunction(void (*routine)());
i32 WOpenTimer();
i32 WCloseTimer();
i64 WGetGameTime();
u32 WResetGameTime();
void WPauseGameTime();
void WResumeGameTime();
void Wait(u32 milliseconds);
u32 WTimerTickCount();
// Further periodic timers (period in milliseconds) running the same hook.
i32 WAddTimer(u32 *identifier, u32 periodMilliseconds);
void WRemoveTimer(u32 *identifier);

// Network transport: the pool and the names (sessions come later). A name fills
// its buffer with its terminating zero at most.
constexpr u32 MAXSESSIONNAMELENGTH = 64;
constexpr u32 MAXPLAYERNAMELENGTH = 18;
i32 WOpenNetwork();
i32 WCloseNetwork();
i32 WSetSessionName(const char *name);
i32 WSetPlayerName(const char *name);
const char *WGetSessionName();
const char *WGetPlayerName();

// Renderer device side used by CloseSystem.
void WFreeTextureStaging();

// Puts every platform variable back to its state at program start (tests).
void PlatformResetState();
