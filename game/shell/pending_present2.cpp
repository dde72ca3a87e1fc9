// Stand-ins until the race's messages, fonts, panel and picture screens arrive
// (Present 2): a local font is the file under "fonts", nothing else is drawn.
#include "engine/display2d/font.h"
#include "game/shell/pending_startup.h"
#include "game/shell/structure_file.h"

void ReloadHudFonts() { NotePendingCall("ReloadHudFonts"); }
void ResetPanelTitle() { NotePendingCall("ResetPanelTitle"); }

u16 LoadLocalFont(const char *name) {
    char path[SHELL_NAME_BYTES];
    if (MakeShellFileName(path, "fonts\\%s", name) != 0) return 0xFFFF;
    return OpenFont(path, 0xFFFF, 2);
}
