// The game's own 256-colour palette, shared by every writer of 8-bit pictures.
#pragma once
#include <string>
#include "engine/core/qtypes.h"

// Sixteen ramps of sixteen colours. Ramp 0 runs from black to white; the other
// ramps run from a dark shade up to the full colour (shade 11) and on towards
// white. All 256 colours differ, so every colour is its own nearest colour.
constexpr u32 GAME_RAMP_SHADES = 16;
constexpr u32 GAME_FULL_SHADE = 11;
enum GameRamp : u8 {
    GR_GREY,
    GR_RED,
    GR_ORANGE,
    GR_YELLOW,
    GR_LIME,
    GR_GREEN,
    GR_TEAL,
    GR_CYAN,
    GR_SKY,
    GR_BLUE,
    GR_INDIGO,
    GR_VIOLET,
    GR_MAGENTA,
    GR_PINK,
    GR_BROWN,
    GR_SAND,
};

// 768 bytes: r, g, b of colours 0..255, 8 bits each.
const u8 *GamePaletteRgb();
inline u8 GamePaletteIndex(GameRamp ramp, u32 shade) {
    return (u8)(ramp * GAME_RAMP_SHADES + shade);
}
// Nearest colour by squared distance; equal distances go to the higher index,
// as the engine decides them.
u8 GamePaletteNearest(i32 r, i32 g, i32 b);

// The palette's file set below a data directory: "z/misc/palette.pal" (colours
// and the 32 brightness tables), "z/misc/ftable.pal" (the blend table) and the
// fog shade tables "z/misc/foggy1.shd" .. "foggy6.shd".
bool WritePaletteFiles(const std::string &directory);
// The tables those files hold, as the writer makes them.
void GameRemapTable(u32 table, u8 *out256);
void GameBlendTable(u8 *out65536);
void GameFogTable(u32 number, u8 *out256);
