// The test circuit's live objects. Facets whose texture changes by frame are
// the shape's first, so that their numbers are the instance's frame slots.
#include "tools/datagen/circuit_anim.h"
#include <filesystem>
#include <vector>
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

struct Quad {
    i32 p[4][3];
    // Needs at least one name, or Shape writes a facet without texture lines.
    std::vector<std::string> frames;  // one texture per frame, both sides
};

// Writes the vertex count and vertices, then the facet count and facets. Quads share no corners,
// so the second one uses vertices 4 to 7, and facets are numbered in the order the quads are
// given.
std::string Shape(const std::string &name, const std::vector<Quad> &quads) {
    std::string t = name + "\n" + std::to_string(4 * quads.size()) + "\n";
    for (const Quad &q : quads)
        for (const auto &p : q.p) t += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "\n";
    t += std::to_string(quads.size()) + "\n";
    u32 base = 0;
    for (const Quad &q : quads) {
        // Only a facet with several frames states their number; each frame then names its texture
        // twice, once for either side.
        t += q.frames.size() > 1 ? "4,0,0," + std::to_string(q.frames.size()) + "\n" : std::string("4\n");
        for (const std::string &f : q.frames) t += f + "\n" + f + "\n";
        t += std::to_string(base) + "," + std::to_string(base + 1) + "," + std::to_string(base + 2) + "," +
             std::to_string(base + 3) + "\n";
        base += 4;
    }
    return t;
}

// An upright quad across x from -hx to hx, y from y0 to y1, at z.
Quad Upright(i32 hx, i32 y0, i32 y1, i32 z, std::vector<std::string> frames, i32 x = 0) {
    // x moves the centre: hx 100 with x 100 spans 0 to 200.
    return {{{x - hx, y0, z}, {x + hx, y0, z}, {x + hx, y1, z}, {x - hx, y1, z}}, std::move(frames)};
}

// The four sides and the top of a block standing on y = 0.
std::vector<Quad> Block(i32 hx, i32 h, i32 hz, const std::string &texture) {
    // hx and hz are half sizes, but h is the whole height; there is no underside.
    return {{{{-hx, 0, -hz}, {hx, 0, -hz}, {hx, h, -hz}, {-hx, h, -hz}}, {texture}},
            {{{-hx, 0, hz}, {hx, 0, hz}, {hx, h, hz}, {-hx, h, hz}}, {texture}},
            {{{-hx, 0, -hz}, {-hx, 0, hz}, {-hx, h, hz}, {-hx, h, -hz}}, {texture}},
            {{{hx, 0, -hz}, {hx, 0, hz}, {hx, h, hz}, {hx, h, -hz}}, {texture}},
            {{{-hx, h, -hz}, {hx, h, -hz}, {hx, h, hz}, {-hx, h, hz}}, {texture}}};
}

// These names must match the ones CircuitAnimTextures defines.
std::vector<std::string> FlagFrames() {
    std::vector<std::string> f;
    for (int k = 0; k < 8; ++k) f.push_back("flagf" + std::to_string(k));
    return f;
}

// The name is what the animation file uses to pick out one instance; the shape may be shared by
// several.
std::string Record(const std::string &shape, i32 group, const std::string &name, i32 x, i32 y, i32 z) {
    return shape + " " + std::to_string(group) + "\n" + name + " 1\n" + std::to_string(x) + "," +
           std::to_string(y) + "," + std::to_string(z) + "\n0,0,0\n\n";
}

// The spot's place in the world as text, raised by dy.
std::string At(const CircuitModel &c, const CircuitSpot &s, i32 dy = 0) {
    const SplinePoint p = CircuitPoint(c, s.section, s.s, s.t);
    return std::to_string(p.X) + "," + std::to_string(p.Y + dy) + "," + std::to_string(p.Z);
}

} // namespace

