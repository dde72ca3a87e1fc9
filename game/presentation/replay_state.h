// The replay's one record, shared by the recorder and player and the replay
// file's reader and writer.
#pragma once
#include "engine/core/qtypes.h"
#include "game/presentation/replay.h"

struct ReplayMark {
    u32 relative, frame, slot;
    bool set;
};

struct ReplayState {
    bool allocated;
    u32 frames;  // N, the ring's length
    PBGlobal *globals;
    // The PB car store: every car and user model as the live race left them.
    u8 *store[MAX_CARS];
    u32 storeClock;
    u16 storeRain, storeSpray;
    // The race's own state: at the refresh (replay-exempt blocks left out),
    // and in the store (all of it).
    u8 *refreshRace;
    u32 refreshRaceBytes;
    u8 *storeRace;
    u32 storeRaceBytes;

    u32 recordIndex;
    bool ringFull;
    u32 refreshCounter;
    u32 refreshSlot, refreshCount, oldestSlot;
    u32 playIndex, startFrame, relative;
    bool pending, jumped;
    ReplayMark startMark, endMark;
    i32 cameraTimer;
    bool camerasOn;
    u32 played;
};
extern ReplayState PB;

constexpr u32 PB_STORE_BYTES = 1464;

// Every car copied into the store with the clock, weather and race state.
void StorePlayBackCars();
