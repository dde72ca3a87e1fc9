// The tools' shared state and the frame's input.
#include "game/track/tools/tool_state.h"
#include <cstring>
#include "engine/core/keys.h"
#include "game/race/controls.h"

DebugToolSwitches ToolSwitches;
u8 EditorMode;
u16 ReadoutNumber;
i16 EditSection;
u8 EditedCamera = NO_EDITED_CAMERA;
u8 ScannerLockToCar;
i16 EditedAnimation;
ToolInput ToolKeys;

void ReadToolInput() {
    // The race loop has read the frame's mouse already; a second read would
    // find it still.
    ToolKeys.Buttons = RaceMouseButtons;
    ToolKeys.Dx = (i16)RaceMouseDX;
    ToolKeys.Dy = (i16)RaceMouseDY;
    memcpy(ToolKeys.WasDown, ToolKeys.Down, sizeof ToolKeys.Down);
    KeyDown(0);  // brings the whole state up to date
    for (u32 s = 1; s < 256; ++s) ToolKeys.Down[s] = KeyState[s] ? 1 : 0;
}

bool ToolKeyDown(u8 scan) { return ToolKeys.Down[scan] != 0; }
bool ToolKeyPressed(u8 scan) { return ToolKeys.Down[scan] && !ToolKeys.WasDown[scan]; }

void ResetDebugTools() {
    ToolSwitches = DebugToolSwitches{};
    EditorMode = EDITOR_OFF;
    ReadoutNumber = 0;
    EditSection = 0;
    EditedCamera = NO_EDITED_CAMERA;
    ScannerLockToCar = 0;
    EditedAnimation = 0;
    memset(&ToolKeys, 0, sizeof ToolKeys);
}
