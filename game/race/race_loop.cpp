// The race loop, the per-frame input and clock step, and the frame's drawing.
#include "game/race/race_loop.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/timer.h"
#include "engine/display2d/mouse.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/instance_draw.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/car_sounds.h"
#include "game/presentation/hud.h"
#include "game/presentation/messages.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/racing_line_markers.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/race/car_geometry.h"
#include "game/race/car_movement.h"
#include "game/race/controls.h"
#include "game/race/cars.h"
#include "game/race/debug/debug_overlay.h"
#include "game/race/driver_assists.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/credits.h"
#include "game/shell/net_race.h"
#include "game/track/car_track.h"
#include "game/track/race_world.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "platform/platform.h"
#include "platform/net_pipes.h"

namespace {

// Keyboard scan codes: Escape, O and the two shift keys, then the letters D, B, U and G, which
// RaceLoop wants held together.
constexpr u8 SC_ESC = 0x01, SC_O = 0x18, SC_LSHIFT = 0x2A, SC_RSHIFT = 0x36;
constexpr u8 SC_D = 0x20, SC_B = 0x30, SC_U = 0x16, SC_G = 0x22;
constexpr u32 MAX_FRAME_POLYGONS = 10000;

// Kept between passes and cleared by RaceLoop at its start. lastStepped is the timer reading the
// next step's length is measured from, so whatever must not count as race time (the pause menu,
// the prompt after a replay) moves it forward. previousPass serves the frame rate alone, and
// havePrevious keeps the first pass from measuring against 0.
struct LoopState {
    u32 lastStepped;
    u32 previousPass;
    bool havePrevious;
    u32 maxPolygons;
};
LoopState L;

bool HumanCar(u16 car) { return CarTable[car]->CarType == CAR_USER; }

// Builds the path as BasePath, a backslash (character 92) and the file name. A path that would be
// cut short is reported and nothing is saved, so no picture lands under a truncated name.
void SaveDump(const char *format, u16 counter) {
    char name[SHELL_NAME_BYTES];
    char file[32];
    snprintf(file, sizeof file, format, counter);
    if ((u32)snprintf(name, sizeof name, "%s%c%s", BasePath, 92, file) >= sizeof name) {
        Error(ERR_MINOR, EC_FILES, "Screen dump name too long\n");
        return;
    }
    SaveWindow(RaceWindow, name);
}

// A single request goes before a running sequence, and the sequence's clock stands still on that
// call. Both advance ScreenshotCounter, so a single dump also leaves a gap in the anim numbers.
void ScreenDumps() {
    if (ScreenshotRequest) {
        SaveDump("snap.raw", 0);
        ++ScreenshotCounter;
        ScreenshotRequest = 0;
        ShowScreenSavedMessage(0);
    } else if (ScreenSequenceOn) {
        const i32 interval = GameConfig.SaveScreenSequenceInterval;
        ScreenSequenceAccum += FrameTicks;
        // A zero or negative interval would dump every pass for ever.
        if (interval > 0 && ScreenSequenceAccum >= interval) {
            // The interval is subtracted, not the sum cleared, so the remainder counts towards the
            // next dump: with an interval of 50 and a sum of 56, 6 ticks stay. At most one dump is
            // made in a call.
            ScreenSequenceAccum -= interval;
            SaveDump("anim%04d.raw", ScreenshotCounter);
            ++ScreenshotCounter;
        }
    }
}

// Race-position messages for one camera's watched car.
void PositionMessages(CameraControl *camera, u16 slot) {
    if (!camera || SplitScreen || !CarIsValid((i16)camera->FollowedCar)) return;
    const CarControl *c = CarTable[camera->FollowedCar];
    // RacePos already holds the new place, so the car just overtaken is one further back: a car
    // that moved from 5 to 4 names the car now at 5. 0xFFFF means no car holds that place, and no
    // name is shown.
    if (c->Flags & CF_GAINED_PLACE) {
        const u16 behind = CarAtRacePosition((i16)(c->RacePos + 1));
        if (behind != 0xFFFF) ShowCarAheadName(slot, behind);
    }
    if (c->Flags & CF_LOST_PLACE) {
        const u16 ahead = CarAtRacePosition((i16)(c->RacePos - 1));
        if (ahead != 0xFFFF) ShowCarBehindName(slot, ahead);
    }
}

// A player's display panel is on (player 2's counts with split screen).
bool PanelShown() {
    return (CameraControls[0] && DisplayPanelIsOn(CameraControls[0])) ||
           (SplitScreen && CameraControls[1] && DisplayPanelIsOn(CameraControls[1]));
}

void PerCarTimers() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        MessageSlot &m = MessageSlots[car];
        // Clamped before the subtraction, so the last, partial frame ends at 0 instead of running
        // past it.
        m.TimeLeft = m.TimeLeft > FrameTicks ? m.TimeLeft - FrameTicks : 0;
        i16 &pending = PendingPenaltyTimer[car];
        if (pending) {
            // Zero means no penalty is waiting. The timer is set back to 0 before the penalty is
            // imposed, so one countdown gives one penalty.
            pending = (i16)(pending - FrameTicks);
            if (pending <= 0) {
                pending = 0;
                ImposeStopGoPenalty((u16)car);
            }
        }
    }
}

