// HUD colours from the current palette.
#include "game/track/hud_colours.h"
#include "engine/display2d/palette.h"

// One shared set of palette indices, each matched to a fixed RGB in the palette current at the
// call, so SetHudColours must run again after a palette change.
HudColourSet HudColours;

void SetHudColours() {
    HudColours.Blue = NearestColourRGB(0, 0, 255);
    HudColours.White = NearestColourRGB(255, 255, 255);
    HudColours.Black = NearestColourRGB(0, 0, 0);
    HudColours.Green = NearestColourRGB(0, 255, 0);
    HudColours.Red = NearestColourRGB(255, 0, 0);
    HudColours.Yellow = NearestColourRGB(255, 255, 0);
    HudColours.Teal = NearestColourRGB(204, 97, 97);
    HudColours.LightGrey = NearestColourRGB(156, 232, 232);
}
