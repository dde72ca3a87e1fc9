// The front end's fonts ("d\fnt\") and wallpapers ("d\bfs\") of the data set.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

// The 21 font files, in the order the front end opens them first.
const std::vector<std::string> &FrontEndFontNames();
// The 24 wallpaper names (without "d\bfs\" and ".bif"), by index.
const std::vector<std::string> &WallpaperNames();
constexpr u16 WALLPAPER_WIDTH = 640, WALLPAPER_HEIGHT = 480;
// Wallpaper k's band: rows [BAND_TOP, BAND_TOP + BAND_HEIGHT) hold its colour.
constexpr u16 WALLPAPER_BAND_TOP = 8, WALLPAPER_BAND_HEIGHT = 24;
u16 WallpaperBandColour(u32 index);
// The pixel (5-6-5) of wallpaper k at (x, y).
u16 WallpaperPixel(u32 index, u32 x, u32 y);
bool WriteFrontEndArt(const std::string &directory);
