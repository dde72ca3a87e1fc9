// Shape files of the generated data set and the track-size shape files of the
// benchmarks (the shapes are described in shape_files.cpp).
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// Below the data directory, in "3d/" beside the textures: "scene.obs"
// including "parts.obs", and their tagged twins "scenet.obs" including
// "partst.obs" (plain tag). Include names are bare: read them with
// SF_DATA_DIRECTORY, after "3d/scene.tex" (or its twin) for their textures.
bool WriteShapeFiles(const std::string &directory);

// What a read of "3d/scene.obs" (or "3d/scenet.obs") leaves in fresh tables:
// the shapes in table order, their points (subdivision grids included),
// facets (children included), normals, texture pointer entries and tcoords
// taken from the pool, and the ROM file ids (the file and its include).
const std::vector<std::string> &GeneratedShapeNames();
constexpr u32 GENERATED_SHAPE_POINTS = 72;
constexpr u32 GENERATED_SHAPE_FACETS = 46;
constexpr u32 GENERATED_SHAPE_NORMALS = 13;
constexpr u32 GENERATED_TEXTURE_POINTERS = 6;
constexpr u32 GENERATED_SHAPE_TCOORDS = 4 + 5;
constexpr u32 GENERATED_ROM_FILE_IDS = 2;

// A track's worth of shapes in one file, "track.obs" (tagged: "trackt.obs"),
// in directory, over the textures of "track.tex": 1000 shapes of 16 points and
// 12 facets, every second one lit.
constexpr u32 TRACK_SHAPES = 1000;
constexpr u32 TRACK_SHAPE_POINTS = 16;
constexpr u32 TRACK_SHAPE_FACETS = 12;
bool WriteTrackShapes(const std::string &directory);