// One step of the world by the FrameTicks that RaceLoop has already made even. The cars move
// first, so the messages, effects and sounds after them work from this frame's positions.
void StepWorld() {
    UpdateCars();
    PositionMessages(CameraControls[0], 0);
    if (SplitScreen) PositionMessages(CameraControls[1], 1);
    UpdateEffects();
    if (WeatherEnabled) UpdateWeather();
    UpdateSkidMarks();
    UpdateAnimations();
    UpdatePassBySounds(CameraControls[0]);
    UpdateCarSounds();
    if (ReplayCaptionTimer > 0) ReplayCaptionTimer = (i16)(ReplayCaptionTimer - FrameTicks);
    if (!PlayBackPlaying && !RacePaused) PerCarTimers();
}

// The pause menu; its result, 0 to go on.
i16 PauseMenu() {
    const u32 start = ReadTimer();
    WPauseGameTime();
    InGameMenuActive = 1;
    // A demonstration run shows no menu: a pause there counts as the choice to end.
    i16 result = (GameConfig.Flags & GCF_DEMO_RUN) ? 1 : InGameMenuLoop(RaceWindow);
    WResumeGameTime();
    // Player 0's menu choice rules in a network race. That machine hands its result over, while
    // the others ask with 0xFFFF and replace their own result with the command they get; 0xFFFF in
    // return leaves their own standing.
    if (NetworkRace && !PlayBackActive) {
        if (GetLocalPlayer() != 0) {
            const u16 command = NetGetRemoteCommand(0xFFFF);
            if (command != 0xFFFF) result = (i16)command;
        } else {
            NetGetRemoteCommand((u16)result);
        }
    }
    // When the race is to end, InGameMenuActive stays set, and RaceLoop then skips the drawing for
    // the rest of its last pass.
    if (result == 0)
        InGameMenuActive = 0;
    else
        RaceEndRequested = 1;
    RacePaused = 0;
    // Takes the time spent in the menu out of the next step. With lastStepped at 1000 and 500
    // ticks in the menu it becomes 1500, and the gap measured next is only the racing part.
    L.lastStepped += ReadTimer() - start;
    return result;
}

} // namespace

// A gap of 1 gives 2, 7 stays 7 and 37 gives 10. The lower limit matters because RaceLoop clears
// the lowest bit afterwards, and a 1 would become a step of no length. Above the upper limit the
// race runs slower than the clock instead of taking one long step.
u16 FrameTicksFromGap(u16 gap) {
    if (gap > 10) return 10;
    if (gap < 2) return 2;
    return gap;
}

