// Direct-screen routines over screen memory that this display never provides:
// every presented frame goes through a window, so there is nothing to address.
#include "engine/display2d/screen_direct.h"

void CopyLinesToScreen(const u8 *, i32, i32, u32, i32, i32, const u8 *) {}

void CopyLineToScreen(const u8 *, i32, i32, u32, i32) {}

void FillScreenRect8(i32, i32, i32, i32, u8) {}

i16 LoadScreenRaw(const char *) {
    return 0;
}
