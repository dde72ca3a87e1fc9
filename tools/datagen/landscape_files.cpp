// "3d/land.lnd" and "3d/land.obs": a landscape and a patch of it.
#include "tools/datagen/landscape_files.h"
#include <filesystem>
#include "tools/datagen/datagen.h"

namespace {

// 0 .. 32 .. 0 over 64 points.
i32 Triangle(i32 t) {
    // The mask wraps negative t too, so the wave repeats every 64 points: t = 40 gives 24, t = -1
    // gives 1.
    const i32 m = t & 63;
    return m < 32 ? m : 64 - m;
}

// Low byte first, whatever the host's byte order.
void Word(std::string &bytes, u16 w) {
    bytes += (char)(w & 0xFF);
    bytes += (char)(w >> 8);
}

} // namespace

// Hills and hollows, some below zero: heights are signed words.
u16 LandHeight(i32 x, i32 z) {
    // Spans -100 to 284; at (0, 0) it is 0 + 64 - 100 = -36, stored as 0xFFDC.
    return (u16)(i16)(8 * Triangle(x) + 4 * Triangle(z + 16) - 100);
}

// Cell texture numbers in squares of 8 points.
u16 LandInfo(i32 x, i32 z) {
    return (u16)(((x >> 3) ^ (z >> 3)) & 0xFF);
}

std::string LandFile(u16 flags, u16 width, u16 height, u16 (*heightAt)(i32, i32),
                     u16 (*infoAt)(i32, i32)) {
    std::string bytes = "LAND";
    Word(bytes, flags);
    Word(bytes, width);
    Word(bytes, height);
    // With the tag and three words, these zeros make the header 26 bytes.
    bytes.append(16, '\0');
    // The grid number doubles as its flag bit, so flags 3 writes heights first, then infos; a
    // further grid would need bit 4, not 3.
    for (u16 grid = 1; grid <= 2; ++grid) {
        if (!(flags & grid)) continue;
        for (i32 z = 0; z < height; ++z)
            for (i32 x = 0; x < width; ++x) Word(bytes, grid == 1 ? heightAt(x, z) : infoAt(x, z));
    }
    return bytes;
}

bool WriteLandscapeFiles(const std::string &directory) {
    const std::string dir = directory + "/3d";
    // With ec a failure here does not throw; it surfaces when the writes below fail.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string land = LandFile(3, LAND_POINTS, LAND_POINTS, LandHeight, LandInfo);
    const std::string patch =
        "; A patch of 8 x 8 cells of land.lnd from grid point (10, 20).\n"
        "patch 1\n" +
        std::to_string(LAND_PATCH_CELL_SIZE) + "," + std::to_string(LAND_PATCH_CELL_SIZE) + "\n" +
        std::to_string(LAND_PATCH_CELLS) + "," + std::to_string(LAND_PATCH_CELLS) + "," +
        std::to_string(LAND_PATCH_X) + "," + std::to_string(LAND_PATCH_Z) + "\nland.lnd\n";
    // The patch names land.lnd, so it is written only once that file has succeeded.
    return WriteBytes(dir + "/land.lnd", land.data(), land.size()) &&
           WriteText(dir + "/land.obs", patch);
}

namespace {
DataGenerator reg("3d/land.lnd", WriteLandscapeFiles);
} // namespace