// The flag carries the inactive state from pass to pass, so the mouse and keyboard are reacquired
// once, on the first pass after the window becomes active again, not on each pass.
void RaceWindowMaintenance(u16 *flag) {
    WProcessMessages();
    if (!WIsAppActive()) {
        *flag = 1;
    } else if (*flag) {
        WReacquireMouse();
        WReacquireKeyboard();
        *flag = 0;
    }
}

// Acts by the signed gap to the target. Below 1000, negative gaps included, the brake is set to
// 3500. From 1000 to 2499 the throttle is raised to at least the gap and the brake to at least
// 4000 - gap / 2: a gap of 1500 gives 1500 and 3250. At 1000 the formula gives 3500 too, so the
// brake does not jump there. From 2500 on the driver's controls are left alone.
void TrainerBrakeAssist(u16 car) {
    if (!CarIsValid(ChaseTargetCar)) return;
    CarControl *c = CarTable[car];
    const i32 gap = SignedCarGap(CarTable[ChaseTargetCar], c);
    if (gap < 1000) {
        c->brake = 3500;
    } else if (gap < 2500) {
        i32 throttle = c->throttle > gap ? c->throttle : gap;
        c->throttle = (i16)(throttle > 4095 ? 4095 : throttle);
        i32 brake = 4000 - gap / 2;
        if (c->brake > brake) brake = c->brake;
        c->brake = (i16)(brake > 3500 ? 3500 : brake);
    }
}

