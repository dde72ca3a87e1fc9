// The desktop display mode and the vertical-blank wait other layers use as a
// one-frame delay.
#include "platform/platform.h"
#include "platform/host/host.h"

i32 WGetDisplayMode(u16 *width, u16 *height, u16 *bits) {
    if (!width || !height || !bits) return -1;
    return CurrentHost()->desktopMode(width, height, bits) == HOST_OK ? 0 : -1;
}

i32 WWaitVerticalBlank() {
    return CurrentHost()->waitVerticalBlank() == HOST_OK ? 0 : -1;
}
