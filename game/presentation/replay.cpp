// The replay recorder and player. A replay stores no car positions: it puts
// back one snapshot of every car and of the race's own state, then runs the
// ordinary simulation again with the recorded frame lengths, clocks, weather
// and user inputs, so the same code computes the same race.
#include "game/presentation/replay.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/replay_state.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/sound_effects.h"
#include "game/race/ai_speed.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_loop.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/car_effects.h"
#include "game/track/skid_marks.h"
#include "game/track/track_animations.h"
#include "game/track/weather.h"
#include "platform/platform.h"

// Records one entry per frame into a fixed buffer and plays the entries back through the live
// race's own variables. AllocPlayBack must come first; RecordPlayBackFrame then fills entries
// until the buffer is full. StartPlayBack saves the live race and rewinds, and PlayBackFrame acts
// on the current command once per call, with PlayBackEntry putting one recorded frame back. When
// the replay is left, the saved live race is restored and PlayBackFrame returns 1. PB holds the
// buffers and indices that all of these share, while the per-car snapshots and inputs hang from
// CarLinks.
ReplayState PB;
u8 ReplayEnabled = 1;
char ReplayCaption[REPLAY_CAPTION_BYTES];
u16 PlayBackActive;
u16 PlayBackPlaying;
u16 PlayBackCommand;
// While this is false, RestoreRefresh puts back the cars but leaves the race's own state as it is.
bool PlayBackStartStateKept = true;
// When set, this replaces the whole body of PlayBackFrame, and its result is returned unchanged.
i16 (*PlayBackFrameHook)(u16 car);

namespace {

constexpr u8 SC_SPACE_KEY = 57, SC_KEYPAD_0 = 82, SC_P = 25;
constexpr u16 TEXT_CAMERAS_FIXED = 340, TEXT_REPLAY_OVER = 395;

// Validity is tested first, so the table is not read for a bad index.
bool UserCar(i16 car) { return CarIsValid(car) && CarTable[car]->CarType == CAR_USER; }

// The hook thread reads the replay's words too.
void SetPlaying(u16 value) { std::atomic_ref<u16>(PlayBackPlaying).store(value, std::memory_order_relaxed); }
void SetCommand(u16 value) { std::atomic_ref<u16>(PlayBackCommand).store(value, std::memory_order_relaxed); }

void Free(void *block) {
    if (block) QFree(block);
}

template <typename T> T *Alloc(u32 bytes, const char *tag) {
    void *block = QMalloc(bytes, tag);
    // Unwritten bytes would reach files as whatever the heap held.
    if (block) memset(block, 0, bytes);
    return (T *)block;
}

PlayBackInput PackInput(const CarControl *c) {
    PlayBackInput in{};
    in.steer = c->steer;
    in.brake = c->brake;
    in.throttle = c->throttle;
    // One byte carries both values: the tyre choice in the low seven bits and the change request
    // in the top bit. Choice 3 with a change requested is stored as 0x83.
    in.Tyres = (u8)((c->PitTyres & 0x7F) | (c->ChangeTyreFlag ? 0x80 : 0));
    // The position in this array is the bit number, and UnpackInput reads the same numbers back,
    // so the two must change together. Up-gear and handbrake alone give bits 0 and 3, a Flags
    // value of 9.
    const u8 flags[8] = {c->UpGearFlag, c->DnGearFlag, c->ReverseFlag, c->HandBrakeFlag,
                         c->AutoBrakeFlag, (u8)(c->AutoTyreFlag != 0), c->SteeringAssistFlag,
                         c->AutoGearFlag};
    for (u16 bit = 0; bit < 8; ++bit)
        if (flags[bit]) in.Flags |= (u8)(1u << bit);
    return in;
}

// The inverse of PackInput, except that a flag which held some other nonzero value comes back as
// 1.
void UnpackInput(CarControl *c, const PlayBackInput &in) {
    c->steer = in.steer;
    c->brake = in.brake;
    c->throttle = in.throttle;
    c->PitTyres = (u8)(in.Tyres & 0x7F);
    c->ChangeTyreFlag = (u8)(in.Tyres >> 7);
    auto bit = [&](u16 n) { return (u8)((in.Flags >> n) & 1); };
    c->UpGearFlag = bit(0);
    c->DnGearFlag = bit(1);
    c->ReverseFlag = bit(2);
    c->HandBrakeFlag = bit(3);
    c->AutoBrakeFlag = bit(4);
    c->AutoTyreFlag = bit(5);
    c->SteeringAssistFlag = bit(6);
    c->AutoGearFlag = bit(7);
}

// User cars save their control block, the first part of the model and the entry number the
// snapshot belongs to. Other cars save the control block alone, as the simulation works out their
// driving again.
void TakeRefresh() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarTable[car] || !CarLinks[car].refresh) continue;
        if (CarTable[car]->CarType == CAR_USER && CarLinks[car].model) {
            UserRefresh *r = (UserRefresh *)CarLinks[car].refresh;
            memcpy(&r->Car, CarTable[car], sizeof(CarControl));
            memcpy(r->Model, CarLinks[car].model, REFRESH_MODEL_BYTES);
            r->Frame = PB.recordIndex;
        } else {
            memcpy(CarLinks[car].refresh, CarTable[car], sizeof(CarControl));
        }
    }
    // A nonzero result means the block no longer fits the size measured in AllocPlayBack. It is
    // reported as a minor error and recording goes on.
    if (PB.refreshRace && SaveRaceBlock(PB.refreshRace, PB.refreshRaceBytes, false))
        Error(ERR_MINOR, EC_TABLES, "Race state changed size since the replay was allocated\n");
}

