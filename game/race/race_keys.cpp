// In-race command keys and the pause menu.
#include "game/race/race_keys.h"
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "engine/display2d/mouse.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/overlay_menu.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/hud.h"
#include "engine/display2d/window.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/prompts.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/sound_effects.h"
#include "game/race/cars.h"
#include "game/race/model_math.h"
#include "game/race/controls.h"
#include "game/presentation/game_views.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/net_race.h"
#include "game/shell/text_numbers.h"
#include "game/track/tools/debug_tools.h"
#include "game/track/track_cameras.h"
#include "game/track/track_list.h"

// Turns buffered key presses into one byte per command and carries the commands out on a camera
// and the car it follows. HandleRaceKeys rebuilds the bytes from zero on each call, so a press
// acts once, while the draw-distance keys are read as held. In a network race a pause key only
// raises a sync flag, and the pause is acted on when a received record carries it. The view
// helpers change a watched car's view at once and leave an unwatched car's in the car. The pause
// menu runs its own loop over keys, mouse and pedals.
u8 RaceCommands[RACE_COMMANDS];
u16 HelpAvailable;
u16 RaceSyncFlags;
void (*InGameMenuHook)();

namespace {

constexpr u8 SC_LSHIFT_KEY = 0x2A, SC_RSHIFT_KEY = 0x36, SC_LCTRL = 0x1D;

// The validity test comes first, so CarTable is read only at a number it accepts.
bool Human(u16 car) { return CarIsValid((i16)car) && CarTable[car]->CarType == CAR_USER; }

// The command of each scan code 57..88 (0xFF: none).
u8 CommandOf(u8 scan) {
    switch (scan) {
    case 57: return 1;
    case 59: return 34;
    case 60: return 32;
    case 61: return 40;
    case 62: return 33;
    case 63: return 45;
    case 64: return 8;
    case 65: return 41;
    case 66: return 30;
    case 71: return 13;
    case 72: return 7;
    case 73: return 14;
    case 75: return 43;
    case 76: return 12;
    case 77: return 44;
    case 79: return 10;
    case 80: return 9;
    case 81: return 11;
    case 82: return 6;
    case 87: return 4;
    case 88: return 3;
    default: return 0xFF;
    }
}

void TakeKey(u8 scan) {
    // A code with the top bit set is dropped, so the arrows the pause menu reads as 0xC8 and 0xD0
    // give no race command. Nothing below 57 or above 88 is mapped.
    if (scan & 0x80 || scan < 57 || scan > 88) return;
    // Code 70 is settled before the table, which has no entry for it. A press asks for one
    // picture, or with SaveSequence switches the sequence on or off and starts its accumulator
    // from 0 again.
    if (scan == 70) {
        if (NetworkRace) return;
        if (!GameConfig.SaveSequence) {
            ScreenshotRequest = 1;
        } else {
            ScreenSequenceOn ^= 1;
            ScreenSequenceAccum = 0;
            if (!ScreenSequenceOn) ShowMessageToAll("SAVING SEQUENCE OF SCREENS OFF", 0);
        }
        return;
    }
    const u8 command = CommandOf(scan);
    // 0xFF lies far past the 46 command bytes, so it must be turned away before it is used as an
    // index.
    if (command == 0xFF) return;
    // In a network race the key only raises the bit to be sent; BuildRaceCommands sets the command
    // from a received record, so the pause comes from the exchange and not straight from the key.
    // Otherwise a press during a fade is dropped, not kept for later.
    if (command == 1) {
        if (NetworkRace)
            RaceSyncFlags |= SYNC_PAUSE;
        else if (!FadeRunning())
            RaceCommands[1] = 1;
        return;
    }
    // During playback codes 71 to 81 stop here: 72 would otherwise set command 7. Code 82 lies
    // just past the range, so its command 6 still works in playback, except in a network race.
    const bool numpad = scan >= 71 && scan <= 81;
    if (numpad && PlayBackActive) return;
    if ((command == 43 || command == 44) && NetworkRace) return;
    if (command == 6 && NetworkRace && PlayBackActive) return;
    RaceCommands[command] = 1;
}

// DrawDistance is one value for both cameras, so a change marks each one that exists; an empty
// slot is passed over.
void RedrawCameras() {
    for (CameraControl *c : CameraControls)
        if (c) c->Flags |= CCF_RESCALE;
}

// The view after the camera's own with flag 0x8000 (a computer car's also
// without 0x8000000).
void NextDriverView(CameraControl *camera, u16 car) {
    const bool computer = !Human(car);
    // The steps wrap round the 22 views: from view 20 they try 21, 0, 1 and so on, and step 22 is
    // the camera's own view again. When no view qualifies, the camera is left as it was.
    for (u16 step = 1; step <= 22; ++step) {
        const u16 view = (u16)((camera->View + step) % 22);
        const u32 flags = ViewFlags(view);
        if (!(flags & 0x8000) || (computer && (flags & 0x8000000))) continue;
        SetCameraView(camera, view);
        return;
    }
}

} // namespace

