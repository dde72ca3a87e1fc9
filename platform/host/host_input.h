// The keyboard and the mouse as every host's devices behave, decided once for
// all backends: a backend reports what happens (keys, motion, buttons, focus)
// and answers the host table's device calls through these routines; it keeps
// only the translation of its own events.
//
// - A device works only while acquired, and is acquired only while the program
//   has the focus. Losing the focus loses every acquisition; regaining it
//   acquires again the devices that were acquired when it was lost.
// - Key presses and releases are buffered only while the keyboard is acquired,
//   up to KEY_BUFFER events; later ones are lost until the buffer is read.
//   What was buffered in front stays buffered across a focus change.
// - The key table and the mouse buttons follow every report, acquired or not,
//   so nothing is left held by a release that came while away; they are read
//   only while acquired.
// - Mouse motion adds up while the mouse is acquired; a read takes it and
//   starts again from nothing.
// - A button pressed while the mouse is acquired reads as held at the next
//   read even when it was let go before it: a quick click is never lost.
#pragma once
#include "platform/host/host.h"

namespace hostinput {

constexpr u32 KEY_BUFFER = 128;

// No device open, nothing buffered, the program in front.
void Reset();

// Reports from a backend. scan: set-1 scan code (extended keys + 0x80);
// button: bit 0 the first button, bit 1 the second.
void OnKey(u8 scan, bool pressed);
void OnMouseMotion(i32 dx, i32 dy);
void OnMouseButton(u32 button, bool pressed);
void OnFocus(bool gained);
bool HasFocus();

HostStatus KeyboardOpen();
HostStatus KeyboardAcquire();
void KeyboardClose();
HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count);
HostStatus KeyboardState(u8 *state256);
HostStatus MouseOpen();
HostStatus MouseAcquire();
void MouseClose();
bool MouseAcquired();
HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons);

} // namespace hostinput
