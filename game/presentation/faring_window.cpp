// The faring window's resources, opened with each race and closed with it.
#include "game/presentation/faring_window.h"
#include <cstdio>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/world3d/texture.h"
#include "game/presentation/hud_fonts.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"

FaringHandles Faring = {0xFFFF, 0xFFFF, -1, -1, -1, 0xFFFF};

namespace {

i16 OpenTexture(const char *name, i16 level) {
    const i16 handle = GetTextureHandle(name);
    if (handle < 0) Error(level, EC_TABLES, "%s texture handle error\n", name);
    return handle;
}

}  // namespace

void OpenFaringWindow() {
    Faring.window = 0xFFFF;
    Faring.port = 0xFFFF;
    Error(ERR_MINOR, EC_WINDOWS, "Could not open Faring window\n");
    Faring.body = OpenTexture("Jred", ERR_FATAL);
    Faring.shadow = OpenTexture("shadow", ERR_FATAL);
    Faring.panel = IsHighColour() ? OpenTexture("DEF256", ERR_MINOR) : -1;
    const bool small = GameConfig.WindowHeight <= 240;
    Faring.mileometer = OpenSpritePort(GlobalInfo.FaringLedOffsets[0], GlobalInfo.FaringLedOffsets[1],
                                       small ? 29 : 60, small ? 6 : 12, RaceWindow);
    if (Faring.mileometer == 0xFFFF)
        Error(ERR_FATAL, EC_TABLES, "Could not open sprite port for mileometer\n");
}

void CloseFaringWindow() {
    if (Faring.mileometer != 0xFFFF) CloseSpritePort(Faring.mileometer);
    for (i16 *handle : {&Faring.body, &Faring.shadow, &Faring.panel})
        if (*handle >= 0) FreeTextureHandle(nullptr, (u16)*handle);
    if (Faring.port != 0xFFFF) CloseSpritePort(Faring.port);
    Faring = {0xFFFF, 0xFFFF, -1, -1, -1, 0xFFFF};
}

i16 DrawFaring(u16) {
    if (Faring.window == 0xFFFF || Faring.port == 0xFFFF) return -1;
    SetCurrentSpritePort(Faring.port);
    if (FontIsOpen(HudFonts.Panel)) DrawChar(156, 0, 0, HudFonts.Panel, 0);
    return 0;
}

i16 DrawMileometer(u32 value, u32 fraction64, u16 digits) {
    if (Faring.mileometer == 0xFFFF || digits == 0 || digits > 9) return -1;
    char text[12];
    // The last digit shows the next one while the wheel turns over.
    if ((fraction64 & 63) >= 56) ++value;
    u32 modulus = 1;
    for (u16 d = 0; d < digits; ++d) modulus *= 10;
    snprintf(text, sizeof text, "%0*u", (int)digits, value % modulus);
    SetCurrentSpritePort(Faring.mileometer);
    if (FontIsOpen(HudFonts.Panel)) DrawString(text, 0, 0, HudFonts.Panel, 0);
    return 0;
}