// The snapshot back: every byte but the view block, which follows the camera.
void RestoreRefresh() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarTable[car] || !CarLinks[car].refresh) continue;
        // Both kinds of snapshot are read through this one pointer, which relies on the control
        // block being the first member of UserRefresh.
        const CarControl *saved = (const CarControl *)CarLinks[car].refresh;
        if (CarTable[car]->CarType == CAR_USER && CarLinks[car].model)
            memcpy(CarLinks[car].model, ((const UserRefresh *)saved)->Model, REFRESH_MODEL_BYTES);
        memcpy((u8 *)CarTable[car] + CAR_VIEW_BLOCK_BYTES, (const u8 *)saved + CAR_VIEW_BLOCK_BYTES,
               sizeof(CarControl) - CAR_VIEW_BLOCK_BYTES);
    }
    if (PB.refreshRace && PlayBackStartStateKept)
        RestoreRaceBlock(PB.refreshRace, PB.refreshRaceBytes, false);
    PB.refreshSlot = 0;
}

// Effects, messages, animated objects and skid marks belong to the moment
// left; a jump starts them afresh (the race state then brings its own back).
void ResetAfterJump() {
    ResetEffects();
    ClearMessageTimers();
    ResetAnimations();
    ResetSkids();
    InGameMenuActive = 0;
}

} // namespace

// Plays the entry at the play index.
void PlayBackEntry() {
    const PBGlobal &e = PB.globals[PB.playIndex];
    if (PB.jumped) ResetAfterJump();
    RaceClock = e.RaceClock;
    // The random index follows the recorded clock, so random draws made during this frame start
    // from the same place each time the entry is played.
    SetRandomIndex(e.RaceClock);
    AISpeed.DamageEffects = e.AIDamageEffects;
    FrameTicks = e.FrameTicks;
    if (WeatherEnabled) {
        KeepPreviousRainLevel();
        RainLevel = e.RainLevel;
        SprayDistance = e.SprayDistance;
    }
    for (i16 car = 0; car < NumCars; ++car)
        if (CarTable[car] && CarLinks[car].playBackInput && CarTable[car]->CarType == CAR_USER)
            UnpackInput(CarTable[car], ((const PlayBackInput *)CarLinks[car].playBackInput)[PB.playIndex]);
    // The snapshot goes in after the inputs and overwrites them in the car. That is harmless
    // because RecordPlayBackFrame takes both from the same car state in one call.
    if (e.Refresh) RestoreRefresh();
    // A full ring ends at N itself: wrapping there would never meet the end.
    if (++PB.playIndex >= PB.frames && PB.playIndex != PB.recordIndex) PB.playIndex = 0;
    // Cars may just have been moved by the snapshot, so the table of who is in which section is
    // rebuilt before the simulation uses it.
    FillSectionOccupancy();
    ++PB.played;
}

