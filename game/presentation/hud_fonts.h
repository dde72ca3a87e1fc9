// The HUD's fonts: a small set for race windows of at most 240 lines and a
// large one above, looked up in the palette's own folder first in high colour.
#pragma once
#include "engine/core/qtypes.h"

// Handles, 0xFFFF for a font that is not open (a missing file draws nothing).
// HudFont, the message font, lives with the messages.
struct HudFontSet {
    u16 General;  // icons and start lights
    u16 RevBar;
    u16 Panel;    // panels and hints
    u16 Title;
    u16 Grid;     // arrows and the leader mark
};
extern HudFontSet HudFonts;

// Opens every font still unset, the set chosen by the window height.
void LoadHudFonts();
void CloseHudFonts();
// Every font closed (a new screen), then loaded again.
void ReloadHudFonts();
void CloseAllHudFonts();
// A font under the install path's "z\fonts\"; remap 0 skips the palette's own
// folder. 0xFFFF when it cannot be read.
u16 LoadFont(const char *name, u16 remap);
// A font under "fonts\" of the start directory.
u16 LoadLocalFont(const char *name);
void CloseFontHandle(u16 *handle);
// A handle that names an open font: one kept across the 2D layer's closing
// names nothing, and measures and draws nothing.
bool FontIsOpen(u16 handle);

// The screen's colour: 8-bit is the only form that is not high colour.
bool IsHighColour();
bool IsPaletted();
u16 ColourDepthBits();
u16 ScreenColourDepthBits();
