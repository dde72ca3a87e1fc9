// The race's HUD over each player's view: the layout chosen when a camera is
// set up, the display panel status each player cycles, the lap value a lap
// leaves on show, the driving hints and the drawing of it all.
#pragma once
#include "engine/core/qtypes.h"

struct CameraControl;

constexpr u16 HINT_TEXT_CHARS = 40;
constexpr i32 LAP_DISPLAY_TICKS = 500;

// The inset of the HUD from the view's left and top: 8 at 640 wide.
i16 HudMargin();
// Where the message line lies in the race port.
struct MessageArea {
    u16 x, y, width;
};
MessageArea HudMessageArea();

void LayoutMessagesAndPanel(CameraControl *camera);
void LayoutPanel(CameraControl *camera);
// The panel title closed and the race port on without clearing.
void InitPBPanel(u16 port);
void ResetPanelTitle();
bool PanelTitleClosed();
bool PanelTitleOpen();
i16 PanelTitleHeight();
// The key that opens and closes the title bar during a replay.
constexpr u8 SC_PANEL_TITLE = 20;
// Once per drawn frame: the replay's key toggles the bar (at most once in
// five frames) and its height slides toward the title's, or 0, a little
// faster each frame; large windows outside split screen jump at once.
void StepPanelTitle();
// While the bar is open: the two title marks in the title font and the
// number beside them ("%04d") in the small font.
void DrawReplayTitleRow(i32 number);

// The status of the camera's player: 0 both panels, 1 text, 2 speed, 3 none.
// A byte out of that range counts as 0.
u8 DisplayPanelStatus(const CameraControl *camera);
void CycleDisplayPanelStatus(CameraControl *camera);
bool DisplayPanelIsOn(const CameraControl *camera);

// The lap value shown under the lap times for LAP_DISPLAY_TICKS.
void SetLapTimeDisplay(u16 car, i32 time);
i32 ShownLapValue(u16 car);

// The driving hints: reset clears every car's; otherwise one step of the car's.
void HelpSpeedMessage(u16 car, bool reset);
// Every car's hint cleared (race loading).
void HelpSpeedMessage();
void CarHelpStep(CameraControl *camera);
// The car's hint line (empty for none), and whether the camera shows one.
const char *CarHintText(u16 car);
u16 CarHintIndex(u16 car);
bool CameraHelpText(const CameraControl *camera);

// "%s%s": the assist's caption and its on or off text, as the camera's car's
// message.
void ShowUseHelpMessage(const CameraControl *camera);
void ShowAutoBrakeMessage(const CameraControl *camera);
void ShowSteeringAssistMessage(const CameraControl *camera);

void DrawRaceHud(CameraControl *camera);
void DrawCameraPanel(CameraControl *camera);
void ShowPitStopMessage(u16 car);