namespace {

// Back to the start of the recording's refresh.
void ToStart(i16 car) {
    PB.startFrame = 0;
    if (PB.refreshCount >= 1 && UserCar(car)) {
        PB.refreshSlot = 0;
        PB.startFrame = ((const UserRefresh *)CarLinks[car].refresh)->Frame;
    }
    PB.playIndex = PB.startFrame;
    PB.oldestSlot = 0;
}

// The counterpart of StorePlayBackCars. It copies whole control blocks and whole models, unlike
// RestoreRefresh, which spares the view block and restores part of the model.
void RestoreLiveRace() {
    // The replay's effects go; the live race's went at the replay's start.
    ResetEffects();
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarTable[car] || !PB.store[car]) continue;
        memcpy(CarTable[car], PB.store[car], sizeof(CarControl));
        if (CarTable[car]->CarType == CAR_USER && CarLinks[car].model)
            memcpy(CarLinks[car].model, PB.store[car] + sizeof(CarControl), sizeof(CarModel));
    }
    RaceClock = PB.storeClock;
    if (WeatherEnabled) {
        RainLevel = PB.storeRain;
        SprayDistance = PB.storeSpray;
    }
    if (PB.storeRace) RestoreRaceBlock(PB.storeRace, PB.storeRaceBytes, true);
    ForgetEffectSlots();
    FillSectionOccupancy();
}

// The prompt after a replay: a short wait for a key over the last picture.
void ReplayOverPrompt() {
    while (KeyHit()) GetKey();
    const char *text = GameText(TEXT_REPLAY_OVER);
    if (HudFont != 0xFFFF && text) {
        const i32 x = GameConfig.ScreenWidth / 2 - StringWidth(text, HudFont) / 2;
        const i32 y = GameConfig.ScreenHeight / 2 - StringHeight(text, HudFont) / 2;
        DrawString(text, x, y, HudFont, 0);
    }
    DumpWindow(RaceWindow);
    // Waits at most 200 times 20. The keys were drained before the text went up, so a press left
    // over from the replay does not end the wait.
    for (u16 k = 0; k < 200 && !KeyHit(); ++k) Wait(20);
}

// Ends the replay without restoring the race itself. Clearing PlayBackActive and moving the play
// index to the record index makes the rest of the same PlayBackFrame call skip playing and fall
// into RestoreLiveRace.
void LeaveReplay() {
    PlayBackActive = 0;
    PB.playIndex = PB.recordIndex;
    PB.startMark.set = PB.endMark.set = false;
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k) {
        CameraControl *camera = CameraControls[k];
        // A camera goes back to its own car only if that car is still racing; otherwise it stays
        // with the car it follows.
        if (camera && camera->FollowedCar != camera->OwnCar && CarIsRacing((i16)camera->OwnCar))
            SetCameraCar(camera, camera->OwnCar);
    }
    InGameMenuActive = 1;
    PauseAllSfx();
    if (RaceDrawFrames) DrawRaceFrame();
    ReplayOverPrompt();
}

void PlayJumped() {
    // The mark makes PlayBackEntry clear effects, messages and skids before it applies the entry.
    PB.jumped = true;
    PlayBackEntry();
}

} // namespace

u32 PlayBackRingFrames(i32 laps) {
    if (laps > 32) laps = 32;
    if (laps < 0) laps = 0;
    // With laps held to 0 through 32, the size runs from 3000 to 22200 entries; a race of 3 laps
    // gets 4800.
    return (u32)(laps + 5) * 600;
}
u32 PlayBackRecordIndex() { return PB.recordIndex; }
u32 PlayBackPlayIndex() { return PB.playIndex; }
bool PlayBackRingFull() { return PB.ringFull; }
u32 PlayBackFramesPlayed() { return PB.played; }
bool ReplayCamerasOn() { return PB.camerasOn; }

