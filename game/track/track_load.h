// Loading a track's files into the race world and freeing them again.
#pragma once
#include "engine/core/qtypes.h"

// Set when the track has a collision file, whose handle TrackCollisionHandle
// holds (0xFFFF without one).
extern u8 TrackHasCollisionFile;
extern u16 TrackCollisionHandle;
// 1 once a track is loaded; the race keys read it.
extern u16 TrackReady;

// Shapes, instances (into *objectList, a new list when it holds 0xFFFF, its
// index written back), records, sections, masks, speeds, racing line,
// collision boxes, cameras, sound map, pit paths, and the animating flags
// cleared. 0; -1 after a fatal report that returned. A track still loaded is
// released first.
i16 ReadTrackFiles(i32 ignored, u16 *objectList);
// The sections and the collision boxes given back; a second call does nothing.
void FreeTrackFiles();
