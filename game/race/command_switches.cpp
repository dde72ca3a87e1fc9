// Command-line switches of the event's set-up.
#include "game/race/ai_speed.h"
#include "game/race/command_switches.h"
#include "game/race/car_setup.h"
#include "game/race/grid.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"

// Applies one command-line switch at a time to the event's configuration and to a few globals such
// as NumCars, HandlingSwitch and AICornerFactor. The letter after the slash picks the case, and
// the text behind it is read once as a saturated number, which is 0 when no digits follow.
// Switches that change the number of cars also rebuild the grid, but only when applyGrid is set.
// Later switches build on earlier ones, so their order matters.
SwitchWords CommandSwitchWords;

namespace {

// The decimal number at text (an optional sign, then digits), held at the
// ends of i32 instead of overflowing.
i32 SwitchNumber(const char *text) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    i64 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capping after each digit keeps the 64-bit value from overflowing however long the number
        // is. 9999999999 stops at 2147483648, which becomes 2147483647, or -2147483648 with a
        // minus sign.
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return (i32)value;
}

i16 Saturate16(i32 value) {
    if (value > 0x7FFF) return 0x7FFF;
    if (value < -0x8000) return -0x8000;
    return (i16)value;
}

void SetScreenSize(GameConfigRecord *config, i16 width, i16 height) {
    config->ScreenWidth = config->WindowWidth = width;
    config->ScreenHeight = config->WindowHeight = height;
}

} // namespace

void ParseCommandSwitches(const char *arg, GameConfigRecord *config, u16 applyGrid) {
    if (!arg || arg[0] != '/') return;
    const char letter = arg[1];
    // This admits more than letters with a case; the default branch drops the others.
    if (letter < 'C' || letter > 'x') return;
    const char *text = arg + 2;
    const i32 value = SwitchNumber(text);
    // A reference into the configuration, so assigning to it moves the local player to another
    // car.
    i16 &playerCar = config->PlayerCars[MyCar];
    switch (letter) {
    case 'C': {
        if (!applyGrid) break;
        const i16 cars = ReadCarList(text);
        if (cars <= 0) break;
        config->Vehicles = cars;
        // A single car forces race type 0, and several cars move type 0 on to 2; other types are
        // kept.
        if (cars == 1)
            config->RaceType = 0;
        else if (config->RaceType == 0)
            config->RaceType = 2;
        playerCar = 0;
        // Built last, from the new number of vehicles.
        BuildGridTable(config->Vehicles);
        break;
    }
    case 'D': config->Damage = Saturate16(value); break;
    case 'L': config->Laps = Saturate16(value); break;
    case 'P':
        if (value == 1 || value == 2) config->Players = (i16)value;
        break;
    case 'Q': CommandSwitchWords.qFlag = 1; break;
    case 'S': HandlingSwitch = Saturate16(value); break;
    case 'X': config->ScreenWidth = config->WindowWidth = Saturate16(value); break;
    case 'Y': config->ScreenHeight = config->WindowHeight = Saturate16(value); break;
    case 'c':
        if (value < 1 || value > 24) break;
        config->Vehicles = NumCars = (i16)value;
        // Keeps the player in a car that exists: in car 9, /c6 moves the player to car 5.
        if (playerCar >= value) playerCar = (i16)(value - 1);
        if (applyGrid) BuildGridTable(config->Vehicles);
        break;
    case 'd':
        if (value >= 0 && value <= 2) config->ColourDepth = (i16)value;
        break;
    case 'h':
        switch (value) {
        case 1: SetScreenSize(config, 640, 480); break;
        case 2: SetScreenSize(config, 800, 600); break;
        case 3: SetScreenSize(config, 1024, 768); break;
        case 4: SetScreenSize(config, 1152, 864); break;
        case 5: SetScreenSize(config, 1280, 1024); break;
        case 6: SetScreenSize(config, 1600, 1200); break;
        // Also reached by /h without a number, which therefore selects 320 by 200.
        default: SetScreenSize(config, 320, 200); break;
        }
        break;
    case 'm': config->Difficulty = Saturate16(value); break;
    case 'n': CommandSwitchWords.n = value; break;
    case 'p': {
        // Only a slot of the event's grid can trade places with the pole.
        if (value < 0 || value >= config->Vehicles || value >= 32) break;
        // /p3 exchanges entries 0 and 3, so the table stays a permutation; /p0 changes nothing.
        const i16 pole = config->Positions[0];
        config->Positions[0] = config->Positions[value];
        config->Positions[value] = pole;
        break;
    }
    case 's': {
        // Percent to 16.16 fixed point: 120 gives 120 * 65536 / 100 = 78643. The product needs 64
        // bits, and the quotient is clamped before it is narrowed.
        i64 factor = (i64)value * 65536 / 100;
        if (factor > 0x7FFFFFFF) factor = 0x7FFFFFFF;
        if (factor < -0x7FFFFFFFLL - 1) factor = -0x7FFFFFFFLL - 1;
        AICornerFactor = (i32)factor;
        break;
    }
    case 't':
        if (value >= 0 && value <= 16) config->Track = (i16)value;
        break;
    case 'v':
        CommandSwitchWords.vFlag = 1;
        CommandSwitchWords.v = value;
        break;
    case 'w':
        if (value >= 0 && value <= 4) {
            config->Weather = 1;
            WeatherSetting = (i16)value;
        }
        break;
    case 'x':
        // Only the first character counts. Anything other than d, p or q, including nothing at
        // all, selects race type 2, while d leaves the race type alone.
        if (text[0] == 'd')
            DemoMode = 1;
        else if (text[0] == 'p')
            config->RaceType = 0;
        else if (text[0] == 'q')
            config->RaceType = 1;
        else
            config->RaceType = 2;
        break;
    default: break;
    }
}
