// The tools' way in from the race keys: with GameConfig.Debug set and the
// track ready, the commands the race leaves without action open the menus and
// step the overlay mode, the readout and the editor; each frame the editors
// and editing switches then act on player 1's camera car.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

bool DebugToolsEnabled();
// True when the command was the tools' (8, 10, 13, 14 or 41).
bool DebugToolCommand(u16 command);
// Once a frame after the commands.
void RunDebugTools();
// The editor's name as its change shows it.
const char *EditorModeName(u8 mode);
