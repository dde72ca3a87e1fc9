// The replay: each live frame's few steering values and the user cars' inputs
// kept in a ring, one snapshot of every car when recording begins, and the
// player that puts the snapshot back and runs the race again from them.
#pragma once
#include <bit>
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

// One frame of the ring.
struct PBGlobal {
    u16 FrameTicks;
    u16 Refresh;  // 1 at the frame the snapshot was taken
    u16 RainLevel;
    u16 SprayDistance;
    u32 RaceClock;  // after the frame's advance
    u16 AIDamageEffects;
    u16 Spare;
};
static_assert(sizeof(PBGlobal) == 16);

// A user car's inputs of one frame. Tyres holds the pit tyres in bits 0..6 and
// the tyre-change request in bit 7; Flags the byte flags, bit 0 first: gear
// up, gear down, reverse, handbrake, brake assist, automatic tyres, steering
// assist, automatic gearbox.
struct PlayBackInput {
    i16 steer, brake, throttle;
    u8 Tyres;
    u8 Flags;
};
static_assert(sizeof(PlayBackInput) == 8);

constexpr u32 REFRESH_MODEL_BYTES = 648;
struct UserRefresh {
    CarControl Car;
    u8 Model[REFRESH_MODEL_BYTES];
    u32 Spare;
    u32 Frame;  // the record index the snapshot was taken at
};
static_assert(sizeof(UserRefresh) == 1468);
struct AutoRefresh {
    CarControl Car;
};
static_assert(sizeof(AutoRefresh) == 812);
static_assert(std::endian::native == std::endian::little);

constexpr u16 PB_UNSET = 0xFFFF;
constexpr u16 REPLAY_CAMERA_TICKS = 800;
constexpr i16 REPLAY_CAPTION_TICKS = 125;

// Recording and its buffers exist only while set.
extern u8 ReplayEnabled;
extern u16 PlayBackActive;
extern u16 PlayBackPlaying;
// Non-zero while a replay is driven by a command (held, stepped).
extern u16 PlayBackCommand;
// The replay's status line, shown while ReplayCaptionTimer runs.
constexpr u32 REPLAY_CAPTION_BYTES = 128;
extern char ReplayCaption[REPLAY_CAPTION_BYTES];

// Frames of the ring for a race of the given laps.
u32 PlayBackRingFrames(i32 laps);
u32 PlayBackRecordIndex();
u32 PlayBackPlayIndex();
bool PlayBackRingFull();
// Replay frames played since the race was loaded.
u32 PlayBackFramesPlayed();
// The automatic view changes run (until keypad 0 stops them).
bool ReplayCamerasOn();
// Test seam: false leaves the race's own state out of the refresh's restore,
// as if only the cars were kept.
extern bool PlayBackStartStateKept;
// The network game's word at every replay step.
void NetPlayBackHook();

i16 AllocPlayBack();
void FreePlayBack();
// Plays one replay frame for the car; 1 when that ended the replay. A test's
// callback, when set, plays in its place.
i16 PlayBackFrame(u16 car);
extern i16 (*PlayBackFrameHook)(u16 car);
void RecordPlayBackFrame(u16 car);
// Plays the ring's entry at the play index (no keys, no commands).
void PlayBackEntry();
// Writes the recording beside the base path; the caption tells the outcome.
// The name written, or empty.
const char *SavePlayBackFile();
i16 LoadPlayBackFile(const char *name);
i16 ReadPlayBackHeader(const char *name, struct GameConfigRecord *config);
void StartPlayBack(u16 mode, i16 car);
void ResetPlayBack();
void SetReplayCameras(u32 flags);
// Puts a message text formatted with the name on the status line.
void SetReplayCaption(u32 text, const char *name);
