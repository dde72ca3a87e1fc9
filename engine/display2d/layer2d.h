// The 2D layer: its open and close, the 2D settings, the text flags and the
// key labels of the line editor.
#pragma once
#include "engine/core/qtypes.h"

// 2D settings (Open2d, Reset2dSettings, "config2d.dat").
extern i32 MinimumChar; // bytes of a string below it are control codes
extern i32 DefaultChar; // glyph drawn in place of a character the font lacks

// Text flags.
enum : u16 {
    TF_DELETIONS_WAITING = 0x1, // sprites flagged for deletion wait for RunSpriteRoutines
    TF_TRANSPARENT = 0x2,
    TF_HOLD_TARGET = 0x4, // the drawing calls select no port of their own
    TF_VERTICAL = 0x8,
    TF_REVERSED = 0x10,
};
extern u16 TextFlags;

// Label of each key by scan code for the line editor; "{" for none.
extern const char *KeyNames[256];

i16 Open2d(const char *settingsFile);
i16 Close2d();
i16 Read2dSettings(const char *file);
i16 Reset2dSettings();
