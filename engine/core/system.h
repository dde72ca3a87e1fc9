// System open and close, the engine flag word, the library registry and the
// tables built once per open (fill patterns, colour scaling, default palette).
#pragma once
#include "engine/core/qtypes.h"

// The engine's flag word: every layer sets its bits on open and tests them everywhere.
extern u32 SystemFlags;

enum : u32 {
    SF_KEYBOARD = 0x1,
    SF_3D_OPEN = 0x2,
    SF_2D_OPEN = 0x4,
    SF_MOUSE = 0x8,
    SF_HW3D_DEVICE = 0x10,
    SF_TIMER = 0x40,
    SF_SYSTEM_OPEN = 0x80,
    SF_ERROR_LOG = 0x100,
    SF_MALLOC_LOG = 0x200,
    SF_FILE_LOG = 0x400,
    SF_MALLOC_NOT_FATAL = 0x1000,
    SF_JOYSTICK1 = 0x2000,
    SF_JOYSTICK2 = 0x4000,
    SF_SEARCH_OPEN = 0x20000,
    SF_NETWORK_OPEN = 0x100000,
    SF_RGB565 = 0x400000,
    SF_RGB_COLOURS = 0x800000,
    SF_DATA_DIRECTORY = 0x1000000, // the 3D readers work in each data file's own directory
    SF_SHOW_555 = 0x2000000,
    SF_SOUND = 0x4000000,
    SF_CONSOLE = 0x8000000,
    SF_SOFTWARE_3D = 0x10000000,
    SF_WINDOWED = 0x20000000,
    SF_TEXTURES_ON_DEVICE = 0x40000000,
};

// Open flags of OpenSystem.
enum : u32 {
    OS_NO_TIMER = 1,
    OS_NO_KEYBOARD = 2,
    OS_NO_START_DIR = 4,
    OS_RGB565 = 8,
    OS_RGB32 = 16,
    OS_SOFTWARE_3D = 32,
};

i32 OpenSystem(u32 flags);
i32 CloseSystem();

// Drive, colon and path of the directory the system opened in ("" with open flag 4).
extern char StartDirectory[256];

typedef void (*LibraryCloseRoutine)(u16 argument);
i16 RegisterLibrary(LibraryCloseRoutine close, const char *name, u16 argument);
void UnregisterLibrary(LibraryCloseRoutine close);
i16 ClearLibraryTable();

extern i32 ProcessorClass;
extern char ProcessorName[16];
i32 DetectProcessor();

extern u32 ByteFill32[256];
extern i32 ByteFill16[256];
extern u16 ColourTableRed[32][256];
extern u16 ColourTableGreen[64][256];
extern u16 ColourTableBlue[32][256];
extern u8 *ComponentScaleTable;
extern u8 PlanarPalette[3][256];
// Counts changes made in place to any palette planes (PlanarPalette and the
// bitmap palettes): whoever rewrites planes adds one, so that tables made
// from them can tell they are out of date.
extern u32 PaletteGeneration;

extern u32 TaggedFileKey;
// The value OpenSystem gives it; tools that write keyed files without an open
// system use it too.
u32 ComputeTaggedFileKey();

i16 SourceSizeStamp();
i16 EncodeSizeStamp(const char *firstName, char *out);

// Blocks the display side works in, made by OpenSystem.
extern u8 *VesaBuffer;
extern u8 *ColourPaletteBlock;
extern u8 *FadePaletteBlock;