void BuildRaceCommands() {
    memset(RaceCommands, 0, sizeof RaceCommands);
    if (NetworkRace) {
        for (u16 p = 0; p < 8; ++p) {
            const NetSyncRecord *got = NetReceivedSync(p);
            if (got && (got->flags & SYNC_PAUSE)) RaceCommands[1] = 1;
        }
        // The word starts afresh here and the key loop below adds to it, so this must come first
        // or a pause just typed would be wiped. A sync error asks for the pause with no key at
        // all.
        RaceSyncFlags = SyncErrorFlag ? SYNC_PAUSE : 0;
    }
    while (KeyHit()) TakeKey((u8)(GetKey() & 0xFF));
}

i16 HandleRaceKeys() {
    BuildRaceCommands();
    CameraControl *camera = nullptr;
    if (SplitScreen) {
        // A shift key says whose camera obeys, the left one winning when both are held. With
        // neither, and no command 43 or 44, camera stays null and the commands that need one do
        // nothing.
        if (KeyDown(SC_LSHIFT_KEY))
            camera = CameraControls[0];
        else if (KeyDown(SC_RSHIFT_KEY) || RaceCommands[43] || RaceCommands[44])
            camera = CameraControls[1];
    } else {
        camera = CameraControls[0];
    }
    // Read as held, not as a press: the distance moves by 1 on each call while the key is down and
    // stops at 12 here, at 64 below.
    if (KeyDown(0x43)) {
        DrawDistance = (i16)(DrawDistance - 1 < 12 ? 12 : DrawDistance - 1);
        RedrawCameras();
    }
    if (KeyDown(0x44)) {
        DrawDistance = (i16)(DrawDistance + 1 > 64 ? 64 : DrawDistance + 1);
        RedrawCameras();
    }
    const bool menuRun = GameConfig.Flags & GCF_DEMO_RUN;
    // Without a camera the car is 0xFFFF and human is false, so a case that has tested human may
    // use both camera and CarTable[car] without testing them again.
    const u16 car = camera ? camera->FollowedCar : 0xFFFF;
    const bool human = camera && Human(car);
    // Commands are carried out in number order, not in the order typed. Only command 0 outside
    // playback leaves early, and it then skips the debug tools too.
    for (u16 command = 0; command < RACE_COMMANDS; ++command) {
        if (!RaceCommands[command]) continue;
        switch (command) {
        case 0:
            if (!PlayBackActive) return 1;
            break;
        case 1:
            if (!PlayBackActive) RacePaused = 1;
            break;
        case 3:
        case 4:
            if (!camera) break;
            // With Ctrl held the camera goes back to its own car; otherwise the second argument
            // tells the two keys apart.
            SetCameraCar(camera, KeyDown(SC_LCTRL) ? camera->OwnCar : NextCarToWatch(car, command == 3));
            break;
        case 6:
            if (camera && !menuRun) NextCameraView(camera);
            break;
        case 9:
        case 44:
            // The number is checked before CarTable is read, and a car with CF_VIEW_LOCKED keeps
            // its view. Past this line the car is marked CF_VIEW_BY_KEY, even when NextDriverView
            // finds no view to change to.
            if (!camera || menuRun || !CarIsValid((i16)car) || (CarTable[car]->Flags & CF_VIEW_LOCKED)) break;
            NextDriverView(camera, car);
            CarTable[car]->Flags |= CF_VIEW_BY_KEY;
            break;
        case 30:
            if (!camera) break;
            CycleDisplayPanelStatus(camera);
            camera->PanelSwitches[0] = 1;
            break;
        case 32:
            if (camera && !menuRun) camera->RacingLine ^= 1;
            break;
        case 33:
            if (!human || menuRun || PlayBackActive) break;
            CarTable[car]->AutoBrakeFlag ^= 1;
            ShowAutoBrakeMessage(camera);
            break;
        case 34:
            if (!human || menuRun || !HelpAvailable) break;
            camera->HelpLevel ^= 1;
            ShowUseHelpMessage(camera);
            break;
        case 40:
            if (!human || PlayBackActive) break;
            CarTable[car]->SteeringAssistFlag ^= 1;
            ShowSteeringAssistMessage(camera);
            break;
        case 8:
        case 10:
        case 13:
        case 14:
        case 41:
            DebugToolCommand(command);
            break;
        case 45:
            if (!human || menuRun || PlayBackActive) break;
            CarTable[car]->AutoGearFlag ^= 1;
            ShowPriorityMessage(car, GameText(CarTable[car]->AutoGearFlag ? TEXT_AUTOMATIC : TEXT_MANUAL), 4);
            break;
        default: break;
        }
    }
    RunDebugTools();
    return 0;
}

