// A test double of the device's scene bracket: it records what it is handed,
// touches no device and takes every batch whole.
#pragma once
#include "engine/render3d/hard_polygon.h"

constexpr u32 HARD_SCENE_BATCHES = 32;
struct HardBatchCall {
    u16 Window;
    u32 First; // entry index in the pool
    u32 Count;
    u16 Outline;
};
struct HardSceneRecord {
    u32 Begins;
    u32 Ends;
    u32 Batches;        // calls made; the first HARD_SCENE_BATCHES are kept
    u32 BatchesInScene; // calls made between a begin and its end
    HardBatchCall Calls[HARD_SCENE_BATCHES];
};
inline HardSceneRecord HardScene;

inline i32 BeginSceneRecorded() {
    ++HardScene.Begins;
    return 0;
}

inline i32 DrawHardPolygonsRecorded(u16 window, HardPolygon *first, u32 count, u16 outline) {
    if (HardScene.Batches < HARD_SCENE_BATCHES)
        HardScene.Calls[HardScene.Batches] =
            HardBatchCall{window, (u32)(first - HardPolygonPool), count, outline};
    ++HardScene.Batches;
    if (HardScene.Begins > HardScene.Ends) ++HardScene.BatchesInScene;
    return (i32)count;
}

inline i32 EndSceneRecorded() {
    ++HardScene.Ends;
    return 0;
}

// Puts the recording bracket in place of the device's, the list's appends kept.
inline void RecordHardScenes() {
    HardScene = HardSceneRecord{};
    HardPath.BeginScene = BeginSceneRecorded;
    HardPath.DrawBatch = DrawHardPolygonsRecorded;
    HardPath.EndScene = EndSceneRecorded;
}