// Settles the controls, frame length and random index before RaceLoop steps the world. During a
// replay PlayBackFrame takes the place of polling and recording; in a live race the order is poll,
// exchange, clock, assists, record.
i16 CheckNetworkSync() {
    if (PlayBackActive) {
        if (PlayBackFrame((u16)UserCarRecord)) {
            // The prompt after the replay is not race time.
            L.lastStepped = ReadTimer();
            // The replay over, each camera is back on its car in the standard view.
            for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k) {
                CameraControl *camera = CameraControls[k];
                ResetCameraView(camera);
                if (camera) SetStandardView(camera->OwnCar);
            }
        }
    }
    // Tested again after PlayBackFrame, since the end of a replay can change both words within
    // this call.
    if (!RacePaused && !PlayBackActive) {
        ReadJoysticks();
        if (NetworkRace) {
            const i16 own = GameConfig.PlayerCars[MyCar];
            if (CarIsValid(own)) {
                PollCarControls((u16)own);
                const CarControl *c = CarTable[own];
                NetSyncRecord sent{};
                sent.steer = c->steer;
                sent.brake = c->brake;
                sent.throttle = c->throttle;
                // The bits must match the unpacking of the received records below: 0x1 and 0x2
                // gear up and down, 0x8 brake help, 0x10 tyre change, 0x20 steering help, 0x40
                // automatic gears.
                sent.flags = (u8)((c->UpGearFlag ? 0x1 : 0) | (c->DnGearFlag ? 0x2 : 0) |
                                  (c->AutoBrakeFlag ? 0x8 : 0) | (c->ChangeTyreFlag ? 0x10 : 0) |
                                  (c->SteeringAssistFlag ? 0x20 : 0) | (c->AutoGearFlag ? 0x40 : 0));
                sent.frameTicks = FrameTicks;
                // Only the low byte of the position travels, enough for the receivers to compare
                // with their own copy of this car.
                sent.x = (u8)c->xp;
                sent.player = (u8)GetLocalPlayer();
                NetSendSyncRecord(&sent);
                // A frame some player's record never came for is not stepped:
                // nothing of it reaches the race.
                if (NetFrameHeld()) return 0;
            }
            // The longest frame among the players becomes the length for this machine too, so the
            // races advance by the same ticks: with 4 here and 6 and 3 received, FrameTicks is 6.
            u16 largest = FrameTicks;
            for (i16 p = 0; p < GameConfig.NetPlayers && p < 8; ++p) {
                if (p == (i16)GetLocalPlayer()) continue;
                const NetSyncRecord *got = NetReceivedSync((u16)p);
                const i16 car = GameConfig.PlayerCars[p];
                // Without a record the player's car keeps the controls it had.
                if (!got || !CarIsValid(car)) continue;
                CarControl *c = CarTable[car];
                c->steer = got->steer;
                c->throttle = got->throttle;
                c->brake = got->brake;
                c->UpGearFlag = got->flags & 0x1 ? 1 : 0;
                c->DnGearFlag = got->flags & 0x2 ? 1 : 0;
                c->AutoBrakeFlag = got->flags & 0x8 ? 1 : 0;
                c->ChangeTyreFlag = got->flags & 0x10 ? 1 : 0;
                c->SteeringAssistFlag = got->flags & 0x20 ? 1 : 0;
                c->AutoGearFlag = got->flags & 0x40 ? 1 : 0;
                if (got->frameTicks > largest) largest = got->frameTicks;
                // Compared before this frame's step, while both sides hold the position the last
                // step left. Positions that differ by a multiple of 256 pass as equal.
                if (IpxSyncCheck && got->x != (u8)c->xp) {
                    Printf("Sync Error!\n");
                    SyncErrorFlag = 1;
                }
            }
            FrameTicks = largest;
        }
        // The clock must move before the random index is set from it, and by the agreed
        // FrameTicks, so that each machine draws from the same table entry in this frame.
        RaceClock += FrameTicks;
        SetRandomIndex(RaceClock);
        for (i16 car = 0; car < NumCars; ++car) {
            if (!CarIsValid(car) || !HumanCar((u16)car)) continue;
            CarControl *c = CarTable[car];
            // In a network race the own car was polled before sending, and the others hold
            // received controls that polling here would overwrite.
            if (!NetworkRace) PollCarControls((u16)car);
            if (c->AutoBrakeFlag && (GameConfig.Flags & GCF_PRACTICE)) TrainerBrakeAssist((u16)car);
            if (c->AutoBrakeFlag) BrakeAssist((u16)car);
        }
        if (StartGo)
            for (i16 car = 0; car < NumCars; ++car)
                if (CarIsValid(car) && !HumanCar((u16)car)) CarTable[car]->HandBrakeFlag = 0;
        // Recorded after the assists, so the frame kept holds the controls as they finally stand.
        RecordPlayBackFrame((u16)UserCarRecord);
    } else if (!RacePaused) {
        // A replay restarts the draws from RaceClock as well, but the clock is not advanced here.
        SetRandomIndex(RaceClock);
    }
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const bool human = HumanCar((u16)car);
        if (human) ResolveGearShift((u16)car);
        UpdateTrackLookAhead((u16)car);
        // Facing the wrong way the brake help must not bite.
        if (human && CarFacesWrongWay((u16)car)) CarTable[car]->TargetSpeed = 10000;
    }
    return 0;
}

// In modes 0 and 1 the search goes by car number, wraps at both ends and skips cars that are not
// valid; with no other valid car it comes back to the one given.
u16 NextCarToWatch(u16 car, bool forward) {
    if (GridStartMode == 0 || GridStartMode == 1) {
        if (NumCars <= 0) return car;
        i32 next = car;
        for (i16 tries = 0; tries < NumCars; ++tries) {
            next += forward ? 1 : -1;
            if (next >= NumCars) next = 0;
            if (next < 0) next = NumCars - 1;
            if (CarIsValid((i16)next)) return (u16)next;
        }
        return car;
    }
    if (GridStartMode == 2) {
        if (!CarIsValid((i16)car)) return car;
        // Mode 2 goes by race place, where forward means towards the lead. It wraps: with 20 cars,
        // forward from place 1 gives 0 and so place 20. When no car holds the place, the watch
        // stays where it is.
        i32 position = CarTable[car]->RacePos + (forward ? -1 : 1);
        if (position < 1) position = NumCars;
        if (position > NumCars) position = 1;
        const u16 found = CarAtRacePosition((i16)position);
        return found == 0xFFFF ? car : found;
    }
    return forward;
}