i16 DemoRaceKeys() {
    if (!PlayBackActive) {
        // A countdown already at 0 sets no limit. Otherwise each call takes FrameTicks off, and
        // the answer is 1 once nothing is left: 3 less 5 ticks gives -2 and ends it. Keys are
        // looked at only in playback, where Escape ends it.
        if (!StartCountdown) return 0;
        StartCountdown = (i16)(StartCountdown - FrameTicks);
        return StartCountdown <= 0;
    }
    return KeyDown(SC_ESCAPE) ? 1 : 0;
}

// The helicopter 800 away and 500 up, straight behind, before any swing.
void ResetCameraSwing(CameraControl *camera, u16 swing) {
    if (!camera) return;
    camera->SwingRadius = 800;
    camera->SwingOffset = 0;
    camera->SwingHeight = 500;
    camera->SwingHeading = 0xFFFF;
    camera->SwingSpeed = -50;
    // A non-zero swing takes one SwingCamera step straight away, from the values just set, so it
    // must stay last.
    if (swing) SwingCamera(camera, 1);
}

i16 CheckCameraOnCar(u16 car, const CameraControl *camera) {
    if (!camera) return -1;
    // Player 2's camera shows nothing without the split screen.
    if (camera == CameraControls[1] && !SplitScreen) return -1;
    return camera->FollowedCar == car ? 0 : -1;
}

void SetCarCameraView(u16 car, CameraControl *camera, u16 view) {
    if (!CarIsValid((i16)car)) return;
    if (CheckCameraOnCar(car, camera) != 0) {
        // Unseen: the car takes the view when a camera next comes to it.
        CarTable[car]->PreferredView = view;
        return;
    }
    if (camera->View == view) return;
    // The swing is put back before the view is set, so the helicopter view starts from its unswung
    // place. A camera already on this view has returned above, so asking again does not restart
    // its swing.
    if (ViewFlags(view) & VF_HELICAM) ResetCameraSwing(camera, 0);
    camera->ViewChangeState = view;
    SetCameraView(camera, view);
}

