// Routines of the menu loop and its screen that the front-end program calls
// before they arrive (Shell 3).
#pragma once
#include "engine/core/qtypes.h"

i16 DMenuOpen();
// 0; the menus' handlers leave the front end's result in FrontEnd.result.
i16 DMenuLoop(i16 startItem);
i16 DMenuFree();
// The first item with any of the flags, or -1.
i16 DFirstMenuItemFlagged(u32 flags);
// The first item with the label, or -1.
i16 DFindMenuLabel(const char *label);
// The wallpaper picture (0..23) drawn into the front-end window.
void SetWallPaper(i16 index);
// The 25 front-end font slots opened once; a slot's handle, 0xFFFF when none.
i16 OpenFrontEndFonts();
u16 FrontEndFont(u16 slot);
void InitKeyNames();
i16 PlenWindowsMaintenance(i16 state);
// Takes the track as the current one (its information loaded, its name copied).
void DSelectTrack(i16 track);