void SetReplayCaption(u32 text, const char *name) {
    // A failed format leaves an empty caption, which the HUD skips. The loop below raises plain a
    // to z and leaves other characters alone.
    if (FormatGameText(ReplayCaption, sizeof ReplayCaption, text, "s", name) < 0) ReplayCaption[0] = 0;
    for (char *p = ReplayCaption; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
    ReplayCaptionTimer = REPLAY_CAPTION_TICKS;
}

i16 AllocPlayBack() {
    if (!ReplayEnabled) return 0;
    // Freeing first lets this be called again for a new race without leaking the old buffers. It
    // also clears PlayBackActive when buffers existed, which would otherwise make ResetPlayBack
    // return early.
    FreePlayBack();
    PB.frames = PlayBackRingFrames(GetRaceLapCount());
    PB.globals = Alloc<PBGlobal>(PB.frames * (u32)sizeof(PBGlobal), "PBGlobals array");
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
        // A car missing from the table now gets no buffers, and the record, store and restore
        // loops pass over it, so the cars must exist before this call.
        if (!CarTable[car]) continue;
        PB.store[car] = Alloc<u8>(PB_STORE_BYTES, "Space for PB car store");
        if (CarTable[car]->CarType == CAR_USER) {
            CarLinks[car].refresh = Alloc<UserRefresh>(sizeof(UserRefresh), "Space for USER refreshes");
            CarLinks[car].playBackInput =
                Alloc<PlayBackInput>(PB.frames * (u32)sizeof(PlayBackInput), "Space for USER inputs");
        } else {
            CarLinks[car].refresh = Alloc<AutoRefresh>(sizeof(AutoRefresh), "Space for AUTO refreshes");
        }
    }
    // The two sizes are measured once and passed back with each save and restore. The first is for
    // the snapshot a replay starts from, the second for the live race set aside meanwhile.
    PB.refreshRaceBytes = RaceBlockBytes(false);
    PB.storeRaceBytes = RaceBlockBytes(true);
    PB.refreshRace = PB.refreshRaceBytes ? Alloc<u8>(PB.refreshRaceBytes, "Space for PB race state") : nullptr;
    PB.storeRace = PB.storeRaceBytes ? Alloc<u8>(PB.storeRaceBytes, "Space for PB race store") : nullptr;
    PB.allocated = true;
    PB.played = 0;
    ResetPlayBack();
    return 0;
}

void FreePlayBack() {
    if (!PB.allocated) return;
    Free(PB.globals);
    for (u16 car = 0; car < MAX_CARS; ++car) {
        Free(PB.store[car]);
        Free(CarLinks[car].refresh);
        Free(CarLinks[car].playBackInput);
        // These pointers live in CarLinks, outside PB, so resetting PB below does not clear them
        // and a second free would follow.
        CarLinks[car].refresh = CarLinks[car].playBackInput = nullptr;
    }
    Free(PB.refreshRace);
    Free(PB.storeRace);
    PB = ReplayState{};
    PlayBackActive = 0;
    SetPlaying(0);
    SetCommand(0);
}

void ResetPlayBack() {
    // A replay runs the start signal again: the recording it plays must stay.
    if (PlayBackActive) return;
    PB.cameraTimer = REPLAY_CAMERA_TICKS;
    PB.camerasOn = true;
    ReplayCaption[0] = 0;
    ReplayCaptionTimer = 0;
    PB.ringFull = false;
    PlayBackActive = 0;
    SetPlaying(0);
    PB.jumped = false;
    // Larger than any buffer length, so the first frame recorded after a reset takes the snapshot.
    PB.refreshCounter = 65535;
    PB.startMark = PB.endMark = ReplayMark{PB_UNSET, PB_UNSET, PB_UNSET, false};
    PB.recordIndex = PB.refreshSlot = PB.refreshCount = 0;
}

