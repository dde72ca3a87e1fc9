// Puts every platform module, and the choice of host, back to program start.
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
    HostForgetSelection();
}
