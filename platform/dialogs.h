// The device-choice dialogs: modal choice lists answered 1 (OK) or 0 (Cancel,
// also when the dialog is closed from its title bar).
#pragma once
#include "engine/core/qtypes.h"

// "Choose Display Device": one line per display device, in list order. On OK
// the chosen device is the selected line, 0 when none is selected.
i32 WChooseDisplayDevice(const char *const *descriptions, u32 count);
u32 WChosenDisplayDevice();
// "Choose Direct 3D Device" with the names of the usable 3D devices; the choice
// is not kept.
i32 WChoose3DDevice(const char *const *names, u32 count);
// "Dialog" asking to "Enter parameters"; what is entered is not kept.
i32 WParametersDialog();
// The 3D-device dialog filled with the command line and ten fixed lines.
i32 WDeviceListDialog(const char *commandLine);
