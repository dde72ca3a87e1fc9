// The SDL backend's driver table, the start of SDL's subsystems and the test
// of whether a display can be reached.
#include "platform/host/host_input.h"
#include "platform/host/sdl/sdl.h"
#include "platform/host/sdl/sdl_internal.h"
#include "platform/host/sound_mixer.h"

namespace {

HostDriver Driver = {
    .name = "sdl",
    .clockMicroseconds = sdlhost::ClockMicroseconds,
    .timerStart = sdlhost::TimerStart,
    .timerStop = sdlhost::TimerStop,
    .idle = sdlhost::Idle,
    .consoleOpen = sdlhost::ConsoleOpen,
    .consoleClose = sdlhost::ConsoleClose,
    .consoleWrite = sdlhost::ConsoleWrite,
    .consoleReadChar = sdlhost::ConsoleReadChar,
    .consoleCharWaiting = sdlhost::ConsoleCharWaiting,
    .windowCreate = sdlhost::WindowCreate,
    .windowSetTitle = sdlhost::WindowSetTitle,
    .windowShow = sdlhost::WindowShow,
    .windowShowCursor = sdlhost::WindowShowCursor,
    .messageBox = sdlhost::MessageBox,
    .messagePoll = sdlhost::MessagePoll,
    .messagePost = sdlhost::MessagePost,
    .displayOpen = sdlhost::DisplayOpen,
    .displayClose = sdlhost::DisplayClose,
    .desktopMode = sdlhost::DesktopMode,
    .waitVerticalBlank = sdlhost::WaitVerticalBlank,
    .keyboardOpen = sdlhost::KeyboardOpen,
    .keyboardAcquire = sdlhost::KeyboardAcquire,
    .keyboardClose = hostinput::KeyboardClose,
    .keyboardRead = sdlhost::KeyboardRead,
    .keyboardState = sdlhost::KeyboardState,
    .mouseOpen = sdlhost::MouseOpen,
    .mouseAcquire = sdlhost::MouseAcquire,
    .mouseClose = sdlhost::MouseClose,
    .mouseRead = sdlhost::MouseRead,
    .joystickCount = sdlhost::JoystickCount,
    .joystickRead = sdlhost::JoystickRead,
    .soundOpen = sdlhost::SoundOpen,
    .soundClose = sdlhost::SoundClose,
    .networkOpen = sdlhost::NetworkOpen,
    .networkClose = sdlhost::NetworkClose,
    .displayDeviceCount = sdlhost::DisplayDeviceCount,
    .displayDeviceName = sdlhost::DisplayDeviceName,
    .displayModeCount = sdlhost::DisplayModeCount,
    .displayModeGet = sdlhost::DisplayModeGet,
    .displaySetMode = sdlhost::DisplaySetMode,
    .displayRestoreMode = sdlhost::DisplayRestoreMode,
    .primaryCreate = sdlhost::PrimaryCreate,
    .primaryRelease = sdlhost::PrimaryRelease,
    .surfaceCreate = sdlhost::SurfaceCreate,
    .surfaceRelease = sdlhost::SurfaceRelease,
    .surfaceLock = sdlhost::SurfaceLock,
    .surfaceUnlock = sdlhost::SurfaceUnlock,
    .surfaceFlip = sdlhost::SurfaceFlip,
    .surfaceBlit = sdlhost::SurfaceBlit,
    .surfaceFill = sdlhost::SurfaceFill,
    .surfaceSetPalette = sdlhost::SurfaceSetPalette,
    .surfaceIsLost = sdlhost::SurfaceIsLost,
    .surfaceRestore = sdlhost::SurfaceRestore,
    .controllerList = sdlhost::ControllerList,
    .controllerOpen = sdlhost::ControllerOpen,
    .controllerClose = sdlhost::ControllerClose,
    .controllerRead = sdlhost::ControllerRead,
    .forceCreate = sdlhost::ForceCreate,
    .forcePlay = sdlhost::ForcePlay,
    .forceFree = sdlhost::ForceFree,
    .voiceCreate = mixer::VoiceCreate,
    .voiceRelease = mixer::VoiceRelease,
    .voiceSetFrequency = mixer::VoiceSetFrequency,
    .voiceSetVolume = mixer::VoiceSetVolume,
    .voiceSetPan = mixer::VoiceSetPan,
    .voicePlay = mixer::VoicePlay,
    .voiceStop = mixer::VoiceStop,
    .voicePlaying = mixer::VoicePlaying,
    .cdCommand = sdlhost::CdCommandSent,
    .chooseFromList = sdlhost::ChooseFromList,
    .timerAdd = sdlhost::TimerAdd,
    .timerRemove = sdlhost::TimerRemove,
    .deviceList = sdlhost::DeviceList,
    .glMake = sdlhost::GLMake,
    .glMakeCurrent = sdlhost::GLMakeCurrent,
    .glProcAddress = sdlhost::GLProcAddress,
    .glRelease = sdlhost::GLRelease,
    .deviceFailures = sdlhost::DeviceFailures,
    .reportShow = sdlhost::ReportShow,
};

} // namespace

namespace sdlhost {

bool StartSubsystem(u32 flags) {
    if (SDL_WasInit(flags) == flags) return true;
    // Closing the window is the game's business: it must not end SDL by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return SDL_InitSubSystem(flags) == 0;
}

// The network transport has no host part yet; the pool lives above.
HostStatus NetworkOpen() {
    return HOST_OK;
}

void NetworkClose() {}

} // namespace sdlhost

HostDriver *SdlDriver() {
    return &Driver;
}

// SDL falls back to drivers that draw nowhere; those count as no display unless
// one was asked for by name. Video, once up, stays up for the window: some X
// servers refuse a connection made right after the last one closed, and SDL then
// falls back to a driver that draws nowhere.
bool SdlAvailable() {
    if (!sdlhost::StartVideo(HOST_WINDOW_CLASS)) return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    bool nowhere =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (nowhere && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}
