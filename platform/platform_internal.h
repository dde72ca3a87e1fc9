// What the platform's modules share among themselves and nobody else uses: each
// module's reset, the main window's creation and the input devices' release.
#pragma once
#include "engine/core/qtypes.h"

void ResetProgramEntry();
void ResetWindowMessages();
void ResetSystemOpen();
void ResetTimerClock();
void ResetInputDevices();
void ResetNetworkPool();
void ResetNetSessions();

// Creates the main window unless WinMain already did; 0 or -1.
i32 EnsureMainWindow();
// Releases the keyboard and mouse devices (part of WShutdown).
void CloseInputDevices();

// Game controllers, sound slots, CD audio and dialogs.
void ResetJoystickDevices();
void ResetSoundBuffers();
void ResetCdAudio();
void ResetDeviceDialogs();
// Fills the input-device list at system open, printing each device.
void ListInputDevices();
// The sound device with every slot empty: opened (0, or -1 when there is none)
// and closed after releasing every buffer (part of WShutdown).
i32 OpenSoundDevice();
void CloseSoundDevice();
// The display-device choice of the platform's open: 1, or 0 when the user
// cancelled it; and the device it settled on (-1: the default driver).
i32 ChooseDisplayDeviceAtOpen();
i32 OpenedDisplayDevice();
