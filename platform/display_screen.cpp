// Display devices and modes listed at open, setting a full-screen mode or the
// windowed primary surface, and going back to the start mode.
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/screen_mode.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

constexpr u32 MAXDISPLAYDEVICES = 4;

struct DisplayDevice {
    u32 guidPointer; // 0 for the default driver
    char name[128];
    char description[128];
    u8 guid[16];
};

struct ScreenState {
    DisplayDevice devices[MAXDISPLAYDEVICES];
    u32 deviceCount;
    u32 modeCount;
    bool primary; // the windowed primary surface exists
};
ScreenState S;

// Windowed: the primary of the previous mode goes, with what its release answers.
void ReleasePrimary(const char *who) {
    if (!S.primary) return;
    u32 left = CurrentHost()->primaryRelease();
    Printf("%s (2): %d\n", who, left);
    Printf("%s (1): %d\n", who, left);
    S.primary = false;
}

} // namespace

i32 WEnumDisplayDevicesCallback(const char *description, const char *name, u32 index) {
    Error(2, 0, "Device : %s (%s) : %d : %p\n", description, name, index, (void *)nullptr);
    if (S.deviceCount >= MAXDISPLAYDEVICES) return 1;
    DisplayDevice &d = S.devices[S.deviceCount++];
    d = DisplayDevice{};
    snprintf(d.name, sizeof d.name, "%s", name);
    snprintf(d.description, sizeof d.description, "%s", description);
    return 1;
}

i32 WEnumDisplayModesCallback(const HostDisplayMode *mode) {
    if (AddScreenMode(mode->width, mode->height, mode->bits, SMF_LISTED, mode->redMask,
                      mode->greenMask, mode->blueMask) == 0)
        ++S.modeCount;
    return 1;
}

void WListDisplayDevices() {
    S.deviceCount = 0;
    HostDriver *host = CurrentHost();
    for (u32 i = 0; i < host->displayDeviceCount(); ++i) {
        char name[128], description[128];
        if (host->displayDeviceName(i, name, sizeof name, description, sizeof description) ==
            HOST_OK)
            WEnumDisplayDevicesCallback(description, name, i);
    }
}

void WListDisplayModes() {
    S.modeCount = 0;
    HostDriver *host = CurrentHost();
    ClearScreenModeTable();
    for (u32 i = 0; i < host->displayModeCount(); ++i) {
        HostDisplayMode mode;
        if (host->displayModeGet(i, &mode) == HOST_OK) WEnumDisplayModesCallback(&mode);
    }
}

// No 3D device is chosen yet, so no depth is marked as accelerated.
void WMarkAcceleratedModes() {
    // A bit per depth 8, 16, 24, 32 the device renders at.
    const u32 renderDepths = Chosen3DDevice >= 0 ? Devices3D[Chosen3DDevice].Desc.RenderDepths : 0;
    for (u32 i = 0; i < ScreenModeCount(); ++i) {
        ScreenMode &m = ScreenModes[i];
        u32 bit = m.Bits == 8 ? 1 : m.Bits == 16 ? 2 : m.Bits == 24 ? 4 : m.Bits == 32 ? 8 : 0;
        if (bit & renderDepths) m.Flags |= SMF_ACCELERATED;
    }
}

u32 WListScreenModes() {
    for (u32 i = 0; i < ScreenModeCount(); ++i) {
        const ScreenMode &m = ScreenModes[i];
        if (m.Flags & SMF_ACCELERATED)
            Printf("%dx%dx%d\tAccelerated.\n", m.Width, m.Height, m.Bits);
        else
            Printf("%dx%dx%d\tUnaccelerated.\n", m.Width, m.Height, m.Bits);
    }
    return ScreenModeCount();
}

// A restore (set 0) sets the saved mode the same way a new mode is set.
i32 WOpenScreen(u16 width, u16 height, u16 bits, u16) {
    HostDriver *host = CurrentHost();
    if (SystemFlags & SF_WINDOWED) {
        ReleasePrimary("WOpenScreen");
        if (host->primaryCreate(width, height) != HOST_OK) return -1;
        S.primary = true;
        return 0;
    }
    bool set = host->displaySetMode(width, height, bits) == HOST_OK;
    WReacquireMouse();
    WReacquireKeyboard();
    return set ? 0 : -1;
}

// Full screen, the display goes back to the mode the program started in.
i32 WRestoreScreen() {
    if (SystemFlags & SF_WINDOWED) {
        ReleasePrimary("WRestoreScreen");
        return 0;
    }
    Printf("Used to restore..\n");
    CurrentHost()->displayRestoreMode();
    return 0;
}

void ResetDisplayScreen() {
    S = ScreenState();
}

// Shutting the platform down gives the display back as it was found.
void CloseDisplayScreen() {
    if (S.primary) CurrentHost()->primaryRelease();
    S.primary = false;
    CurrentHost()->displayRestoreMode();
}
