// The HUD's colours: palette indices nearest to fixed colours, so they suit an
// 8-bit screen as well as a high-colour one.
#pragma once
#include "engine/core/qtypes.h"

struct HudColourSet {
    u8 Blue, White, Black, Green, Red, Yellow;
    u8 Teal, LightGrey;  // the two panel colour pairs
};

extern HudColourSet HudColours;

// Picks every colour from the current palette.
void SetHudColours();
