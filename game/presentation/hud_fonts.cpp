// The HUD's fonts: which files make the small and the large set, and where
// each is looked for.
#include "game/presentation/hud_fonts.h"
#include <cstdio>
#include "engine/core/file.h"
#include "engine/display2d/font.h"
#include "game/presentation/messages.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/structure_file.h"
#include "game/track/track_list.h"

HudFontSet HudFonts = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

namespace {

// A font that was opened but whose file was refused holds an entry and
// draws nothing: the entry is given back so that the handle reads as none.
u16 OpenLoaded(const char *path) {
    const u16 id = OpenFont(path, 0xFFFF, OF_LOAD_NOW);
    if (id == 0xFFFF) return id;
    if (!FontTable[id].Data) {
        CloseFont(id);
        return 0xFFFF;
    }
    return id;
}

void Load(u16 *handle, const char *name, u16 remap) {
    if (!FontIsOpen(*handle)) *handle = LoadFont(name, remap);
}

// The configured large fonts are file names of at most 16 characters.
const char *Configured(const char *field) {
    static char names[2][17];
    static u32 next;
    char *name = names[next++ & 1];
    snprintf(name, sizeof names[0], "%.16s", field);
    return name;
}

}  // namespace

bool IsHighColour() { return GameConfig.ColourDepth != 0; }
bool IsPaletted() { return !IsHighColour(); }

u16 ColourDepthBits() {
    return GameConfig.ColourDepth == 2 ? 32 : GameConfig.ColourDepth == 1 ? 16 : 8;
}
u16 ScreenColourDepthBits() { return ColourDepthBits(); }

u16 LoadFont(const char *name, u16 remap) {
    char path[FONT_NAME_BYTES];
    if (remap && IsHighColour()) {
        snprintf(path, sizeof path, "%sz%cfonts%cOwnPal%c%s", GetZInstallPath(), '\\', '\\', '\\', name);
        if (FileExists(path)) return OpenLoaded(path);
    }
    snprintf(path, sizeof path, "%sz%cfonts%c%s", GetZInstallPath(), '\\', '\\', name);
    return OpenLoaded(path);
}

u16 LoadLocalFont(const char *name) {
    char path[SHELL_NAME_BYTES];
    if (IsHighColour() && MakeShellFileName(path, "fonts%cOwnPal%c%s", '\\', '\\', name) == 0 &&
        FileExists(path))
        return OpenLoaded(path);
    if (MakeShellFileName(path, "fonts%c%s", '\\', name) != 0) return 0xFFFF;
    return OpenLoaded(path);
}

bool FontIsOpen(u16 handle) {
    return FontTable && handle < MAXFONTS && FontTable[handle].FileName[0];
}

void CloseFontHandle(u16 *handle) {
    if (FontIsOpen(*handle)) CloseFont(*handle);
    *handle = 0xFFFF;
}

void LoadHudFonts() {
    const bool small = GameConfig.WindowHeight <= 240;
    Load(&HudFonts.General, "general.fff", 1);
    Load(&HudFonts.RevBar, "revbarl.fff", 1);
    Load(&HudFont, small ? "tsf3.fff" : Configured(GlobalInfo.FullLanguageFont1Name), 1);
    Load(&HudFonts.Panel, small ? "bdiall.fff" : Configured(GlobalInfo.FullLanguageFont2Name), 1);
    Load(&HudFonts.Title, small ? "lvideo.fff" : "hvideo.fff", 1);
    Load(&HudFonts.Grid, small ? "gridlow0.cff" : "gridhi0.cff", small ? 0 : 1);
}

void CloseHudFonts() {
    CloseFontHandle(&HudFonts.General);
    CloseFontHandle(&HudFonts.RevBar);
    CloseFontHandle(&HudFont);
    CloseFontHandle(&HudFonts.Panel);
    CloseFontHandle(&HudFonts.Title);
    CloseFontHandle(&HudFonts.Grid);
}

// A new screen may need the other set: each open font is given back first,
// so that changing modes again and again never fills the font table.
void ReloadHudFonts() {
    CloseHudFonts();
    LoadHudFonts();
}

void CloseAllHudFonts() { CloseHudFonts(); }