std::string CircuitAnimShapes() {
    std::string t = "; The live objects' shapes.\n";
    t += Shape("cone", Block(30, 80, 30, "post0"));
    t += Shape("board", Block(100, 300, 10, "bldg0"));
    t += Shape("truck0", Block(150, 250, 400, "bldg0"));
    t += Shape("truck1", Block(150, 250, 400, "kerb0"));
    // Both flags come before the pole's five sides, so the changing facets are 0 and 1. They reach
    // from the pole's axis to x = 200 and lie 5 apart.
    std::vector<Quad> pole = {Upright(100, 500, 700, 0, FlagFrames(), 100), Upright(100, 500, 700, 5, FlagFrames(), 100)};
    for (const Quad &q : Block(10, 700, 10, "conc0")) pole.push_back(q);
    t += Shape("flagpole", pole);
    t += Shape("debris", Block(20, 40, 20, "conc0"));
    // Lies one unit above the ground.
    t += Shape("SOshadow", {{{{-100, 1, -100}, {100, 1, -100}, {100, 1, 100}, {-100, 1, 100}}, {"shad0"}}});
    t += Shape("ARROWRED", Block(60, 200, 20, "kerb0"));
    std::vector<Quad> lights;
    // Five lamps at x = -400 to 400, 200 apart, as facets 0 to 4, the numbers MakeRecords stores
    // in StartLightFacets. Their frames run off, red, green.
    for (i32 k = 0; k < 5; ++k) lights.push_back(Upright(40, -40, 40, -20, {"lampoff", "lampred", "lampgrn"}, -400 + 200 * k));
    // The backing comes last to leave the lamp numbers alone; it sits 20 behind them and reaches
    // 80 past the outer edges at 440.
    lights.push_back(Upright(520, -80, 80, 0, {"conc0"}));
    t += Shape("startli", lights);
    return t;
}

std::string CircuitAnimTextures() {
    struct Flat {
        const char *name;
        GameRamp ramp;
        u32 shade;
    };
    static const Flat flats[] = {{"TRAILTEX", GR_GREY, 1}, {"psmoke0", GR_GREY, 14}, {"pgravel0", GR_SAND, 8},
                                 {"pgravel1", GR_BROWN, 6}, {"lampoff", GR_GREY, 3}, {"lampred", GR_RED, GAME_FULL_SHADE},
                                 {"lampgrn", GR_GREEN, GAME_FULL_SHADE}, {"shad0", GR_GREY, 2}};
    std::string t = "; The live objects' surfaces.\n";
    for (const Flat &f : flats)
        t += std::string(f.name) + "\nTEX_FLAT\n" + std::to_string(GamePaletteIndex(f.ramp, f.shade)) + "\n";
    // Yellow and blue take turns while the shade climbs from 6 to 13, so no two frames look alike.
    for (u32 k = 0; k < 8; ++k)
        t += "flagf" + std::to_string(k) + "\nTEX_FLAT\n" +
             std::to_string(GamePaletteIndex(k & 1 ? GR_BLUE : GR_YELLOW, 6 + k)) + "\n";
    return t;
}

std::string CircuitAnimInstances(const CircuitModel &c) {
    std::string t = "; The live objects.\n";
    const SplinePoint start = CircuitPoint(c, 0, 0, 0);
    // The shape is centred on y = 0, so the height given here is that of the middle of the lamps.
    t += Record("startli", 1, "startli", start.X, CIRCUIT_START_LIGHTS_Y, start.Z);
    auto place = [&](const std::string &shape, const std::string &name, const CircuitSpot &s) {
        const SplinePoint p = CircuitPoint(c, s.section, s.s, s.t);
        // The group is the section number plus one, which is why the lights at section 0 are in
        // group 1.
        t += Record(shape, s.section + 1, name, p.X, p.Y, p.Z);
    };
    for (i32 k = 0; k < 3; ++k) place("cone", "cone" + std::to_string(k), CIRCUIT_CONES[k]);
    // CircuitTrackAnimations finds the boards and the flagpole by these names, so rename them in
    // both places.
    place("board", "board0", CIRCUIT_BOARD0);
    place("board", "board1", CIRCUIT_BOARDS[0]);
    place("board", "board2", CIRCUIT_BOARDS[1]);
    place("flagpole", "flagpole0", CIRCUIT_FLAGPOLE);
    return t;
}

