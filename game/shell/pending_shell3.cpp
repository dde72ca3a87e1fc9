// Stand-ins until the menu loop, its screen, fonts and wallpapers arrive
// (Shell 3): no menu, one font, a wallpaper a band of its own grey.
#include "game/shell/pending_shell3.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/shell/game_main.h"
#include "game/shell/pending_startup.h"
#include "platform/platform.h"

namespace {
struct StandInState {
    u16 font;
};
StandInState P = {0xFFFF};
} // namespace

i16 DMenuOpen() { return 0; }
i16 DMenuLoop(i16) {
    NotePendingCall("DMenuLoop");
    return 0;
}
i16 DMenuFree() { return 0; }
i16 DFirstMenuItemFlagged(u32) { return 0; }
i16 DFindMenuLabel(const char *) { return 0; }

void SetWallPaper(i16 index) {
    Window *w = WindowPointer(FrontEndWindow);
    if (!w) return;
    u8 *pixels = w->Platform.DrawAddress ? w->Platform.DrawAddress : w->Pixels;
    const u8 grey = (u8)(index < 0 || index > 23 ? 0 : index * 10);
    for (u32 y = 0; y < w->Height; ++y)
        for (u32 x = 0; x < (u32)w->Width * w->PixelBytes; ++x) pixels[(size_t)y * w->Pitch + x] = grey;
}

i16 OpenFrontEndFonts() {
    if (P.font == 0xFFFF || !FontTable || !FontTable[P.font].FileName[0]) P.font = LoadLocalFont("font4x7.fff");
    return 0;
}
u16 FrontEndFont(u16) { return P.font; }
void InitKeyNames() {}
i16 PlenWindowsMaintenance(i16) { return 0; }
void DSelectTrack(i16) {}
