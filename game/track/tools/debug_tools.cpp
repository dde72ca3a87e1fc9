// The tools' commands and their frame.
#include "game/track/tools/debug_tools.h"
#include <cstdio>
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/race/cars.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/tools/animation_editor.h"
#include "game/track/tools/camera_editor.h"
#include "game/track/tools/debug_menus.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/racing_line_editor.h"
#include "game/track/tools/tool_state.h"
#include "game/track/tools/view_sections.h"
#include "game/track/track_data_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_load.h"
#include "game/track/track_sound.h"

namespace {

// Race commands and a per-frame call are turned into work for the track editors. DebugToolCommand
// changes the shared state, namely the overlay mode, the readout number and the editor mode, or
// opens a menu that sets ToolSwitches; RunDebugTools then reads that state and runs the matching
// editor on player 1's camera and car. Both do nothing unless DebugToolsEnabled holds.
// ReadToolInput has to run before the editors in a frame, as they test keys through
// ToolKeyPressed.
enum : u8 { SC_PAD_MINUS = 74, SC_PAD_PLUS = 78, SC_FIRST_SOUND_KEY = 2, SOUND_KEYS = 12 };

CameraControl *PlayerCamera() { return CameraControls[0]; }

// Gives 0xFFFF when there is no camera or its car is not valid, so callers may index CarTable with
// any other result.
u16 WatchedCar() {
    const CameraControl *camera = PlayerCamera();
    return camera && CarIsValid((i16)camera->FollowedCar) ? camera->FollowedCar : 0xFFFF;
}

void Tell(const char *text) {
    const u16 car = WatchedCar();
    if (car != 0xFFFF) ShowMessage(car, text);
}

// Plus and minus pressed together cancel out to 0.
i32 PadStep() { return (ToolKeyPressed(SC_PAD_PLUS) ? 1 : 0) - (ToolKeyPressed(SC_PAD_MINUS) ? 1 : 0); }

void SoundEditor() {
    const i32 step = PadStep();
    if (step) EditSection = WrapSection((i16)(EditSection + step));
    // Checked even after wrapping, because EditSection may hold a value from elsewhere when no
    // step was made.
    if (EditSection < 0 || EditSection >= NumSections()) return;
    for (u8 k = 0; k < SOUND_KEYS; ++k)
        if (ToolKeyPressed((u8)(SC_FIRST_SOUND_KEY + k)))
            SetSectionSoundFlags(EditSection, (u16)(SectionSoundFlags(EditSection) ^ (1u << k)));
}

void CollisionMaskEditor(u16 car) {
    const i32 step = PadStep();
    if (!step) return;
    const i16 section = CarTable[car]->TrackSection;
    if (section < 0 || section >= NumSections()) return;
    // The mask is kept to one byte and wraps: 255 plus 1 gives 0, and 0 minus 1 gives 255.
    const u8 mask = (u8)(ExtraCollisionMask(section) + step);
    SetExtraCollisionMask(section, mask);
    char text[16];
    snprintf(text, sizeof text, "mask=%x\n", mask);
    // A null car passes the debug text's car test, so the line is added whichever car is watched.
    AddDebugText(nullptr, text);
}

}  // namespace

bool DebugToolsEnabled() { return GameConfig.Debug != 0 && TrackReady != 0; }

const char *EditorModeName(u8 mode) {
    switch (mode) {
    case EDITOR_RACING_LINE: return "EDIT RACING LINE MODE";
    case EDITOR_MOVE_SCANNER: return "MOVE SCANNER MODE";
    case EDITOR_TEST_COLLISION: return "TEST COLLISION MODE";
    case EDITOR_TRACK: return "TRACK EDIT MODE";
    case EDITOR_CAMERAS: return "EDIT TRACK CAMERAS MODE";
    case EDITOR_ANIMATION: return "ANIMATION EDIT MODE";
    default: return "EDITORS OFF";
    }
}

bool DebugToolCommand(u16 command) {
    if (!DebugToolsEnabled()) return false;
    char text[96];
    switch (command) {
    case 8: DebugMenu(); return true;
    case 41: SaveFileMenu(); return true;
    case 13:
        // The last mode is OVERLAY_MODES itself, so the cycle has one more state than that
        // constant, counting 0. The readout and editor steps below use a remainder and stop one
        // short of theirs.
        DebugAllCars = (i16)(DebugAllCars >= (i16)OVERLAY_MODES ? 0 : DebugAllCars + 1);
        FormatOverlayLine(DebugAllCars, text, sizeof text);
        Tell(text);
        return true;
    case 14:
        ReadoutNumber = (u16)((ReadoutNumber + 1) % READOUTS);
        DebugDisplay = 1;
        snprintf(text, sizeof text, "READOUT %d", ReadoutNumber);
        Tell(text);
        return true;
    case 10:
        EditorMode = (u8)((EditorMode + 1) % EDITOR_MODES);
        // The track edit mode starts on the camera of the car's section.
        if (EditorMode == EDITOR_TRACK) EditedCamera = NO_EDITED_CAMERA;
        Tell(EditorModeName(EditorMode));
        return true;
    default: return false;
    }
}

void RunDebugTools() {
    if (!DebugToolsEnabled()) return;
    CameraControl *camera = PlayerCamera();
    const u16 car = WatchedCar();
    // Read before the early return, so the key state is still refreshed in frames without a camera
    // or a valid car.
    ReadToolInput();
    if (!camera || car == 0xFFFF) return;
    switch (EditorMode) {
    // Three modes share one editor. The collision test adds its own probe below, after that editor
    // has run.
    case EDITOR_RACING_LINE:
    case EDITOR_MOVE_SCANNER:
    case EDITOR_TEST_COLLISION: RacingLineEditMode(camera); break;
    case EDITOR_TRACK: TrackEditMode(camera); break;
    case EDITOR_CAMERAS: EditTrackCameras(camera); break;
    case EDITOR_ANIMATION: AnimationEditMode(camera); break;
    default: break;
    }
    if (EditorMode == EDITOR_TEST_COLLISION) {
        const i16 player = PlayerCar[0];
        // The probe prefers player 1's own car and falls back to the watched one, which can differ
        // when the camera follows another car.
        ProbeAtCar(CarIsValid(player) ? (u16)player : car);
    }
    if (ToolSwitches.SoundEdit) SoundEditor();
    // The speed keys are the sound editor's too; it has them while it is on.
    else if (ToolSwitches.AdjustSpeed) AdjustSectionSpeed(CarTable[car]->TrackSection);
    // These two editors hang on the overlay mode and not on EditorMode, so they wait until the
    // other editors are off. Command 13 steps to modes 7 and 8, and the debug menu can set 8
    // directly.
    if (EditorMode == EDITOR_OFF && DebugAllCars == 7) CollisionMaskEditor(car);
    if (EditorMode == EDITOR_OFF && DebugAllCars == 8) EditViewSections(car);
}
