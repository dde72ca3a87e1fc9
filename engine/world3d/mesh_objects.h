// Mesh shapes made in code, each with an instance at the end of the current
// object list: patches over a window of the current landscape's grids, and
// meshes of heights of their own.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RomObject;
struct RamObject;

// The most points a side of a mesh: the renderer builds a mesh's rows in
// scratch rows of this many points.
constexpr i32 MESH_MAX_POINTS = 64;

// Makes a mesh shape the patch of the landscape in slot whose window starts at
// grid point (x, z) and is across x down points: it shares the landscape's
// grids from there. A window the renderer cannot draw, or that the landscape
// does not hold whole (or no landscape), leaves an empty 0 x 0 mesh after
// "Landscape patch does not fit : " with the landscape's file name. True when
// the patch was made.
bool SetLandscapePatch(RomObject *shape, i16 slot, i64 x, i64 z, i64 across, i64 down,
                       const char *fileName);

// A patch of the current landscape of cells across x cells down (one point
// more each way) from grid point (x, z), and a visible instance of it at the
// position. 0; -1 without a current landscape or after a report of a full
// table (nothing is kept then).
i16 OpenMakeLandscapePatch(const i32 position[3], i16 x, i16 z, u16 cellsAcross, u16 cellsDown);

// A mesh of across x down points (1..64 each) with its own copy of the
// heights (row by row; null: all 0) and information words 0, and a visible
// instance of it at the position. The instance, or null after a report.
RamObject *MakeMeshObject(const float position[3], i16 across, i16 down, i16 cellWidth,
                          i16 cellDepth, const u16 *heights);