void SetCarCamerasView(u16 car, u16 view) {
    // Each camera is judged by itself. Without the split screen the second counts as watching
    // nothing, so a valid car also stores the view as its PreferredView, even when the first
    // camera changes at once.
    for (CameraControl *camera : CameraControls) SetCarCameraView(car, camera, view);
}

u16 StandardView() {
    // A trackside view is wanted only where the track has cameras. If no view carries the wanted
    // flag, the answer falls back to view 0.
    const u32 wanted = TrackCameras.Count ? VF_TRACKCAM : VF_HELICAM;
    for (u16 view = 0; view < NUM_GAME_VIEWS; ++view)
        if (ViewFlags(view) & wanted) return view;
    return 0;
}

void SetStandardView(u16 car) {
    const u16 view = StandardView();
    SetCarCamerasView(car, view);
    // SetCarCameraView leaves the view's number in ViewChangeState; this pass writes 2 over it, so
    // it has to come second.
    for (CameraControl *camera : CameraControls)
        if (CheckCameraOnCar(car, camera) == 0) camera->ViewChangeState = 2;
}

bool TrackCamIsPanning(const CameraControl *camera) {
    if (!(ViewFlags(camera->View) & VF_TRACKCAM)) return false;
    // Each test guards the next index: the section must lie inside SectionCamera, and the camera
    // it names inside Kind. A number out of range answers false.
    if (camera->CameraSection >= CAMERA_SECTIONS) return false;
    const u16 chosen = TrackCameras.SectionCamera[camera->CameraSection];
    return chosen < MAXTRKCAMS && TrackCameras.Kind[chosen] != 0;
}

namespace {

void BuildPauseMenu() {
    ClearOverlayMenu();
    // The values 2, 3 and 4 are the numbers InGameMenuLoop gives its keys, so a clicked line and
    // its key end in the same branch. The heading's 0 is not accepted there as a choice.
    AddOverlayMenuItem("PAUSED", 0, false);
    AddOverlayMenuItem(GameText(TEXT_MENU_REPLAY), 2, true);
    AddOverlayMenuItem(GameText(TEXT_MENU_CONTINUE), 3, true);
    AddOverlayMenuItem(GameText(GridStartMode == 2 ? TEXT_MENU_QUIT_RACE : TEXT_MENU_QUIT_SESSION), 4, true);
}

// The race frame under the menu, shown; nothing without a race port to draw
// into. The pointer is drawn beside the marked line, which is what a click
// takes, so it never hides an item's text.
void RedrawPauseMenu(u16 window) {
    if (!RaceDrawFrames || RacePort == NO_HANDLE) return;
    DrawRaceFrame();
    SetCurrentSpritePort(RacePort);
    DrawOverlayMenu(HudFont);
    i32 x = 0, y = 0;
    if (HudFont != NO_HANDLE && OverlayMenuCursorEnd(HudFont, &x, &y))
        DrawString("MOUSEPOINTER", (i16)(x + StringWidth(" ", HudFont)), (i16)y, HudFont, 1);
    DumpWindow(window);
    RelockPortSurface(window);
}

// The race frame alone in both buffers of a flipping window, so that the
// question drawn over it (into each buffer) covers no line of the menu.
void ShowRaceFrameAlone(u16 window) {
    if (!RaceDrawFrames || RacePort == NO_HANDLE) return;
    for (int buffer = 0; buffer < 2; ++buffer) {
        DrawRaceFrame();
        DumpWindow(window);
        RelockPortSurface(window);
    }
}

} // namespace

