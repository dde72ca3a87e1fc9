// What the SDL backend's topic files share: the window and renderer, the event
// pump that feeds every input read, and each file's primitives for the table.
#pragma once
#include <SDL.h>
#include "platform/host/host.h"

namespace sdlhost {

// SDL subsystems are started once, when first needed.
bool StartSubsystem(u32 flags);
// Video and events, with the main window's class name in place for the desktop.
bool StartVideo(const char *className);

// Time: steady clock, the 20 ms timer thread, waits.
u64 ClockMicroseconds();
HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine);
void TimerStop();
HostStatus TimerAdd(u32 periodMicroseconds, HostTimerRoutine routine, u32 *id);
void TimerRemove(u32 id);
void Idle();
HostStatus WaitVerticalBlank();

// Console on the standard streams.
HostStatus ConsoleOpen();
void ConsoleClose();
void ConsoleWrite(const char *text);
i32 ConsoleReadChar();
i32 ConsoleCharWaiting();

// The main window, its message queue and dialogs.
SDL_Window *MainWindow();
HostStatus WindowCreate(const char *className, const char *title);
HostStatus WindowSetTitle(const char *text);
void WindowShow(i32 show);
void WindowShowCursor(i32 show);
HostStatus MessageBox(const char *text, const char *caption);
i32 MessagePoll(HostMessage *message);
void MessagePost(HostMessage message);
HostStatus ChooseFromList(const HostChoice *choice, i32 *selected);

// Events: every input read drains SDL's queue first.
void Pump();
bool HasFocus();
// set-1 scan code (extended keys + 0x80) of an SDL scancode; 0 when none.
u8 ScanCodeOf(SDL_Scancode code);
// The window procedure's virtual-key code of a key: upper-case letters and
// digits are their characters; a key without a code of its own answers 0xFF.
u32 VirtualKeyOf(SDL_Keycode key);

// Keyboard and mouse.
HostStatus KeyboardOpen();
HostStatus KeyboardAcquire();
HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count);
HostStatus KeyboardState(u8 *state256);
HostStatus MouseOpen();
HostStatus MouseAcquire();
void MouseClose();
HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons);
// The desktop's pointer hidden and held by the window (relative mode), or free.
void HoldPointer(bool hold);
void OnKeyboardEvent(const SDL_KeyboardEvent &key);
void OnMouseMotion(const SDL_MouseMotionEvent &motion);
void OnMouseButton(const SDL_MouseButtonEvent &button);
void OnFocus(bool gained);

// Joysticks and force feedback.
u32 JoystickCount();
HostStatus JoystickRead(u32 index, i32 *x, i32 *y, u32 *buttons);
u32 ControllerList(HostController *list, u32 capacity);
HostStatus ControllerOpen(u32 index);
void ControllerClose(u32 index);
HostStatus ControllerRead(u32 index, HostControllerState *state);
HostStatus ForceCreate(u32 index, u32 gain);
HostStatus ForcePlay(u32 index, i32 dirX, i32 dirY, u32 magnitude, u32 duration);
void ForceFree(u32 index);
void OnJoystickRemoved(SDL_JoystickID id);

// Sound device and CD audio.
HostStatus SoundOpen();
void SoundClose();
u32 CdCommandSent(const char *command, char *answer, u32 answerSize);

// Display: the renderer, the virtual mode list, surfaces and presenting.
HostStatus DisplayOpen(i32 device);
// The SDL display the display device opened stands for.
int DisplayIndex();
void DisplayClose();
HostStatus DesktopMode(u16 *width, u16 *height, u16 *bits);
u32 DisplayDeviceCount();
HostStatus DisplayDeviceName(u32 index, char *name, u32 nameSize, char *description,
                             u32 descriptionSize);
u32 DisplayModeCount();
HostStatus DisplayModeGet(u32 index, HostDisplayMode *mode);
HostStatus DisplaySetMode(u16 width, u16 height, u16 bits);
HostStatus DisplayRestoreMode();
HostStatus PrimaryCreate(u16 clientWidth, u16 clientHeight);
u32 PrimaryRelease();
HostStatus SurfaceCreate(const HostSurfaceDesc *desc, HostSurface **surface);
u32 SurfaceRelease(HostSurface *surface);
HostStatus SurfaceLock(HostSurface *surface, u32 buffer, u8 **pixels, u32 *pitch);
HostStatus SurfaceUnlock(HostSurface *surface, u32 buffer);
HostStatus SurfaceFlip(HostSurface *surface);
HostStatus SurfaceBlit(HostSurface *surface, u16 width, u16 height);
HostStatus SurfaceFill(HostSurface *surface, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                       u32 colour);
HostStatus SurfaceSetPalette(HostSurface *surface, const u8 *rgb768);
HostStatus SurfaceIsLost(HostSurface *surface);
HostStatus SurfaceRestore(HostSurface *surface);
// Shows the last frame again (after the window was exposed or resized).
void PresentAgain();
// A report over the picture until taken away (null or empty text).
void ReportShow(const char *text);

// Network transport creation (no transport yet).
HostStatus NetworkOpen();
void NetworkClose();

// 3D devices and the GL context.
u32 DeviceList(Device3D *list, Device3DDesc *software, u32 capacity);
HostStatus GLMake();
HostStatus GLMakeCurrent();
void *GLProcAddress(const char *name);
void GLRelease();
u32 DeviceFailures();

} // namespace sdlhost
