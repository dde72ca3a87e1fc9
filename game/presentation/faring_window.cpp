// The faring window's resources, opened with each race and closed with it.
#include "game/presentation/faring_window.h"
#include <cstdio>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/core/trig.h"
#include "engine/display2d/sprite_port.h"
#include "engine/world3d/texture.h"
#include "game/presentation/hud_fonts.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/units.h"
#include "game/track/hud_colours.h"

FaringHandles Faring = {0xFFFF, 0xFFFF, -1, -1, -1, 0xFFFF};

namespace {

i16 OpenTexture(const char *name, i16 level) {
    const i16 handle = GetTextureHandle(name);
    if (handle < 0) Error(level, EC_TABLES, "%s texture handle error\n", name);
    return handle;
}

// The needle's sweep: from straight down-left (-135 degrees from up, in
// 4096ths of a turn) clockwise over three quarters of a turn.
constexpr i32 NEEDLE_ZERO = -1536, NEEDLE_SWEEP = 3072;

// Where each dial sits in the faring port, small windows then large.
struct DialPlace {
    i16 x, y, length;
};
constexpr DialPlace DIAL_PLACES[2][2] = {
    {{40, 30, 16}, {100, 30, 16}},
    {{80, 60, 32}, {200, 60, 32}},
};

// The words the two dials read, and the word each shows at full deflection.
constexpr i32 DIAL_FULL[2] = {FARING_SPEED_FULL_MPH, FARING_REVS_FULL};

}  // namespace

FaringNeedle FaringNeedleEnd(u16 kind, i32 word, bool large) {
    const u16 k = kind == FARING_DIAL_REVS ? 1 : 0;
    const DialPlace &at = DIAL_PLACES[large ? 1 : 0][k];
    const i32 full = DIAL_FULL[k];
    const i32 value = word < 0 ? 0 : (word > full ? full : word);
    const i32 angle = NEEDLE_ZERO + (i32)((i64)value * NEEDLE_SWEEP / full);
    // Up the screen is -y: the tip at (sin a, -cos a) times the length.
    const i32 dx = (i32)((i64)Sin(angle) * at.length / 65536);
    const i32 dy = (i32)(-(i64)Cos(angle) * at.length / 65536);
    return FaringNeedle{at.x, at.y, at.x + dx, at.y + dy};
}

void DrawFaringNeedle(u16 kind, i32 word, bool large, u32 colour) {
    const FaringNeedle n = FaringNeedleEnd(kind, word, large);
    // The stroke, and one each a pixel left, right, above and below: shifted
    // along both axes the needle keeps its width at every angle (shifts along
    // one diagonal alone would fall on a needle lying on it).
    static const i8 SHIFTS[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const i8 *d : SHIFTS) DrawLine(n.x0 + d[0], n.y0 + d[1], n.x1 + d[0], n.y1 + d[1], colour);
}

void FaringDialWords(u16 car, i32 *speed, i32 *revs) {
    *speed = *revs = 0;
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    *speed = SpeedToMph(c->speed < 0 ? -c->speed : c->speed);
    const CarModel *model = CarLinks[car].model;
    *revs = c->CarType == CAR_USER && model ? model->rpm : c->AIRpm;
}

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

i16 DrawFaring(u16 car) {
    if (Faring.window == 0xFFFF || Faring.port == 0xFFFF) return -1;
    SetCurrentSpritePort(Faring.port);
    if (FontIsOpen(HudFonts.Panel)) DrawChar(156, 0, 0, HudFonts.Panel, 0);
    i32 speed, revs;
    FaringDialWords(car, &speed, &revs);
    const bool large = GameConfig.WindowHeight > 240;
    DrawFaringNeedle(FARING_DIAL_SPEED, speed, large, HudColours.Red);
    DrawFaringNeedle(FARING_DIAL_REVS, revs, large, HudColours.Red);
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
