// Screen modes: the display's mode table, the mode in force and the stack of
// modes to go back to, and the 16-bit pixel format and colour key they imply.
#pragma once
#include "engine/core/qtypes.h"

// Room for 128 entries; the entry after the last listed mode has Index 0xFFFF,
// so at most 127 modes are listed.
constexpr u16 MAXSCREENMODES = 128;
constexpr u16 MAXSAVEDSCREENMODES = 16;
constexpr u16 NO_SCREEN_MODE = 0xFFFF;

enum : u16 {
    SMF_LISTED = 1,      // listed by the display driver
    SMF_ACCELERATED = 2, // the chosen 3D device renders at this depth
    SMF_NOT_LISTED = 4,  // ScreenModeFlags of a mode missing from the table
};

struct ScreenMode {
    u16 Width, Height;
    u16 Bits;
    u16 Index; // position in the table; 0xFFFF ends it
    u16 Flags;
    u32 RedMask, GreenMask, BlueMask;
};

// A mode pushed by SetScreenMode; Index 0xFFFF marks a free record.
struct SavedScreenMode {
    u16 Index;
    u16 Width, Height;
    u16 Bits;
    u16 PixelBytes;
    u16 LineBytes;
    u16 HeightBytes;
};
static_assert(sizeof(SavedScreenMode) == 14, "a saved-mode record is seven words");

extern ScreenMode ScreenModes[MAXSCREENMODES];
extern u16 ScreenWidth, ScreenHeight, ScreenBits;
extern u16 ScreenPixelBytes, ScreenLineBytes;
extern u16 CurrentModeIndex;
extern ScreenMode *CurrentScreenMode;
extern SavedScreenMode *SavedScreenModes[MAXSAVEDSCREENMODES];

i16 SetScreenMode(u16 width, u16 height, u16 bits);
i16 RestoreScreenMode();
ScreenMode *FindScreenMode(u16 width, u16 height, u16 bits);
u16 ScreenModeFlags(u16 width, u16 height, u16 bits);
u16 CurrentDisplayModeIndex();
u16 OpenScreenModes();
i16 CloseScreenModes();
void ClearScreen();

// System open: the display's mode in force becomes the current and the start
// mode number (0xFFFF when it cannot be read or is not listed).
void NoteStartScreenMode();
// The mode table as the platform fills it: emptied, one entry appended.
void ClearScreenModeTable();
i16 AddScreenMode(u16 width, u16 height, u16 bits, u16 flags, u32 redMask, u32 greenMask,
                  u32 blueMask);
// Number of listed modes.
u16 ScreenModeCount();

// The display side's state words that SetDefaults puts back.
void ResetDisplayDefaults();
