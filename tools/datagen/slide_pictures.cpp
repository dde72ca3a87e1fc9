// The intro and outro slides and the picture screens' pictures: one pattern
// each, so that a wrong picture shows, with its caption in the generator's
// alphabet at eight times its size.
#include "tools/datagen/slide_pictures.h"
#include <cstring>
#include <filesystem>
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/picture_files.h"

namespace {

constexpr u32 CAPTION_SCALE = 8;

u8 Pattern(u32 slide, u32 x, u32 y) {
    switch (slide) {
    case 0: // vertical bands running through the ramps
        return GamePaletteIndex((GameRamp)(1 + (x / 40) % 15), 4 + (y / 60));
    case 1: // a checkerboard of blues
        return GamePaletteIndex(((x / 32) ^ (y / 32)) & 1 ? GR_BLUE : GR_SKY, 6 + (x + y) / 160);
    case 2: // diagonal stripes of reds
        return GamePaletteIndex(((x + y) / 24) & 1 ? GR_RED : GR_BROWN, 5 + y / 80);
    case 3: // horizontal bands of greens
        return GamePaletteIndex((y / 30) & 1 ? GR_GREEN : GR_GREY, 4 + x / 64);
    case 4: // rings of blues round the middle
        return GamePaletteIndex(GR_SKY, 3 + ((x > 320 ? x - 320 : 320 - x) + (y > 240 ? y - 240 : 240 - y)) / 40 % 12);
    case 5: // the other diagonal in yellows
        return GamePaletteIndex(((x + 480 - y) / 40) & 1 ? GR_YELLOW : GR_BROWN, 6 + x / 80);
    case 6: // a coarse grid of greys on red
        return GamePaletteIndex((x % 80 < 8 || y % 80 < 8) ? GR_GREY : GR_RED, 9);
    case 7: // columns through the ramps, darker downwards
        return GamePaletteIndex((GameRamp)(1 + (x / 80) % 15), 13 - y / 48);
    default: // a chequer of greens and blues
        return GamePaletteIndex(((x / 64) ^ (y / 48)) & 1 ? GR_GREEN : GR_BLUE, 7);
    }
}

// The corner caption ends above the loading bar (from y 436) and right of the
// race description (from x 40, rows to about y 300).
constexpr u32 CORNER_RIGHT = 616, CORNER_BOTTOM = 412;

void DrawCaption(std::vector<u8> &pixels, const char *caption, bool corner) {
    const u32 advance = (ALPHABET_WIDTH + 1) * CAPTION_SCALE;
    const u32 width = (u32)strlen(caption) * advance;
    const u32 height = ALPHABET_HEIGHT * CAPTION_SCALE;
    const u32 left = corner ? CORNER_RIGHT - width : (SLIDE_WIDTH - width) / 2;
    const u32 top = corner ? CORNER_BOTTOM - height : (SLIDE_HEIGHT - height) / 2;
    const u8 ink = GamePaletteIndex(GR_GREY, GAME_RAMP_SHADES - 1), edge = GamePaletteIndex(GR_GREY, 0);
    // On a black band, readable over any pattern.
    for (u32 y = top - CAPTION_SCALE; y < top + (ALPHABET_HEIGHT + 1) * CAPTION_SCALE; ++y)
        for (u32 x = left - CAPTION_SCALE; x < left + width; ++x) pixels[(size_t)y * SLIDE_WIDTH + x] = edge;
    for (u32 k = 0; caption[k]; ++k) {
        const u8 *rows = AlphabetRows((u8)caption[k]);
        for (u32 y = 0; y < ALPHABET_HEIGHT * CAPTION_SCALE; ++y)
            for (u32 x = 0; x < ALPHABET_WIDTH * CAPTION_SCALE; ++x)
                if (rows[y / CAPTION_SCALE] >> (ALPHABET_WIDTH - 1 - x / CAPTION_SCALE) & 1)
                    pixels[(size_t)(top + y) * SLIDE_WIDTH + left + k * advance + x] = ink;
    }
}

DataGenerator reg("slides", WriteSlidePictures);

} // namespace

const std::vector<SlidePicture> &SlidePictures() {
    static const std::vector<SlidePicture> slides = {
        {"z/OW/pics/demo/front00.bif", "INTRO 1"},
        {"z/OW/pics/demo/front01.bif", "INTRO 2"},
        {"z/OW/pics/demo/back00.bif", "OUTRO 1"},
        // The picture screens around the race.
        {"z/OW/pics/demo/loading.bif", "LOADING", true},
        {"z/OW/pics/ending0.bif", "ENDING 0"},
        {"z/OW/pics/ending1.bif", "ENDING 1"},
        {"z/OW/pics/ending.bif", "THE END"},
        {"z/OW/pics/wait.bif", "WAIT"},
        {"z/OW/pics/racew00.bif", "WINNER"},
    };
    return slides;
}

std::vector<u8> SlidePixels(u32 slide) {
    std::vector<u8> pixels((size_t)SLIDE_WIDTH * SLIDE_HEIGHT);
    for (u32 y = 0; y < SLIDE_HEIGHT; ++y)
        for (u32 x = 0; x < SLIDE_WIDTH; ++x) pixels[(size_t)y * SLIDE_WIDTH + x] = Pattern(slide, x, y);
    DrawCaption(pixels, SlidePictures()[slide].caption, SlidePictures()[slide].captionInCorner);
    return pixels;
}

bool WriteSlidePictures(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/OW/pics/demo", ec);
    std::vector<u8> colours(GamePaletteRgb(), GamePaletteRgb() + 768);
    bool ok = true;
    for (u32 k = 0; k < SlidePictures().size(); ++k) {
        std::string bytes = EncodeBif(MakeBif(8, SLIDE_WIDTH, SLIDE_HEIGHT, SlidePixels(k), colours));
        ok = WriteText(directory + "/" + SlidePictures()[k].name, bytes) && ok;
    }
    return ok;
}
