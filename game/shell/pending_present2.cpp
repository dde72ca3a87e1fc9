// Stand-ins until the race's messages, fonts, panel and picture screens arrive
// (Present 2): a local font is the file under "fonts", a font the file under
// "z\fonts", nothing else is drawn.
#include "engine/display2d/font.h"
#include "game/shell/pending_startup.h"
#include "game/shell/structure_file.h"
#include "game/track/track_list.h"

void ReloadHudFonts() { NotePendingCall("ReloadHudFonts"); }
void CloseHudFonts() { NotePendingCall("CloseHudFonts"); }
void LoadHudFonts() { NotePendingCall("LoadHudFonts"); }
void ResetPanelTitle() { NotePendingCall("ResetPanelTitle"); }
void ShowDemoPictures(u16, u16 intro) {
    NotePendingCall(intro ? "ShowDemoPictures intro" : "ShowDemoPictures outro");
}

u16 LoadLocalFont(const char *name) {
    char path[SHELL_NAME_BYTES];
    if (MakeShellFileName(path, "fonts\\%s", name) != 0) return 0xFFFF;
    return OpenFont(path, 0xFFFF, 2);
}

u16 LoadFont(const char *name, const u8 *) {
    char path[SHELL_NAME_BYTES];
    if (MakeShellFileName(path, "%sz\\fonts\\%s", GetZInstallPath(), name) != 0) return 0xFFFF;
    return OpenFont(path, 0xFFFF, 2);
}
