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
HostStatus TimerAdd(u32 periodMicroseconds, HostTimerRoutine routine, u32 *id);
void TimerRemove(u32 id);
void Idle();
HostStatus WaitVerticalBlank();

// Input: scripted keyboard, mouse and joysticks over the shared devices
// (host_input.h), which hold acquisition and the focus.
void ResetInput();
HostStatus KeyboardOpen();
HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count);
HostStatus MouseOpen();
u32 JoystickCount();
HostStatus JoystickRead(u32 index, i32 *x, i32 *y, u32 *buttons);

// Starvation of blocking waits: an empty read counts, progress (input or
// virtual time passing) clears the count.
void ResetStarvation();
void NoteEmptyRead(const char *what);
void NoteProgress();

// Timed input script: the moment (microseconds) of the next event waiting, or
// all ones; applying those whose moment is at or before now.
void ResetScript();
u64 NextScriptEvent();
void ApplyScriptEvents(u64 now);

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
void ReportShow(const char *text);
HostStatus MessageBox(const char *text, const char *caption);
i32 MessagePoll(HostMessage *message);
void MessagePost(HostMessage message);
HostStatus DisplayOpen(i32 device);
void DisplayClose();
HostStatus DesktopMode(u16 *width, u16 *height, u16 *bits);
HostStatus SoundOpen();
void SoundClose();
HostStatus NetworkOpen();
void NetworkClose();

// Display devices, modes and surfaces.
void ResetDisplay();
u32 DisplayDeviceCount();
HostStatus DisplayDeviceName(u32 index, char *name, u32 nameSize, char *description,
                             u32 descriptionSize);
u32 DisplayModeCount();
HostStatus DisplayModeGet(u32 index, HostDisplayMode *mode);
HostStatus DisplaySetMode(u16 width, u16 height, u16 bits);
HostStatus DisplayRestoreMode();
HostStatus DisplayModeInForce(u16 *width, u16 *height, u16 *bits);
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

// Joysticks: the multimedia pair and the game controllers with force feedback.
void ResetJoysticks();
u32 ControllerList(HostController *list, u32 capacity);
HostStatus ControllerOpen(u32 index);
void ControllerClose(u32 index);
HostStatus ControllerRead(u32 index, HostControllerState *state);
HostStatus ForceCreate(u32 index, u32 gain);
HostStatus ForcePlay(u32 index, i32 dirX, i32 dirY, u32 magnitude, u32 duration);
void ForceFree(u32 index);

// Sound device over the shared mixer, and CD commands recorded.
void ResetSound();
u32 CdCommandRecorded(const char *command, char *answer, u32 answerSize);
// The mixer's voice setters, each call kept in the voice log first.
void VoiceSetFrequency(u32 slot, u32 frequency);
void VoiceSetVolume(u32 slot, i32 volume);
void VoiceSetPan(u32 slot, i32 pan);
void VoicePlay(u32 slot, i32 restart, i32 looping);
void VoiceStop(u32 slot);

// Dialogs answered from a script.
void ResetDialogs();
HostStatus ChooseFromList(const HostChoice *choice, i32 *selected);

// 3D devices and the GL context.
void ResetDevices();
u32 DeviceList(Device3D *list, Device3DDesc *software, u32 capacity);
HostStatus GLMake();
HostStatus GLMakeCurrent();
void *GLProcAddress(const char *name);
void GLRelease();
u32 DeviceFailures();

} // namespace headless
