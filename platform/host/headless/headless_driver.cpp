// The headless backend's driver table and its reset.
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_input.h"
#include "platform/host/sound_mixer.h"

namespace {

// This table is how the engine's host calls reach the headless backend, one function pointer for
// each service. Most entries lead to headless routines, while several keyboard, mouse and voice
// entries go straight to the shared hostinput and mixer code. Where the backend needs a say, its
// own routine stands in between: keyboardOpen can fail on request and keyboardRead counts empty
// reads, whereas mouseRead goes direct and so never counts towards a starved wait. The entries are
// named in the order HostDriver declares its members, which C++ requires of such initialisers.
// HeadlessReset clears the state behind the table, not the table itself.
HostDriver Driver = {
    .name = "headless",
    .clockMicroseconds = headless::ClockMicroseconds,
    .timerStart = headless::TimerStart,
    .timerStop = headless::TimerStop,
    .idle = headless::Idle,
    .consoleOpen = headless::ConsoleOpen,
    .consoleClose = headless::ConsoleClose,
    .consoleWrite = headless::ConsoleWrite,
    .consoleReadChar = headless::ConsoleReadChar,
    .consoleCharWaiting = headless::ConsoleCharWaiting,
    .windowCreate = headless::WindowCreate,
    .windowSetTitle = headless::WindowSetTitle,
    .windowShow = headless::WindowShow,
    .windowShowCursor = headless::WindowShowCursor,
    .messageBox = headless::MessageBox,
    .messagePoll = headless::MessagePoll,
    .messagePost = headless::MessagePost,
    .displayOpen = headless::DisplayOpen,
    .displayClose = headless::DisplayClose,
    .desktopMode = headless::DisplayModeInForce,
    .waitVerticalBlank = headless::WaitVerticalBlank,
    .keyboardOpen = headless::KeyboardOpen,
    .keyboardAcquire = hostinput::KeyboardAcquire,
    .keyboardClose = hostinput::KeyboardClose,
    .keyboardRead = headless::KeyboardRead,
    .keyboardState = hostinput::KeyboardState,
    .mouseOpen = headless::MouseOpen,
    .mouseAcquire = hostinput::MouseAcquire,
    .mouseClose = hostinput::MouseClose,
    .mouseRead = hostinput::MouseRead,
    .joystickCount = headless::JoystickCount,
    .joystickRead = headless::JoystickRead,
    .soundOpen = headless::SoundOpen,
    .soundClose = headless::SoundClose,
    .networkOpen = headless::NetworkOpen,
    .networkClose = headless::NetworkClose,
    .displayDeviceCount = headless::DisplayDeviceCount,
    .displayDeviceName = headless::DisplayDeviceName,
    .displayModeCount = headless::DisplayModeCount,
    .displayModeGet = headless::DisplayModeGet,
    .displaySetMode = headless::DisplaySetMode,
    .displayRestoreMode = headless::DisplayRestoreMode,
    .primaryCreate = headless::PrimaryCreate,
    .primaryRelease = headless::PrimaryRelease,
    .surfaceCreate = headless::SurfaceCreate,
    .surfaceRelease = headless::SurfaceRelease,
    .surfaceLock = headless::SurfaceLock,
    .surfaceUnlock = headless::SurfaceUnlock,
    .surfaceFlip = headless::SurfaceFlip,
    .surfaceBlit = headless::SurfaceBlit,
    .surfaceFill = headless::SurfaceFill,
    .surfaceSetPalette = headless::SurfaceSetPalette,
    .surfaceIsLost = headless::SurfaceIsLost,
    .surfaceRestore = headless::SurfaceRestore,
    .controllerList = headless::ControllerList,
    .controllerOpen = headless::ControllerOpen,
    .controllerClose = headless::ControllerClose,
    .controllerRead = headless::ControllerRead,
    .forceCreate = headless::ForceCreate,
    .forcePlay = headless::ForcePlay,
    .forceFree = headless::ForceFree,
    .voiceCreate = mixer::VoiceCreate,
    .voiceRelease = mixer::VoiceRelease,
    .voiceSetFrequency = headless::VoiceSetFrequency,
    .voiceSetVolume = headless::VoiceSetVolume,
    .voiceSetPan = headless::VoiceSetPan,
    .voicePlay = headless::VoicePlay,
    .voiceStop = headless::VoiceStop,
    .voicePlaying = mixer::VoicePlaying,
    .cdCommand = headless::CdCommandRecorded,
    .chooseFromList = headless::ChooseFromList,
    .timerAdd = headless::TimerAdd,
    .timerRemove = headless::TimerRemove,
    .deviceList = headless::DeviceList,
    .glMake = headless::GLMake,
    .glMakeCurrent = headless::GLMakeCurrent,
    .glProcAddress = headless::GLProcAddress,
    .glRelease = headless::GLRelease,
    .deviceFailures = headless::DeviceFailures,
    .reportShow = headless::ReportShow,
};

} // namespace

// Hands out the one static table, not a copy: the caller must not free it, and a change made
// through the pointer is seen by every user and survives HeadlessReset.
HostDriver *HeadlessDriver() {
    return &Driver;
}

// Each module clears its own state, so a new module with state needs its reset added here, or one
// test's leftovers reach the next.
void HeadlessReset() {
    headless::ResetTime();
    // Also puts back the default starved handler, so a test with its own must set it after the
    // reset.
    headless::ResetInput();
    headless::ResetScript();
    headless::ResetConsole();
    headless::ResetWindow();
    // Surfaces still alive are destroyed here, so handles from before the reset must not be used
    // again. Frame pacing goes back to off along with the clock's return to 0.
    headless::ResetDisplay();
    headless::ResetJoysticks();
    headless::ResetSound();
    headless::ResetDialogs();
    // Drops the fake list and the injected failures but keeps a GL context already made, so the
    // next GLMake returns at once.
    headless::ResetDevices();
}