void ListDebugCars() {
    Printf("--------------------------\n");
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        Printf("Car %d. %s, ", car, HumanCar((u16)car) ? "USER" : "AUTO");
        Printf("TSct %d\n", CarTable[car]->TrackSection);
    }
    Printf("--------------------------\n");
}

u32 MostPolygonsDrawn() { return L.maxPolygons; }

// Both cameras are moved and their views updated before the panels and race displays, which go on
// top of the pictures. Without split screen only camera 0 is handled.
void DrawRaceFrame() {
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k) {
        CameraControl *camera = CameraControls[k];
        if (!camera) continue;
        StepCamera(camera);
        SelectViewSections(camera);
        if (camera->ViewPort != NO_HANDLE) UpdateViewPort(camera->ViewPort);
    }
    if (RacePort != NO_HANDLE) UpdateSpritePort(RacePort);
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k)
        if (CameraControls[k]) DrawCameraPanel(CameraControls[k]);
    if (SplitScreen && RacePlayers == 2 && RacePort != NO_HANDLE) SetCurrentSpritePort(RacePort);
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k)
        if (CameraControls[k]) DrawRaceHud(CameraControls[k]);
    if (DebugAllCars > 0 || DebugDisplay || ToolSwitches.Scanner || ToolSwitches.Graph) DrawDebugOverlay();
    ClearDebugText();
    // Counts at or over the limit are left out of the maximum. Both counters are cleared after the
    // frame's drawing, so each drawn frame is counted from zero.
    if (PolygonsDrawn > L.maxPolygons && PolygonsDrawn < MAX_FRAME_POLYGONS)
        L.maxPolygons = PolygonsDrawn;
    ObjectsDrawn = 0;
    PolygonsDrawn = 0;
    if (GameConfig.Flags & GCF_DEMO_RUN) DrawCredits();
}

