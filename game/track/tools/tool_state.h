// What the in-race developer tools share: the debug menu's switches, the
// editor in use, the section being edited, the one edited camera, and the
// frame's mouse and newly pressed keys.
#pragma once
#include "engine/core/qtypes.h"

struct DebugToolSwitches {
    u8 WholeTrack;     // the scanner draws every section, not only the camera's window
    u8 Scanner;
    u8 LimitedRender;  // only the groups of the section's view row are drawn
    u8 AdjustSpeed;
    u8 SoundEdit;
    u8 Graph;
};
extern DebugToolSwitches ToolSwitches;

// The editors numeric 1 cycles through, in order.
enum : u8 {
    EDITOR_OFF,
    EDITOR_RACING_LINE,
    EDITOR_MOVE_SCANNER,
    EDITOR_TEST_COLLISION,
    EDITOR_TRACK,
    EDITOR_CAMERAS,
    EDITOR_ANIMATION,
    EDITOR_MODES
};
extern u8 EditorMode;

constexpr u16 OVERLAY_MODES = 10;
constexpr u16 READOUTS = 15;
extern u16 ReadoutNumber;

extern i16 EditSection;
constexpr u8 NO_EDITED_CAMERA = 255;
// The camera the editors act on, kept between frames.
extern u8 EditedCamera;
extern u8 ScannerLockToCar;
// The animation the animation editor and overlay mode 10 act on.
extern i16 EditedAnimation;

struct ToolInput {
    i16 Dx, Dy;
    u16 Buttons;
    u8 Down[256];
    u8 WasDown[256];
};
extern ToolInput ToolKeys;

// The frame's mouse and key states taken once.
void ReadToolInput();
bool ToolKeyDown(u8 scan);
// Down this frame and not the last.
bool ToolKeyPressed(u8 scan);
// Everything above back to its start (each race).
void ResetDebugTools();
