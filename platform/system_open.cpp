// The platform half of the engine's system open and close: debug console, window
// style, display device, sound, the filter table; and the console routines.
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/host/host_fs.h"
#include "platform/platform_internal.h"

// Brings the platform up in a fixed order (console, window, display device, then sound) and takes
// it down again. S holds a flag each for console, display and sound, set once that part is open,
// so shutdown closes them only when needed and can follow an open that stopped halfway.
// SystemFlags steers the open through its console and windowed bits, and its sound bit carries the
// outcome back.
u8 FilterTable[8];

namespace {

struct SystemState {
    u32 consoleOpen;
    u32 displayOpen;
    u32 soundOpen;
};
SystemState S;

i32 WOpenDirectX() {
    if (CurrentHost()->consoleOpen() == HOST_OK) S.consoleOpen = 1;
    // With the console bit off the console is closed again at once, and the cleared flag makes
    // WConsolePrint drop its text.
    if (S.consoleOpen && !(SystemFlags & SF_CONSOLE)) {
        CurrentHost()->consoleClose();
        S.consoleOpen = 0;
    }

    WSetWindowStyle();

    WListDisplayDevices();
    // A cancelled choice ends the open before displayOpen is set; a console opened above stays
    // open until WShutdown.
    if (!ChooseDisplayDeviceAtOpen()) return 0;
    if (CurrentHost()->displayOpen(OpenedDisplayDevice()) != HOST_OK) {
        Printf("Failed 5\n");
        return 0;
    }
    S.displayOpen = 1;
    WListDisplayModes();
    WEnum3DDevices();
    Error(ERR_MINOR, 0, "EnumDevices returned : %d\n", 0);
    ListInputDevices();
    return 1;
}

} // namespace

i32 WSetWindowStyle() {
    EnsureMainWindow();
    i32 titled = CurrentHost()->windowSetTitle(WindowTitle) == HOST_OK ? 1 : 0;
    if (SystemFlags & SF_WINDOWED) return titled;
    return WShowWindow();
}

void ResetSystemOpen() {
    S = SystemState();
    for (u8 &entry : FilterTable) entry = 0;
}

i32 WOpenSystem() {
    if (!WOpenDirectX()) return 0;
    CurrentHost()->windowShowCursor(0);
    // A missing sound device does not fail the open: the sound bit is cleared and the result is
    // still 1.
    if (OpenSoundDevice() == 0) {
        S.soundOpen = 1;
        Printf("WOpenSound ok...\n");
        SystemFlags |= SF_SOUND;
    } else {
        Printf("WOpenSound not ok...\n");
        SystemFlags &= ~SF_SOUND;
        Printf("Sound failed to open.  In use?\n");
    }
    // WSetWindowStyle shows the window only in full screen, so a windowed start shows it here.
    if (SystemFlags & SF_WINDOWED) CurrentHost()->windowShow(1);
    for (u32 i = 0; i < 8; ++i) FilterTable[i] = (u8)Filter[i];
    return 1;
}

// Safe at any moment and more than once: a fatal report closes the platform
// whatever state it is in.
i32 WCloseSystem() {
    CurrentHost()->windowShowCursor(1);
    WShutdown();
    return 0;
}

void WShutdown() {
    Printf("Shutting down...\n");
    if (S.soundOpen) {
        CloseSoundDevice();
        S.soundOpen = 0;
        SystemFlags &= ~SF_SOUND;
    }
    CloseInputDevices();
    if (S.displayOpen) {
        CloseDisplayScreen();
        CurrentHost()->displayClose();
        S.displayOpen = 0;
    }
    // The console goes last, so WConsolePrint still works while the other parts close.
    if (S.consoleOpen) {
        Printf("Closing console..\n");
        CurrentHost()->consoleClose();
        S.consoleOpen = 0;
    }
}

i32 WConsolePrint(const char *text) {
    if (S.consoleOpen && text) CurrentHost()->consoleWrite(text);
    return 0;
}

i32 WConsoleReadChar() {
    return CurrentHost()->consoleReadChar();
}

i32 WConsoleCharWaiting() {
    return CurrentHost()->consoleCharWaiting();
}

u32 WGetCurrentDirectory(char *buffer) {
    // The caller's buffer needs room for 256 bytes.
    return HostGetCurrentDirectory(buffer, 256);
}
