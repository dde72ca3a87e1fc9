// Puts every platform module, and the choice of host, back to program start.
#include "platform/device3d.h"
#include "platform/display_internal.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/platform_internal.h"

void PlatformResetState() {
    ResetProgramEntry();
    ResetWindowMessages();
    ResetSystemOpen();
    ResetTimerClock();
    ResetInputDevices();
    ResetNetworkPool();
    ResetNetSessions();
    ResetDisplayScreen();
    ResetJoystickDevices();
    ResetSoundBuffers();
    ResetCdAudio();
    ResetDeviceDialogs();
    ResetDevice3D();
    HostForgetSelection();
}
