// The debug menu and the save menu.
#include "game/track/tools/debug_menus.h"
#include "game/presentation/picture_screens.h"
#include <cstdio>
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/sound_effects.h"
#include "game/presentation/track_files.h"
#include "game/race/ai_decide.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/screen_modes.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/text_lines.h"
#include "game/track/tools/anim_save.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_sound.h"

// Two blocking menus put a text over the race picture, wait for a key from their table, act on it
// and report through a message to player 1's camera car. DebugMenu and SaveFileMenu share the same
// shape: ShowMenu draws the text, NextKey reads a scan code, and a choice function returns false
// for keys it does not know, which keeps the loop waiting. The debug menu mostly flips flags in
// ToolSwitches that other tools read later in the frame, while the save menu calls the writers and
// shows the number they return.
const char DEBUG_MENU_TEXT[] =
    "Select Debug Menu Option ...\n\n\nM. Music calibration test\n\nS. Toggle Scanner mode\n\nW. Toggle whole "
    "scanner mode\n\nL. Limited render mode, ( speed things up )\n\nV. Edit View sections mode\n\nR. Normalise "
    "racing line\n\nT. Edit Track Sound Table\n\nA. Toggle adjust speed table with AUTOSAVE feature !\n\n1. Save "
    "CarSetup file\n\n2. Load CarSetup file\n\n3. Record racing line toggle\n\nG. Graph mode toggle\n\n4. Show "
    "Vardo Standard Character Set Part 1\n\n5. Show Vardo Standard Character Set Part 2\n\nC. Cancel\n \n";

const char SAVE_FILE_MENU_TEXT[] =
    "Select file to save ...\n\n1. Save track cameras \"cameras.bin\"\n2. Save racing line \"raceline.bin\"\n3. "
    "Save extra viewed sections file\n4. Save speed file\n5. Save animations \".ani\"\n6. Save .sct file\n7. Save "
    "game views\n8. Save extra collision masks file \"extracol.dat\"\nd. Create and save road and barrier file "
    "\"road.dat\"\ns. Save track Sound file\nt. Save new centres .sct file\na. Show ending screens\n\nC. "
    "Cancel\n\n";

