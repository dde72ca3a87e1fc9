// The shapes the track tools place as markers: flat arrows 200 high pointing
// down at their origin, each in one colour of its own.
#include "tools/datagen/circuit_world.h"
#include "tools/datagen/game_palette.h"

namespace {

struct Marker {
    const char *shape;
    const char *texture;
    GameRamp ramp;
    u32 shade;
};

constexpr Marker MARKERS[] = {
    {"ARROWGREY", "mkgrey", GR_GREY, 8},          {"ARROWREDF", "mkred", GR_RED, GAME_FULL_SHADE},
    {"ARROWGREENF", "mkgreen", GR_GREEN, GAME_FULL_SHADE}, {"ARROW0", "mkwhite", GR_GREY, GAME_FULL_SHADE},
    {"ARROW1", "mkyellow", GR_YELLOW, GAME_FULL_SHADE},   {"ARROW2", "mkblue", GR_BLUE, GAME_FULL_SHADE},
};

}  // namespace

std::string DebugMarkerTextures() {
    std::string t = "; The tools' marker colours.\n";
    for (const Marker &m : MARKERS)
        t += std::string(m.texture) + "\nTEX_FLAT\n" + std::to_string(GamePaletteIndex(m.ramp, m.shade)) + "\n";
    return t;
}

std::string DebugMarkerShapes() {
    std::string t;
    for (const Marker &m : MARKERS) {
        const std::string face = std::string(m.texture) + "\n" + m.texture + "\n";
        // The head's tip at the origin, its base 60 up; the shaft on to 200.
        t += std::string(m.shape) + "\n7\n0,0,0\n-40,60,0\n40,60,0\n-12,60,0\n12,60,0\n12,200,0\n-12,200,0\n2\n" +
             "3\n" + face + "0,1,2\n4\n" + face + "3,4,5,6\n";
    }
    return t;
}