// Each pass reads input, settles the frame length, steps the world if the race is live, then
// draws. A nonzero end does not leave at once: the pass is finished first, and the first code set
// is kept.
i32 RaceLoop(EventResultRecord *results) {
    DebugAllCars = 0;
    // A screen dump asked for, or a sequence of them left running, as the
    // last race ended is no key of this one.
    ScreenshotRequest = 0;
    ScreenSequenceOn = 0;
    // The tools start each race off, and the last world's markers are gone.
    ResetDebugTools();
    ClearMarkerObjects();
    i32 frames = 0;
    // Starting as inactive makes the first pass with an active window reacquire the mouse and
    // keyboard.
    WindowInactive = 1;
    L = LoopState{};
    bool firstPass = true;
    if (NetworkRace) {
        InitNetPlayerList(GameConfig.NetPlayers);
        NetGetRemoteCommand(0xFFFF);
    }
    if (!PlayBackPlaying) L.lastStepped = ReadTimer();
    ApplyDetailLevel();
    if (RaceLoopStartHook) RaceLoopStartHook();

    for (;;) {
        const u32 now = ReadTimer();
        // The timer runs at 100 ticks a second: passes 4 ticks apart give 25. Two passes in the
        // same tick would divide by zero and are shown as 100.
        if (L.havePrevious)
            FramesPerSecond = now == L.previousPass ? 100 : (u16)(100 / (now - L.previousPass));
        L.previousPass = now;
        L.havePrevious = true;

        RaceWindowMaintenance(&WindowInactive);
        u16 mouseX, mouseY;
        RaceMouseButtons = ReadMouseMotion(&mouseX, &mouseY);
        RaceMouseDX = (i16)mouseX;
        RaceMouseDY = (i16)mouseY;
        // Read after the window maintenance, so it tells the state of this pass; an inactive
        // window pauses the race below.
        const bool wasInactive = WindowInactive != 0;

        UpdateKeyTable();
        const bool shift = KeyDown(SC_LSHIFT) || KeyDown(SC_RSHIFT);
        if (KeyDown(SC_D) && KeyDown(SC_B) && KeyDown(SC_U) && KeyDown(SC_G)) {
            ListDebugCars();
            DumpWindow(RaceWindow);
            WaitForKey(SC_ESC);
        }
        if (KeyNewlyPressed(SC_O) && shift && !DebugDisplay) CycleDetailMode();

        // The race fades in over its first frames; a replay shown after the
        // session's fade-out fades in again.
        StepFade();
        if (firstPass) StartPaletteFade(8);
        if (PlayBackActive) FadeScreenIn(30);
        firstPass = false;

        i32 end = DemoMode ? DemoRaceKeys() : HandleRaceKeys();
        if (wasInactive) RacePaused = 1;
        if (RacePaused) {
            const i16 result = PauseMenu();
            if (result && !end) end = result;
        }

        if (!PlayBackActive) {
            const u32 t = ReadTimer();
            FrameTicks = FrameTicksFromGap((u16)(t - L.lastStepped));
            L.lastStepped = t;
        } else {
            // The replay's time is not measured here, but lastStepped is kept current so that the
            // live race does not start again with the whole replay as its gap.
            L.lastStepped = ReadTimer();
        }
        if (!RacePaused) CheckNetworkSync();
        // Asked after CheckNetworkSync, which sends this frame's record and may find that another
        // player's has not come. A held frame is neither stepped nor counted.
        const bool held = NetworkRace && !RacePaused && !PlayBackActive && NetFrameHeld();
        // Taken after CheckNetworkSync, so in a network race it is the agreed length that is
        // split. The odd tick is remembered before the bit is cleared.
        const bool odd = FrameTicks & 1;
        FrameTicks &= (u16)~1u;

        bool stepped = false;
        // Only the pass that left a replay comes here paused: the live race it
        // brought back waits for the menu, unmoved.
        if (!PlayBackPlaying && !RacePaused && !held) {
            if (!RacePaused) {
                if (UpdateRaceTimers(results) && !end) end = 1;
                if (odd && CarIsValid(0)) {
                    // Two odd frames make up one pair of ticks. Lengths of 5 and 5 become 4 and 6:
                    // the first sets the carry bit, the second clears it and adds 2, so no time is
                    // lost and the steps stay even.
                    u32 &carry = CarTable[0]->Flags2;
                    if (carry & CF2_ODD_TICK) {
                        FrameTicks = (u16)(FrameTicks + 2);
                        carry &= ~CF2_ODD_TICK;
                    } else {
                        carry |= CF2_ODD_TICK;
                    }
                }
                // Derived from the final even length, after the carry: 6 ticks give 3 and 0.06
                // seconds.
                HalfFrameTicks = FrameTicks >> 1;
                FrameSeconds = (float)FrameTicks * 0.01f;
            }
            StepWorld();
            SteppedRandomIndex = RandomIndex();
            stepped = true;
            // The hash is taken after the whole step, so it describes the state this frame ended
            // in.
            if (NetworkRace && !PlayBackActive) NetFrameStepped(RaceStateHash());
        }
        // A dump is of the picture just drawn: the buffer to be drawn next is
        // blank until then.
        if (!InGameMenuActive && RaceDrawFrames) {
            if (PanelShown()) RelockPortSurface(RaceWindow);
            DrawRaceFrame();
            ScreenDumps();
            DumpWindow(RaceWindow);
        } else {
            // Requests are still served on passes that draw nothing.
            ScreenDumps();
        }
        // Paused, held and replay passes are left out, so the result counts live race frames
        // alone.
        if (!PlayBackActive && !RacePaused && !held) ++frames;
        // The hook learns whether the world moved in this pass and can end the race with a nonzero
        // code.
        if (RaceLoopHook) {
            const i32 code = RaceLoopHook(stepped);
            if (code && !end) end = code;
        }
        // A network race ends on every machine after the frame in which a
        // peer left or was lost.
        if (NetworkRace && RaceEndRequested && !end) end = 1;
        if (end) break;
    }
    if (NetworkRace) NetLeaveRace();
    return frames;
}
