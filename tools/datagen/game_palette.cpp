// The game's own palette: sixteen colour ramps built from hue, saturation and value.
#include "tools/datagen/game_palette.h"
#include <cmath>

namespace {

struct RampColour {
    double hue;        // degrees
    double saturation; // at the full shade
};

// Ramp 0 (grey) is made apart; these are ramps 1..15.
const RampColour RAMPS[15] = {
    {0, 0.95},   {28, 0.95},  {52, 0.95},  {85, 0.85},  {120, 0.85},
    {165, 0.80}, {185, 0.90}, {205, 0.75}, {228, 0.90}, {250, 0.75},
    {275, 0.80}, {305, 0.85}, {335, 0.55}, {22, 0.65},  {40, 0.40},
};

// Maps 0..1 to 0..255, rounding halves up (0.5 gives 128) and clamping what falls outside.
u8 Byte(double v) {
    long n = std::lround(v * 255.0);
    return (u8)(n < 0 ? 0 : n > 255 ? 255 : n);
}

// Splits the colour wheel into six sectors of 60 degrees; f is the position within one. Hue 28, s
// 0.95, v 1 falls in sector 0 and gives 255, 126, 13. The hue must not be negative, as fmod keeps
// the sign.
void Hsv(double hue, double s, double v, u8 *rgb) {
    double h = std::fmod(hue, 360.0) / 60.0;
    int sector = (int)h;
    double f = h - sector;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double c[3];
    switch (sector) {
    case 0:
        c[0] = v, c[1] = t, c[2] = p;
        break;
    case 1:
        c[0] = q, c[1] = v, c[2] = p;
        break;
    case 2:
        c[0] = p, c[1] = v, c[2] = t;
        break;
    case 3:
        c[0] = p, c[1] = q, c[2] = v;
        break;
    case 4:
        c[0] = t, c[1] = p, c[2] = v;
        break;
    default:
        c[0] = v, c[1] = p, c[2] = q;
        break;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = Byte(c[k]);
}

struct GamePalette {
    u8 rgb[768];
    GamePalette() {
        // 15 * 17 = 255, so the greys reach exact white.
        for (u32 shade = 0; shade < GAME_RAMP_SHADES; ++shade)
            for (int k = 0; k < 3; ++k) rgb[3 * shade + k] = (u8)(shade * 17);
        for (u32 ramp = 1; ramp < 16; ++ramp) {
            const RampColour &rc = RAMPS[ramp - 1];
            for (u32 shade = 0; shade < GAME_RAMP_SHADES; ++shade) {
                double v = 1.0, s = rc.saturation;
                // Shade 0 starts at 1/12, not at black, and shade 15 keeps a fifth of the
                // saturation, so neither end repeats a grey.
                if (shade <= GAME_FULL_SHADE)
                    v = (shade + 1) / (double)(GAME_FULL_SHADE + 1);
                else // past the full colour the ramp pales towards white
                    s *= 1.0 - (shade - GAME_FULL_SHADE) / 5.0;
                Hsv(rc.hue, s, v, rgb + 3 * (ramp * GAME_RAMP_SHADES + shade));
            }
        }
    }
};

// Built on first use, so static initialisers in other files can call it too.
const GamePalette &Palette() {
    static const GamePalette palette;
    return palette;
}

} // namespace

const u8 *GamePaletteRgb() {
    return Palette().rgb;
}

u8 GamePaletteNearest(i32 r, i32 g, i32 b) {
    const u8 *rgb = GamePaletteRgb();
    // Above any distance between two 8-bit colours (at most 195075), so the first entry is
    // accepted.
    u32 best = 0xFFFFFFFF;
    u8 index = 0;
    for (u32 i = 0; i < 256; ++i) {
        i32 dr = rgb[3 * i] - r, dg = rgb[3 * i + 1] - g, db = rgb[3 * i + 2] - b;
        u32 d = (u32)(dr * dr + dg * dg + db * db);
        // With < instead of <=, ties would go to the lower index.
        if (d <= best) {
            best = d;
            index = (u8)i;
        }
    }
    return index;
}