void RecordPlayBackFrame(u16) {
    if (!PB.allocated || (GameConfig.Flags & GCF_DEMO_RUN) || PB.ringFull) return;
    PBGlobal &e = PB.globals[PB.recordIndex];
    // In a buffer of 4800 the first frame compares 65535 with 4799 and takes the snapshot, setting
    // the counter to 0. The last frame arrives with 4798, still below, so one recording holds a
    // single snapshot, at entry 0.
    if ((i32)PB.refreshCounter < (i32)(PB.frames - 1)) {
        ++PB.refreshCounter;
        e.Refresh = 0;
    } else {
        PB.refreshCounter = 0;
        e.Refresh = 1;
        TakeRefresh();
        PB.refreshSlot = 0;
        PB.refreshCount = 1;
        PB.oldestSlot = 0;
    }
    e.FrameTicks = FrameTicks;
    e.RaceClock = RaceClock;
    e.AIDamageEffects = AISpeed.DamageEffects;
    // Weather fields are written under the same test that PlayBackEntry reads them under, so
    // entries made without weather keep their old contents unread.
    if (WeatherEnabled) {
        e.RainLevel = RainLevel;
        e.SprayDistance = SprayDistance;
    }
    for (i16 car = 0; car < NumCars; ++car)
        if (CarTable[car] && CarTable[car]->CarType == CAR_USER && CarLinks[car].playBackInput)
            ((PlayBackInput *)CarLinks[car].playBackInput)[PB.recordIndex] = PackInput(CarTable[car]);
    // A full buffer stops recording instead of overwriting the oldest entries. The record index
    // then stays equal to the frame count, which playback takes as the end.
    if (++PB.recordIndex >= PB.frames) PB.ringFull = true;
}

// Must run before the first entry is played, since from then on the replay overwrites the live
// cars, clock and weather.
void StorePlayBackCars() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarTable[car] || !PB.store[car]) continue;
        memcpy(PB.store[car], CarTable[car], sizeof(CarControl));
        if (CarTable[car]->CarType == CAR_USER && CarLinks[car].model)
            memcpy(PB.store[car] + sizeof(CarControl), CarLinks[car].model, sizeof(CarModel));
    }
    PB.storeClock = RaceClock;
    if (WeatherEnabled) {
        PB.storeRain = RainLevel;
        PB.storeSpray = SprayDistance;
    }
    if (PB.storeRace) SaveRaceBlock(PB.storeRace, PB.storeRaceBytes, true);
}

void StartPlayBack(u16 mode, i16 car) {
    if (!PB.allocated) return;
    // Nothing to watch from: the replay follows a user car's snapshot.
    if (!UserCar(car)) {
        Error(ERR_MINOR, EC_TABLES, "PlayBack() No user cars !\n");
        return;
    }
    if (RaceClock > 10) ResumeCdMusic();
    PlayBackActive = 1;
    StorePlayBackCars();
    PB.startFrame = 0;
    // With one snapshot held, a mode of 0 or 1 starts at the snapshot's entry and a larger mode
    // starts at entry 0.
    if (PB.refreshCount >= mode) {
        PB.refreshSlot = 0;
        PB.startFrame = ((const UserRefresh *)CarLinks[car].refresh)->Frame;
    }
    PB.playIndex = PB.startFrame;
    PB.oldestSlot = 0;
    // Clears the live race's effects, messages and skids as the first entry is played.
    PB.jumped = true;
    // Command 6 plays one entry per call and stops at the end of the recording.
    SetCommand(6);
}

