// Call-throughs to the platform's joysticks and network kept beside the window code: each
// passes its arguments unchanged and returns the platform routine's result.
#pragma once
#include "engine/core/qtypes.h"

u32 ReadJoystickDevice(i32 index, i32 *x, i32 *y, u32 *pov);
i32 SetJoystickDeadZone(i32 index, i32 value);
i32 JoystickHasForce(i32 index);
i32 SetJoystickForce(i32 index, float magnitude);
i32 PlayJoystickForce(i32 index, float dx, float dy, float magnitude, float duration);
i32 FreeJoystickForce(i32 index);
u32 JoystickCount();
const char *GetJoystickName(i32 index);
// The network status word (bit 0 player list known, 1 game started, 2 host
// lost), with the session flags word stored once the list is known; and every
// waiting packet discarded. Both call through whether the network is open.
u32 GetNetSessionFlags(u32 *word);
void FlushNetPackets();
