// Texture files of the generated data set and the track-size texture files of
// the benchmarks (the names the shape files use are listed in texture_files.cpp).
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// Below the data directory, in "3d/": the two bitmaps, "scene.tex" including
// "extra.tex", and their tagged twins "scenet.tex" including "extrat.tex"
// (keyed tag). Include names are bare: read them with SF_DATA_DIRECTORY.
bool WriteTextureFiles(const std::string &directory);

// The textures a read of "3d/scene.tex" (or "3d/scenet.tex") leaves in a fresh
// table, in table order, as the reader names them.
const std::vector<std::string> &GeneratedTextureNames();
// How many of them are mapped, and the coordinates they take from the pool.
constexpr u32 GENERATED_MAPPED_TEXTURES = 5;
constexpr u32 GENERATED_TEXTURE_TCOORDS = 4 * 5 + 4;

// A track's worth of textures in one file, "track.tex" (tagged: "trackt.tex",
// keyed), with its 16 bitmaps "trk00.bif".."trk15.bif", all in directory:
// 3000 textures, 1000 of them mapped with four coordinates each.
constexpr u32 TRACK_TEXTURES = 3000;
constexpr u32 TRACK_MAPPED_TEXTURES = 1000;
constexpr u32 TRACK_BITMAPS = 16;
bool WriteTrackTextures(const std::string &directory);