std::string CircuitAnimBoxes(const CircuitModel &c) {
    const CircuitSpot b = CIRCUIT_BOARD0;
    // The 12,1 is the id that board0's TURNCOLLOFF entry names; the two must agree.
    std::string t = "; The box board0 stands in: off while it stands, it is cleared when the board falls.\n12,1\n";
    // One face of the box, corner by corner: 400 wide and from 200 below the spot to 600 above it,
    // well beyond the board's own 200 by 300.
    static const i32 ACROSS[4] = {-200, -200, 200, 200}, UP[4] = {-200, 600, 600, -200};
    for (u32 k = 0; k < 8; ++k) {
        const i32 along = k >= 4 ? 200 : -200;
        // Corners 0 to 3 are the near face and 4 to 7 the far one. Going through CircuitPoint
        // turns the box with the track; corner 5 is 200 left, 200 ahead and 600 up.
        const SplinePoint p = CircuitPoint(c, b.section, b.s + ACROSS[k & 3], b.t + along);
        t += std::to_string(p.X) + "," + std::to_string(p.Y + UP[k & 3]) + "," + std::to_string(p.Z) + "\n";
    }
    return t + "\n";
}

std::string CircuitTrackAnimations(const CircuitModel &c) {
    std::string t = "; The circuit's animated objects.\n";
    // Names the shape, so one entry serves all three cones. The height of 80 is that of the cone's
    // block, as 300 is for the boards.
    t += "COLLIDABLE\nREPEATHIT\nREPLACEALL\n0,0,0\n10,60,80 ; mass,radius,height\ncone ; the shape replaced\n1\ncone 100\n";
    t += "COLLIDABLE\nTOPPLEOVER\nTURNCOLLOFF\nREPLACERAM\n0,0,0\n20,150,300\nboard0 ; RAM object we shall replace\n"
         "1\nboard 100\n1 ; Track Coll Off total\n12,1 ;TColl id\n";
    // The two entries differ only in the board's name and the link value, 1 and then -1.
    for (i32 k = 1; k <= 2; ++k)
        t += "COLLIDABLE\nTOPPLEOVER\nLINKED\nREPLACERAM\n0,0,0\n20,150,300\nboard" + std::to_string(k) + "\n1\nboard 100\n" +
             (k == 1 ? "1 ; links\n" : "-1 ; links\n");
    // The count is written out by hand, so CIRCUIT_TRUCK_POINTS must hold exactly four spots.
    t += "HASPOINTS\nFACEXZ\nSHADOW\n0,0,0\n4 ; total points\n";
    for (const CircuitSpot &s : CIRCUIT_TRUCK_POINTS) t += At(c, s) + "\n";
    // Four stops, then two shapes that take turns; each count must match the lines after it.
    t += "4 ; total stops\n0,200\n1,300\n2,200\n3,300\n2\ntruck0 50\ntruck1 50\n";
    t += "ANIMFACET\nREPLACERAM\n0\nflagpole0\n1\nflagpole 100\n";
    return t;
}

// Four identical entries, each with the single shape "debris" from CircuitAnimShapes.
std::string GeneralAnimations() {
    std::string t = "; Small objects thrown from crashes and bonus drops.\n";
    for (int k = 0; k < 4; ++k) t += "DYNAMIC\nCOLLIDABLE\nSPININAIR\nLANDUPRIGHT\n0\n5,40,40\n1\ndebris 100\n";
    return t;
}

bool WriteCircuitAnimations(const std::string &directory, const CircuitModel &c) {
    // With an error code the directory calls do not throw, and ec is not read: the result comes
    // from the writes alone.
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/OW/obs", ec);
    std::filesystem::create_directories(directory + "/circuit", ec);
    // The second file is not written if the first fails.
    return WriteText(directory + "/circuit/OW.ani", CircuitTrackAnimations(c)) &&
           WriteText(directory + "/z/OW/obs/general.ani", GeneralAnimations());
}
