// The motorbike's faring window: its textures and the mileometer's sprite
// port, opened and closed with the race. The window itself is not available
// in this configuration, so nothing is drawn in it.
#pragma once
#include "engine/core/qtypes.h"

struct FaringHandles {
    u16 window;      // 0xFFFF: not open
    u16 port;        // the window's sprite port
    i16 body, shadow, panel;  // texture handles, -1 none
    u16 mileometer;  // sprite port
};
extern FaringHandles Faring;

void OpenFaringWindow();
void CloseFaringWindow();
// -1 while the window or its port is not open.
i16 DrawFaring(u16 car);
// The odometer's last n digits, zero-padded, into the mileometer's port; the
// last digit rolls on while the fraction (of 64) is 56..63. -1 without a port.
i16 DrawMileometer(u32 value, u32 fraction64, u16 digits);