namespace {

// Scan codes name key positions, so the digits 1 to 8 are 2 to 9 in order while the letters follow
// the keyboard rows. K4 is therefore the key marked 4, with the value 5.
enum : u8 {
    K1 = 2, K2 = 3, K3 = 4, K4 = 5, K5 = 6, K6 = 7, K7 = 8, K8 = 9,
    KW = 17, KR = 19, KT = 20, KA = 30, KS = 31, KD = 32, KG = 34, KL = 38, KC = 46, KV = 47, KM = 50,
};
constexpr u16 MENU_COLOUR = 255, MENU_BACKGROUND = 0;
constexpr i32 MENU_X = 8, MENU_Y = 8;

void Tell(const char *text) {
    // Without a player 1 camera there is no car to address, and the message is dropped.
    const CameraControl *camera = CameraControls[0];
    if (camera) ShowMessage(camera->FollowedCar, text);
}

const char *OnOff(u8 on) { return on ? "ON" : "OFF"; }

void Toggle(u8 &flag, const char *format) {
    // The flag has to be 0 or 1 for the flip to work as a switch. It changes before the text is
    // made, so the message shows the new state.
    flag ^= 1;
    char text[64];
    snprintf(text, sizeof text, format, OnOff(flag));
    Tell(text);
}

// The format must take exactly one integer. A longer text is cut to the 64-byte buffer by
// snprintf.
void Result(const char *format, i32 result) {
    char text[64];
    snprintf(text, sizeof text, format, result);
    Tell(text);
}

// The menu's block is cleared first: its small letters are drawn over the
// race picture and the HUD's own texts at the top left, which would show
// through between them.
void ShowMenu(const char *text) {
    // Without the small font nothing is drawn, but the calling menu still waits for its key.
    if (Font4x7 == 0xFFFF) return;
    i32 width, height;
    // Measured with the same font that draws the text, so the cleared box matches the block.
    TextLinesBlock(text, Font4x7, &width, &height);
    DrawFilledBox(MENU_X, MENU_Y, width, height, MENU_BACKGROUND);
    DrawTextLines(text, MENU_X, MENU_Y, Font4x7, MENU_COLOUR);
    // The race loop stands still while the menu waits, so the window is put out here instead of at
    // the end of a frame.
    if (WindowPointer(RaceWindow)) DumpWindow(RaceWindow);
}

// The next key; a console at the end of its input answers cancel.
u8 NextKey() { return ReadScanCode(KC); }

// Returns true when the key belongs to the menu, even if the action had nothing to work on, and
// false to make DebugMenu read another key.
bool DebugChoice(u8 key) {
    const i16 player = PlayerCar[0];
    switch (key) {
    case K1:
        // The setup and its defaults are written as a pair: if the car is not valid or either
        // pointer is null, neither file is touched.
        if (CarIsValid(player) && CarLinks[player].setup && CarLinks[player].defaults) {
            WriteCarSetup("carsetup.txt", CarLinks[player].setup);
            WriteCarSetup("cardefup.txt", CarLinks[player].defaults);
        }
        Tell("SAVED CARSETUP.TXT");
        return true;
    case K2:
        if (CarIsValid(player) && CarLinks[player].setup && CarLinks[player].defaults) {
            ReadCarSetup("carsetup.txt", CarLinks[player].setup);
            ReadCarSetup("cardefup.txt", CarLinks[player].defaults);
        }
        Tell("LOADED CARSETUP.TXT");
        return true;
    case K4:
    case K5:
        // The two keys split one character range without overlap: 26 to 122 for the first, 123 to
        // 237 for the second.
        ShowCharacterSet(RaceWindow, HudFont, key == K4 ? 26 : 123, key == K4 ? 122 : 237);
        Tell("DONE");
        return true;
    case KW: Toggle(ToolSwitches.WholeTrack, "SCAN WHOLE TRACK %s"); return true;
    case KR:
        AlignAllRacingSplinePoints();
        Tell("DONE");
        return true;
    case KT: Toggle(ToolSwitches.SoundEdit, "EDIT TRACK SOUND MODE %s"); return true;
    case KA:
        Toggle(ToolSwitches.AdjustSpeed, "ADJUST SPEED DATA MODE %s");
        // Switching the speed editor off saves what it changed.
        if (!ToolSwitches.AdjustSpeed) Result("SAVED SPEED %d", SaveSpeedFile(0));
        return true;
    case KS: Toggle(ToolSwitches.Scanner, "SCANNER SWITCHED %s"); return true;
    case KG:
        // Cleared before the flag changes, so the graph starts from an empty ring and shows no
        // values from an earlier session.
        ClearHistory();
        Toggle(ToolSwitches.Graph, "GRAPH MODE %s");
        return true;
    case KL: Toggle(ToolSwitches.LimitedRender, "LIMITED RENDER %s"); return true;
    case KV:
        // Mode 8 is the one in which RunDebugTools calls EditViewSections, and only while
        // EditorMode is off. The two scanner flags are set, not flipped, so choosing this again
        // leaves them on.
        DebugAllCars = 8;
        ToolSwitches.Scanner = 1;
        ToolSwitches.WholeTrack = 1;
        Tell("DONE");
        return true;
    case KM:
        SfxCalibrationTest(RaceWindow);
        Tell("DONE");
        return true;
    case KC: Tell("CANCELLED"); return true;
    default: return false;
    }
}

// Follows the same contract as DebugChoice: true ends the menu, false keeps it waiting. The
// numbers shown are the writers' return values, passed on without being interpreted.
bool SaveChoice(u8 key) {
    switch (key) {
    case K1: Result("SAVED TRACK CAMERAS %d", SaveTrackCameras()); return true;
    case K2: Result("SAVED RACING LINE %d", SaveRacingLineFile(nullptr)); return true;
    case K3: Result("SAVED EXTRA SECTIONS %d", SaveViewSections()); return true;
    case K4: Result("SAVED SPEED %d", SaveSpeedFile(0)); return true;
    case K5: {
        // The writer shows its own outcome; the menu's count follows it.
        const i16 saved = SaveAnimationFile();
        Result("SAVED ANIMATIONS %d", saved);
        return true;
    }
    case K6: Result("SAVED NEWSCT.SCT %d", SaveSectionData("NEWSCT")); return true;
    case K7: Result("SAVED GAME VIEWS %d", SaveGameViews()); return true;
    case K8: Result("SAVED EXTRA COLLISION FILE %d", SaveExtraCollisionFile()); return true;
    case KD:
        // The road data is built first, so the file is written from a fresh build and not from
        // whatever an earlier one left.
        BuildRoadData();
        SaveRoadData();
        Tell("SAVED SECTION DATUM FILE");
        return true;
    case KS: Result("SAVED TRACK SOUND %d", SaveTrackSound()); return true;
    case KT: Result("SAVED SCT FILE %d\n", SaveTrackSections()); return true;
    case KA:
        // The pictures are shown at the default resolution, and the screen mode is selected again
        // only after they have finished.
        SetDefaultScreenResolution();
        ShowEndingPictures(RaceWindow);
        SelectScreenMode(0);
        Tell("NO MESSAGE");
        return true;
    case KC: Tell("CANCELLED"); return true;
    default: return false;
    }
}

}  // namespace

u8 DebugMenu() {
    ShowMenu(DEBUG_MENU_TEXT);
    // Nothing else in the caller runs until a listed key arrives. Cancel is a listed key too, so
    // it leaves through the same return.
    for (;;) {
        const u8 key = NextKey();
        if (DebugChoice(key)) return key;
    }
}

u8 SaveFileMenu() {
    ShowMenu(SAVE_FILE_MENU_TEXT);
    Tell("NO MESSAGE");
    for (;;) {
        const u8 key = NextKey();
        if (SaveChoice(key)) return key;
    }
}
