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
// A report waiting for the user's key, shown over the picture in the main
// window so that a player never faces a frozen screen; null takes it away.
void WShowReport(const char *text);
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
// True while the game clock is held by WPauseGameTime.
bool WGameTimePaused();
void Wait(u32 milliseconds);
u32 WTimerTickCount();
// Further periodic timers (period in milliseconds) running the same hook.
i32 WAddTimer(u32 *identifier, u32 periodMilliseconds);
void WRemoveTimer(u32 *identifier);

// Network transport, sessions and the engine's pipes. A name fills its buffer
// with its terminating zero at most. At this level a player is an index into
// the session's player table (0 the host).
constexpr u32 MAXSESSIONNAMELENGTH = 64;
constexpr u32 MAXPLAYERNAMELENGTH = 18;
i32 WOpenNetwork();
i32 WCloseNetwork();
i32 WInitConnection(i32 kind);
i32 WFreeServiceProviderAddress();
i32 WSendPacket(i32 player, const char *tag, const void *data, i32 length);
i32 WSendPacketToAll(i32 ignored, const char *tag, const void *data, i32 length);
i32 WSendPacketTo(u32 id, const char *tag, const void *data, i32 length);
i32 WSendTextMessage(i32 player, const char *text);
i32 WReceivePacket(i32 player, const char *tag, void *buffer, i32 length, u32 timeout);
i32 WPollNetwork(u32 wait);
// Drains whatever waits into the pool and the player table, without waiting.
void WDrainNetwork();
// A receive thread's routine (nothing starts one: receiving is polled on the
// main thread). It waits for the transport without a time limit, drains after
// each wake, and ends, answering 0, once the wait fails (the connection or the
// network closed).
u32 WReceiveThread(void *unused);
void WFlushPackets();
void WDropPacketsUpTo(i32 sequence);
struct NetPacket;
void WStorePacket(const NetPacket *packet);
i32 WPipeIsDead(i32 player);
i32 WRemovePlayer(i32 ignored, u32 id);
u32 WGetNetworkStatus(u32 *sessionFlags);
u32 WSetNetworkStatus(u32 bits);
u32 WClearNetworkStatus(u32 bits);

i32 WSetSessionName(const char *name);
i32 WSetPlayerName(const char *name);
// The names in force.
const char *NetSessionName();
const char *NetPlayerName();
i32 HostSession(const char *session, const char *player, u32 searchTime, u32 flags);
i32 WHostGamePoll(u32 time);
i32 WHostGameBegin(u16 *pipes);
i32 WSendPlayerList();
i32 WAnswerEnquiry();
i32 WHostGameClose();
i32 WCloseSession();
i32 WJoinGameOpen(const char *session, const char *player, u32 time);
i32 WJoinGamePoll(u32 time);
i32 WMakePipeList(u16 *pipes);
i32 WJoinGameClose();
i32 WEnquireSession(const char *session, const char *player, u32 time);
i32 WEnquireGamePoll(u32 time);
i32 WEnquireGameClose();
i32 WEnumSessions();
i32 WListSessions();
// A listed session's name, or null beyond the list; a player's name, or null
// beyond the last index.
const char *WGetSessionName(i32 index);
const char *WGetPlayerName(i32 index);
i32 WGetLastPlayerIndex();
i32 WLocalPlayer();
void WPrintPipes(const u16 *pipes);
// Role 1 joins the first session listed and waits for its start, role 2
// hosts until the P key or the expected number; time in ms for the whole
// connect, 0 for no limit (what the engine passes).
i32 WConnect(i32 kind, u32 expected, u16 *pipes, i32 role, u32 time = 0);
// The player a pipe of the last list leads to (65535 for none).
u16 NetLinkPlayer(u32 pipe);
u32 NetLinkCount();

// Renderer device side used by CloseSystem.
void WFreeTextureStaging();

// Puts every platform variable back to its state at program start (tests).
void PlatformResetState();