// The pointer's movement (the mouse's, an arrow's 20 a press, a pedal's) moves
// the marked line one item at a time; a click (the first button, Enter or the
// gear-up request) takes the marked line's choice.
i16 InGameMenuLoop(u16 window) {
    BuildPauseMenu();
    // The pointer starts at the screen's centre: on the middle line, continue.
    MarkOverlayMenuValue(3);
    PauseAllSfx();
    // In a replay no menu is run: the answer is 1 at once, with the sounds already paused.
    if (ReplayMode) return 1;
    // Keys typed before the menu came up are dropped, so that they choose nothing in it.
    DiscardKeys();
    UpdateKeyTable();
    RedrawPauseMenu(window);
    // A replay left fades to black before the menu comes up.
    ShowPaletteAtOnce();
    // The gear-up request clicks once per press; a pedal moves once until
    // both pedals are let go.
    bool gearHeld = false, pedalHeld = false;
    for (;;) {
        if (InGameMenuHook) InGameMenuHook();
        RaceWindowMaintenance(&WindowInactive);
        // An inactive window takes no choice; only a continue already typed
        // goes on, and the rest of the keys are dropped.
        if (WindowInactive) {
            while (KeyHit()) {
                const u8 scan = (u8)(GetKey() & 0xFF);
                if (scan == SC_SPACE || scan == SC_ENTER) {
                    ResumeAllSfx();
                    return 0;
                }
            }
            continue;
        }
        UpdateKeyTable();
        bool moved = false, click = false;
        u16 dx = 0, dy = 0;
        const u16 buttons = ReadMouseMotion(&dx, &dy);
        moved |= StepOverlayMenuCursor((i16)dy);
        if (buttons & 0x1) click = true;
        i16 key = 0;
        // Every press is one step or one choice, in the order typed; the keys
        // after the first choosing key stay for the question.
        while (!key && !click && KeyHit()) {
            const u8 scan = (u8)(GetKey() & 0xFF);
            if (scan == SC_ESCAPE) key = 4;
            else if (scan == 17) key = 1;
            else if (scan == 19) key = 2;
            else if (scan == SC_SPACE) key = 3;
            else if (scan == SC_ENTER) click = true;
            else if (scan == 0xC8) moved |= StepOverlayMenuCursor(-20);
            else if (scan == 0xD0) moved |= StepOverlayMenuCursor(20);
        }
        const i16 player = PlayerCar[0];
        if (CarIsValid(player) && Human((u16)player)) {
            ReadJoysticks();
            PollCarControls((u16)player);
            const CarControl *c = CarTable[player];
            // The gap between 2047 and 100 keeps an unsteady pedal from stepping twice: 3000 moves
            // one step, a drop to 1500 changes nothing, and only with both under 100 does the next
            // press count. The throttle is tested first, so it wins when both are down.
            if (!pedalHeld && c->throttle > 2047) moved |= StepOverlayMenuCursor(-20), pedalHeld = true;
            else if (!pedalHeld && c->brake > 2047) moved |= StepOverlayMenuCursor(20), pedalHeld = true;
            if (c->throttle < 100 && c->brake < 100) pedalHeld = false;
            if (c->UpGearFlag && !gearHeld) click = true;
            gearHeld = c->UpGearFlag != 0;
        }
        if (moved) RedrawPauseMenu(window);
        // A key's choice goes before a click in the same pass. A line whose value is not 2 to 4
        // leaves key at 0, and the menu waits on.
        if (!key && click) {
            const u16 chosen = OverlayMenuChoice();
            if (chosen >= 2 && chosen <= 4) key = (i16)chosen;
        }
        if (!key) continue;
        PlaySfx(24, 127);
        if (key == 2) {
            StartPlayBack(1, UserCarRecord);
            SetReplayCameras(0x800000);
            return 0;
        }
        if (key == 3) {
            ResumeAllSfx();
            return 0;
        }
        if (key == 4) {
            ShowRaceFrameAlone(window);
            // Only a yes ends the race. After a no the menu is drawn again, since the plain frame
            // has replaced it, and the loop goes on.
            if (AskYesNo(GameText(TEXT_QUIT_QUESTION))) return 1;
            RedrawPauseMenu(window);
        }
    }
}
