// The controls' fuzz seed: the generated settings' two binding sets, the user
// data's two calibrations, then frames of keys, mouse and joysticks.
#include <cstring>
#include <filesystem>
#include <vector>
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

void Put(std::vector<unsigned char> &out, const void *data, size_t size) {
    const unsigned char *p = (const unsigned char *)data;
    out.insert(out.end(), p, p + size);
}

bool WriteControlsSeed(const std::string &directory) {
    const GameConfigRecord settings = GeneratedGameConfig();
    const UserDataRecord user = GeneratedUserData();
    std::vector<unsigned char> out;
    Put(out, settings.UserControls1, sizeof settings.UserControls1);
    Put(out, settings.UserControls2, sizeof settings.UserControls2);
    Put(out, user.Joy1, 8 * sizeof(i32));
    Put(out, user.Joy2, 8 * sizeof(i32));
    // Frames: ticks, four held keys, mouse dx and dy, mouse buttons, then each
    // joystick's x, y and buttons.
    struct Frame {
        u8 ticks, keys[4];
        i16 mouse[2];
        u8 mouseButtons;
        i32 joy1[2];
        u8 joy1Buttons;
        i32 joy2[2];
        u8 joy2Buttons;
    } frames[] = {
        {2, {30, 51, 0, 0}, {0, 0}, 0, {32768, 32768}, 0, {32768, 32768}, 0},
        {2, {30, 25, 0, 0}, {40, 120}, 1, {65535, 0}, 1, {0, 65535}, 2},
        {4, {44, 52, 0x4E, 0x2A}, {-300, -1000}, 2, {31000, 34000}, 0, {65535, 65535}, 15},
    };
    for (const Frame &f : frames) {
        Put(out, &f.ticks, 1);
        Put(out, f.keys, 4);
        Put(out, f.mouse, 4);
        Put(out, &f.mouseButtons, 1);
        Put(out, f.joy1, 8);
        Put(out, &f.joy1Buttons, 1);
        Put(out, f.joy2, 8);
        Put(out, &f.joy2Buttons, 1);
    }
    std::error_code ec;
    std::filesystem::create_directories(directory + "/seeds", ec);
    return WriteBytes(directory + "/seeds/controls.bin", out.data(), out.size());
}

DataGenerator reg("controls seed", WriteControlsSeed);

} // namespace
