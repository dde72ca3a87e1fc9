// Scratch space of the mesh generator, made when the 3D layer opens.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 MESH_SCRATCH_BYTES = 1024;
constexpr u16 MESH_LONG_COORD_BLOCKS = 4;

extern i32 *MeshLongCoords[MESH_LONG_COORD_BLOCKS]; // MESH_SCRATCH_BYTES each
extern u8 MeshScratch[MESH_SCRATCH_BYTES];