i16 PlayBackFrame(u16 user) {
    if (PlayBackFrameHook) return PlayBackFrameHook(user);
    const i16 car = (i16)user;
    if (!UserCar(car)) {
        Error(ERR_MINOR, EC_TABLES, "PlayBack() No user cars !\n");
        return 0;
    }
    NetPlayBackHook();
    // Adding the frame count before subtracting keeps the unsigned sum from going below zero. With
    // 4800 frames, start 4700 and play index 100, the result is 200.
    PB.relative = (PB.playIndex + PB.frames - PB.startFrame) % PB.frames;
    if (KeyDown(SC_SPACE_KEY)) {
        SetCommand(9);
        PB.pending = true;
    }
    if (KeyNewlyPressed(SC_KEYPAD_0) && CameraControls[0]) {
        ShowMessage(CameraControls[0]->FollowedCar, GameText(TEXT_CAMERAS_FIXED));
        // Turns off the timed camera changes below until ResetPlayBack turns them on again.
        PB.camerasOn = false;
    }
    if (PB.camerasOn) {
        PB.cameraTimer -= FrameTicks;
        if (PB.cameraTimer <= 0) {
            PB.cameraTimer = REPLAY_CAMERA_TICKS;
            SetReplayCameras(0);
        }
    }
    // Command 4 is set when playback reaches its end, and on the next call it becomes command 9,
    // which leaves the replay.
    if (PlayBackCommand == 4) {
        SetCommand(9);
        PB.pending = true;
    }
    if (PlayBackPlaying) PauseAllSfx();
    if (PB.pending) {
        PB.pending = false;
        if (PlayBackCommand != 4) SetPlaying(0);
        switch (PlayBackCommand) {
        case 2:
            // At the end of the recording this command rewinds first, so the code further down has
            // an entry to play.
            if (PB.playIndex == PB.recordIndex) {
                ToStart(car);
                PB.jumped = true;
                ResetAfterJump();
            }
            break;
        case 3:
            if (PB.refreshSlot > 0) --PB.refreshSlot;
            if (PB.refreshSlot != PB.oldestSlot && PB.refreshSlot > 0) --PB.refreshSlot;
            PB.playIndex = ((const UserRefresh *)CarLinks[car].refresh)->Frame;
            PlayJumped();
            SetCommand(4);
            PB.pending = true;
            break;
        case 4: SetPlaying(1); break;
        case 7:
            // The recorder's next slot: with one slot it wraps to 0.
            if (PB.refreshSlot != 0) {
                PB.playIndex = ((const UserRefresh *)CarLinks[car].refresh)->Frame;
                PlayJumped();
            } else {
                SetPlaying(1);
            }
            SetCommand(4);
            PB.pending = true;
            if (PB.playIndex == PB.recordIndex) return 0;
            break;
        case 9: LeaveReplay(); break;
        default: break;
        }
    }
    bool jumpedNow = false;
    if (PB.playIndex != PB.recordIndex) {
        switch (PlayBackCommand) {
        case 2:
            PlayBackEntry();
            // The marked range includes its start and excludes its end. The relative position was
            // taken before PlayBackEntry advanced the index, so it describes the entry just
            // played.
            if (PB.startMark.set && PB.endMark.set &&
                (PB.relative < PB.startMark.relative || PB.relative >= PB.endMark.relative)) {
                PB.playIndex = PB.startMark.frame;
                PB.refreshSlot = PB.startMark.slot;
                PlayJumped();
                jumpedNow = true;
            } else if (PB.playIndex == PB.recordIndex) {
                // On reaching the end, command 2 goes round again from the start, with the cameras
                // moved to trackside views unless DebugAllCars is set.
                if (!DebugAllCars) SetReplayCameras(VF_TRACKCAM);
                PB.playIndex = PB.startFrame;
                PB.refreshSlot = PB.oldestSlot;
                PlayJumped();
                jumpedNow = true;
            }
            break;
        case 5:
            PlayBackEntry();
            // Holding P marks the replay as not playing, though an entry is still played on each
            // call.
            SetPlaying(KeyDown(SC_P) ? 0 : 1);
            break;
        case 6: PlayBackEntry(); break;
        default: break;
        }
        if (PB.jumped) jumpedNow = true;
    }
    // Cleared once the jump has been handled; left set, it would make PlayBackEntry wipe effects
    // and messages on each frame.
    if (jumpedNow) PB.jumped = false;
    // The end is met in two steps. While the replay is active this arms command 4, and the next
    // call leaves it; with PlayBackActive already cleared, the live race is put back paused and
    // the caller gets 1.
    if (PB.playIndex == PB.recordIndex) {
        if (!PlayBackActive) {
            RestoreLiveRace();
            RacePaused = 1;
            StartFade(-30);
            return 1;
        }
        if (!PlayBackPlaying) {
            SetPlaying(1);
            SetCommand(4);
        }
    }
    return 0;
}

void SetReplayCameras(u32 flags) {
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k) {
        CameraControl *camera = CameraControls[k];
        if (!camera) continue;
        // An action view is preferred. Without one, the next selectable demo view that also has
        // the passed flags is tried, leaving out views meant for action only.
        u16 view = NextActionView(camera);
        if (view == NO_QUICK_VIEW)
            view = NextViewMatching(camera->View, VF_SELECTABLE | VF_DEMO_VIEW | flags, VF_ACTION_ONLY_VIEW);
        // No change of view, or an index past the table, leaves the camera as it was.
        if (view == camera->View || view >= NUM_GAME_VIEWS) continue;
        SetCameraView(camera, view);
        if (ViewFlags(view) & VF_HELICAM) ResetCameraSwing(camera, 0);
    }
}
