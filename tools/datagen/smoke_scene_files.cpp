// The smoke program's 3D scene and the loading picture (see
// smoke_scene_files.h).
#include "tools/datagen/smoke_scene_files.h"
#include <filesystem>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/picture_files.h"

namespace {

std::string Picture(u16 width, u16 height, const std::vector<u8> &pixels) {
    const u8 *rgb = GamePaletteRgb();
    return EncodeBif(MakeBif(8, width, height, pixels, std::vector<u8>(rgb, rgb + 768)));
}

std::string Loading() {
    std::vector<u8> pixels;
    for (u32 y = 0; y < LOADING_HEIGHT; ++y)
        for (u32 x = 0; x < LOADING_WIDTH; ++x) pixels.push_back(LoadingPixel(x, y));
    return Picture(LOADING_WIDTH, LOADING_HEIGHT, pixels);
}

DataGenerator reg("smoke scene", WriteSmokeSceneFiles);

} // namespace

u8 LoadingPixel(u32 x, u32 y) {
    return GamePaletteIndex((GameRamp)(y * 16 / LOADING_HEIGHT),
                            x * GAME_RAMP_SHADES / LOADING_WIDTH);
}

bool WriteSmokeSceneFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/3d", ec);
    const std::string loading = Loading();
    return WriteBytes(directory + "/loading.bif", loading.data(), loading.size());
}
