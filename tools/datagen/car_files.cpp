// The car class's files: shapes of the open-wheel car, the motorbike and the
// shared pieces over flat-colour textures, the part offsets, the model tables
// and the circuit's set-up.
#include "tools/datagen/car_files.h"
#include <cmath>
#include <cstring>
#include <filesystem>
#include "game/shell/units.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/solid.h"

namespace {

// A box of half sizes (hx, hy, hz) round (cx, cy, cz), one texture a side
// unless sides are given (+x, -x, +y, -y, +z, -z).
Solid Box(double cx, double cy, double cz, double hx, double hy, double hz,
          const std::vector<std::string> &sides = {}) {
    Solid s;
    for (int k = 0; k < 8; ++k)
        s.Add(cx + (k & 1 ? hx : -hx), cy + (k & 2 ? hy : -hy), cz + (k & 4 ? hz : -hz));
    auto side = [&](u32 n) { return sides.empty() ? std::string() : sides[n]; };
    s.Facet({1, 3, 7, 5}, {1, 0, 0}, side(0));
    s.Facet({0, 4, 6, 2}, {-1, 0, 0}, side(1));
    s.Facet({2, 6, 7, 3}, {0, 1, 0}, side(2));
    s.Facet({0, 1, 5, 4}, {0, -1, 0}, side(3));
    s.Facet({4, 5, 7, 6}, {0, 0, 1}, side(4));
    s.Facet({0, 2, 3, 1}, {0, 0, -1}, side(5));
    return s;
}

// A wheel: a prism of eight sides round the x axis, radius r, half width w.
Solid Wheel(double r, double w, const std::string &tread, const std::string &hub) {
    Solid s;
    const u32 sides = 8;
    for (double x : {-w, w})
        for (u32 k = 0; k < sides; ++k) {
            const double b = 2 * M_PI * k / sides;
            s.Add(x, r * std::cos(b), r * std::sin(b));
        }
    std::vector<u32> left, right;
    for (u32 k = 0; k < sides; ++k) {
        const u32 j = (k + 1) % sides;
        const double b = 2 * M_PI * (k + 0.5) / sides;
        s.Facet({k, j, sides + j, sides + k}, {0, std::cos(b), std::sin(b)}, tread);
        left.push_back(k);
        right.push_back(sides + k);
    }
    s.Facet(left, {-1, 0, 0}, hub);
    s.Facet(right, {1, 0, 0}, hub);
    return s;
}

// A flat quad on the ground (y = 0, seen from above), for shadows and marks.
Solid Flat(double hx, double hz) {
    Solid s;
    s.Add(-hx, 0, -hz);
    s.Add(hx, 0, -hz);
    s.Add(hx, 0, hz);
    s.Add(-hx, 0, hz);
    s.Facet({0, 1, 2, 3}, {0, 1, 0});
    return s;
}

// A part that shows nothing: a shape needs a facet (the reader reports one
// without as a serious error, which waits for a key), so it has one small
// triangle with no texture on either side, which drawing always skips.
Solid Hidden() {
    Solid s;
    s.Add(0, 0, 0);
    s.Add(1, 0, 0);
    s.Add(0, 0, 1);
    s.Facet({0, 1, 2}, {0, 1, 0}, "NULL");
    return s;
}

// An upright board facing -z and +z.
Solid Board(double hx, double hy, const std::string &front, const std::string &back) {
    Solid s;
    s.Add(-hx, 0, 0);
    s.Add(hx, 0, 0);
    s.Add(hx, 2 * hy, 0);
    s.Add(-hx, 2 * hy, 0);
    s.Facet({0, 1, 2, 3}, {0, 0, -1}, front);
    s.Facet({0, 1, 2, 3}, {0, 0, 1}, back);
    return s;
}

// The driver's steering wheel turned by a twelfth of a quarter turn a frame.
Solid SteeringWheel(i32 frame) {
    Solid s;
    const double a = frame * M_PI / 2 / 14;
    const double c = std::cos(a), n = std::sin(a);
    const double hx = 18, hy = 4;
    const double corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (const auto &p : corners) s.Add(p[0] * c - p[1] * n, 45 + p[0] * n + p[1] * c, 40);
    s.Facet({0, 1, 2, 3}, {0, 0, -1});
    return s;
}

struct Texture {
    const char *name;
    GameRamp ramp;
    u32 shade;
};
const Texture CAR_TEXTURES[] = {
    {"owred", GR_RED, GAME_FULL_SHADE},    {"owdark", GR_RED, 6},
    {"owwhite", GR_GREY, 14},              {"owyellow", GR_YELLOW, GAME_FULL_SHADE},
    {"owtyre", GR_GREY, 2},                {"owhub", GR_GREY, 9},
    {"owshadow", GR_GREY, 1},              {"owcockpit", GR_GREY, 4},
    {"owmark", GR_GREY, 15},               {"owboard", GR_ORANGE, GAME_FULL_SHADE},
    // The faring window's: its body, its shadow and the high-colour panel.
    {"Jred", GR_RED, 9},                   {"shadow", GR_GREY, 1},
    {"DEF256", GR_SAND, GAME_FULL_SHADE},
};
const Texture BIKE_TEXTURES[] = {
    {"bkblue", GR_BLUE, GAME_FULL_SHADE},  {"bkcyan", GR_CYAN, GAME_FULL_SHADE},
    {"bkrider", GR_GREEN, 7},              {"bkhelmet", GR_YELLOW, 13},
    {"bktyre", GR_GREY, 2},                {"bkshadow", GR_GREY, 1},
};

std::string TextureText(const Texture *table, size_t count) {
    std::string t;
    for (size_t k = 0; k < count; ++k)
        t += std::string(table[k].name) + "\nTEX_FLAT\n" +
             std::to_string(GamePaletteIndex(table[k].ramp, table[k].shade)) + "\n";
    return t;
}

struct NamedSolid {
    std::string name;
    Solid solid;
    std::string texture;
};

std::vector<NamedSolid> CarSolids() {
    const std::vector<std::string> body{"owred", "owred", "owdark", "owtyre", "owyellow", "owred"};
    return {
        {"owbody", Box(0, 28, 20, 30, 18, 170, body), ""},
        {"owbody1", Box(0, 28, 20, 30, 18, 170), "owred"},
        {"owbody2", Box(0, 28, 20, 30, 18, 170), "owdark"},
        {"owfwing", Box(0, 0, 0, 90, 5, 15), "owwhite"},
        {"owrwing", Box(0, 0, 0, 60, 10, 12), "owwhite"},
        {"owhelmet", Box(0, 0, 0, 10, 10, 10), "owyellow"},
        {"owwheelf", Wheel(33, 14, "owtyre", "owhub"), ""},
        {"owwheelr", Wheel(33, 20, "owtyre", "owhub"), ""},
        {"owshadow", Flat(40, 180), "owshadow"},
        {"owwshad", Flat(18, 33), "owshadow"},
        {"owfwshad", Flat(90, 15), "owshadow"},
        {"owrwshad", Flat(60, 12), "owshadow"},
    };
}

std::vector<NamedSolid> BikeSolids() {
    return {
        {"bkbody", Box(0, 45, 0, 12, 20, 100), "bkblue"},
        {"bkfairing", Box(0, 0, 0, 16, 20, 20), "bkcyan"},
        {"bkrider", Box(0, 0, 0, 14, 25, 16), "bkrider"},
        {"bkhelmet", Box(0, 0, 0, 9, 9, 9), "bkhelmet"},
        {"bkwheel", Wheel(33, 6, "bktyre", "bktyre"), ""},
        {"bkshadow", Flat(16, 140), "bkshadow"},
        {"bkwshad", Flat(7, 33), "bkshadow"},
        {"bknone", Hidden(), ""},
    };
}

std::vector<NamedSolid> SharedSolids() {
    std::vector<NamedSolid> s{
        {"ghost", Hidden(), ""},
        {"gridmark", Flat(60, 8), "owmark"},
        {"pitboard", Board(40, 30, "owboard", "owboard"), ""},
        {"ckbody", Box(0, 20, 60, 30, 12, 40), "owcockpit"},
    };
    for (u32 k = 0; k < 4; ++k)
        s.push_back({"ckwheel" + std::to_string(k), Wheel(33, 14, "owtyre", "owhub"), ""});
    s.push_back({"steer00", SteeringWheel(0), "owcockpit"});
    for (i32 k = 1; k <= 14; ++k) {
        char left[16], right[16];
        snprintf(left, sizeof left, "steerl%02d", k);
        snprintf(right, sizeof right, "steerr%02d", k);
        s.push_back({left, SteeringWheel(-k), "owcockpit"});
        s.push_back({right, SteeringWheel(k), "owcockpit"});
    }
    // Each car's dynamic shadow: the first's corners give the shadow outline.
    for (i32 k = 0; k < 24; ++k) s.push_back({"SHADOWB" + std::to_string(k), Flat(40, 180), "owshadow"});
    return s;
}

std::string ShapesText(const std::vector<NamedSolid> &solids) {
    std::string t;
    for (const NamedSolid &s : solids) t += s.solid.Text(s.name, s.texture);
    return t;
}

struct PartLine {
    u16 part;
    const char *keyword;
    const char *names[4];
    i32 x, y, z, bias;
};

// Wheels at (+-101, 33, +-133) of the body, standing on y = 0; shadows one
// above the ground (in their parent's frame) with bias 5.
const PartLine CAR_PARTS_LINES[] = {
    {PART_BODY, "BODY", {"owbody", "owbody1", "owbody2", "owbody2"}, 0, 0, 0, 0},
    {PART_FRONTWING, "FRONTWING", {"owfwing", "owfwing", "owfwing", "owfwing"}, 0, 10, 205, 0},
    {PART_BACKWING, "BACKWING", {"owrwing", "owrwing", "owrwing", "owrwing"}, 0, 70, -150, 0},
    {PART_BSHADOW, "BSHADOW", {"owshadow", "owshadow", "owshadow", "owshadow"}, 0, 1, 20, 5},
    {PART_HELMET, "HELMET", {"owhelmet", "owhelmet", "owhelmet", "owhelmet"}, 0, -14, 120, 0},
    {PART_FRONTLEFT, "FRONTLEFT", {"owwheelf", "owwheelf", "owwheelf", "owwheelf"}, -101, 33, 133, 0},
    {PART_FRONTRIGHT, "FRONTRIGHT", {"owwheelf", "owwheelf", "owwheelf", "owwheelf"}, 101, 33, 133, 0},
    {PART_BACKLEFT, "BACKLEFT", {"owwheelr", "owwheelr", "owwheelr", "owwheelr"}, -101, 33, -133, 0},
    {PART_BACKRIGHT, "BACKRIGHT", {"owwheelr", "owwheelr", "owwheelr", "owwheelr"}, 101, 33, -133, 0},
    {PART_FRONTLEFTS, "FRONTLEFTS", {"owwshad", "owwshad", "owwshad", "owwshad"}, -101, 1, 133, 5},
    {PART_FRONTRIGHTS, "FRONTRIGHTS", {"owwshad", "owwshad", "owwshad", "owwshad"}, 101, 1, 133, 5},
    {PART_BACKLEFTS, "BACKLEFTS", {"owwshad", "owwshad", "owwshad", "owwshad"}, -101, 1, -133, 5},
    {PART_BACKRIGHTS, "BACKRIGHTS", {"owwshad", "owwshad", "owwshad", "owwshad"}, 101, 1, -133, 5},
    {PART_FRONTWINGS, "FRONTWINGS", {"owfwshad", "owfwshad", "owfwshad", "owfwshad"}, 0, -9, 0, 5},
    {PART_BACKWINGS, "BACKWINGS", {"owrwshad", "owrwshad", "owrwshad", "owrwshad"}, 0, -69, 0, 5},
};

// The bike stands on its two left wheels, one behind the other; its right
// wheels and the shadows it has no use for are "bknone".
const PartLine BIKE_PARTS_LINES[] = {
    {PART_BODY, "BODY", {"bkbody", "bkbody", "bkbody", "bkbody"}, 0, 0, 0, 0},
    {PART_FRONTWING, "FRONTWING", {"bkfairing", "bkfairing", "bkfairing", "bkfairing"}, 0, 70, 90, 0},
    {PART_BACKWING, "BACKWING", {"bkrider", "bkrider", "bkrider", "bkrider"}, 0, 90, -20, 0},
    {PART_BSHADOW, "BSHADOW", {"bkshadow", "bkshadow", "bkshadow", "bkshadow"}, 0, 1, 0, 5},
    {PART_HELMET, "HELMET", {"bkhelmet", "bkhelmet", "bkhelmet", "bkhelmet"}, 0, 34, 6, 0},
    {PART_FRONTLEFT, "FRONTLEFT", {"bkwheel", "bkwheel", "bkwheel", "bkwheel"}, 0, 33, 133, 0},
    {PART_FRONTRIGHT, "FRONTRIGHT", {"bknone", "bknone", "bknone", "bknone"}, 0, 33, 133, 0},
    {PART_BACKLEFT, "BACKLEFT", {"bkwheel", "bkwheel", "bkwheel", "bkwheel"}, 0, 33, -133, 0},
    {PART_BACKRIGHT, "BACKRIGHT", {"bknone", "bknone", "bknone", "bknone"}, 0, 33, -133, 0},
    {PART_FRONTLEFTS, "FRONTLEFTS", {"bkwshad", "bkwshad", "bkwshad", "bkwshad"}, 0, 1, 133, 5},
    {PART_FRONTRIGHTS, "FRONTRIGHTS", {"bknone", "bknone", "bknone", "bknone"}, 0, 1, 133, 5},
    {PART_BACKLEFTS, "BACKLEFTS", {"bkwshad", "bkwshad", "bkwshad", "bkwshad"}, 0, 1, -133, 5},
    {PART_BACKRIGHTS, "BACKRIGHTS", {"bknone", "bknone", "bknone", "bknone"}, 0, 1, -133, 5},
    {PART_FRONTWINGS, "FRONTWINGS", {"bknone", "bknone", "bknone", "bknone"}, 0, -69, 0, 5},
    {PART_BACKWINGS, "BACKWINGS", {"bknone", "bknone", "bknone", "bknone"}, 0, -89, 0, 5},
};

template <size_t N>
std::string OffsetsText(u16 model, const PartLine (&lines)[N]) {
    std::string t = "; Part offsets of car model " + std::to_string(model) +
                    ": keyword, four shapes with their distances, x,y,z and depth bias.\n\n";
    for (const PartLine &l : lines) {
        t += l.keyword;
        for (u32 k = 0; k < 4; ++k)
            t += std::string(" ") + l.names[k] + " " + std::to_string(GENERATED_DETAIL_DISTANCES[k]);
        t += " " + std::to_string(l.x) + "," + std::to_string(l.y) + "," + std::to_string(l.z) +
             " " + std::to_string(l.bias) + "\n";
    }
    return t;
}

template <size_t N>
void FillOffsets(CarPartOffset *table, const PartLine (&lines)[N]) {
    memset(table, 0, sizeof(CarPartOffset) * CAR_PARTS);
    for (const PartLine &l : lines) {
        CarPartOffset &o = table[l.part];
        for (u32 k = 0; k < 4; ++k) {
            strncpy(o.Names[k], l.names[k], CAR_PART_NAME_BYTES - 1);
            o.Distances[k] = GENERATED_DETAIL_DISTANCES[k];
        }
        o.Position[0] = l.x;
        o.Position[1] = l.y;
        o.Position[2] = l.z;
        o.DepthBias = l.bias;
    }
}

std::vector<std::string> Names(const std::vector<NamedSolid> &solids) {
    std::vector<std::string> names;
    for (const NamedSolid &s : solids) names.push_back(s.name);
    return names;
}

std::string LittleEndianTable(i16 (*entry)(u32)) {
    std::string t;
    for (u32 i = 0; i < 200; ++i) {
        const u16 v = (u16)entry(i);
        t += (char)(v & 0xFF);
        t += (char)(v >> 8);
    }
    return t;
}

} // namespace

const CarPartOffset *GeneratedCarOffsets(u16 model) {
    static CarPartOffset tables[GENERATED_CAR_MODELS][CAR_PARTS];
    static bool filled = false;
    if (!filled) {
        FillOffsets(tables[0], CAR_PARTS_LINES);
        FillOffsets(tables[1], BIKE_PARTS_LINES);
        filled = true;
    }
    return tables[model % GENERATED_CAR_MODELS];
}

const std::vector<std::string> &GeneratedVehicleShapeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = Names(CarSolids());
        for (const std::string &n : Names(BikeSolids())) all.push_back(n);
        for (const std::string &n : Names(SharedSolids())) all.push_back(n);
        return all;
    }();
    return names;
}

const std::vector<std::string> &GeneratedBikeShapeNames() {
    static const std::vector<std::string> names = Names(BikeSolids());
    return names;
}

// Rising to the top of the rev range: the model's rev limit holds the curve's
// last rows at full speed, so they set the top speed and the middle rows the
// standing start (with EngineTorque 20: 0-60 mph in 3.4 s, 177 mph).
u16 GeneratedTorquePoint(u32 row) {
    return (u16)(row <= 80 ? 30 + row * 60 / 80 : 90 + (row - 80) * 10 / 19);
}

// What the circuit's set-up gains at full throttle, its gears changing by
// themselves, in units a second squared over each 10 mph from a standstill
// (a little under what the handling model does): the clutch's first, the
// gear changes at 80, 100, 120 and 130 mph, the drag at the top.
constexpr i32 CIRCUIT_CAR_ACCELERATION[] = {510, 650, 780, 910, 1030, 1140, 1250, 1290, 740,
                                            650, 710, 460, 370, 270, 210,  160,  90,   40};

// What it holds in a steady turn at each 10 mph, units a second squared (a
// little under the most the handling model holds): the model turns the car
// at a rate the steering sets while the front tyres slip by the wheel angle
// times the speed, so the most it holds is nearly the same at every speed;
// below 30 mph even full lock turns it less.
constexpr i32 CIRCUIT_CAR_GRIP[] = {770, 770, 770, 900, 860, 840, 840, 840, 850, 850,
                                    830, 830, 840, 840, 850, 800, 800, 830, 830};

i32 GeneratedCarGrip(i32 speed) {
    const i32 band = std::clamp(SpeedToMph(speed) / 10, 0, (i32)std::size(CIRCUIT_CAR_GRIP) - 1);
    return CIRCUIT_CAR_GRIP[band];
}

i32 GeneratedCarAcceleration(i32 speed) {
    const i32 band = std::clamp(SpeedToMph(speed) / 10, 0, (i32)std::size(CIRCUIT_CAR_ACCELERATION) - 1);
    return CIRCUIT_CAR_ACCELERATION[band];
}

// The computer cars gain what the player's car does (a speed step every two
// ticks).
i16 GeneratedAccEntry(u32 i) { return (i16)std::max<i32>(2, GeneratedCarAcceleration((i32)i * 44) * 2 / 100); }

i16 GeneratedDccEntry(u32 i) { return (i16)-(25 + (i32)i / 5); }

CarSetup GeneratedCircuitSetup() {
    CarSetup s;
    memset(&s, 0, sizeof s);
    SetDefaultCarSetup(&s);
    s.FrntWing = 14000;
    s.RearWing = 13000;
    // The model's yaw gain steps up by one every 16384 / 50 of lock while the
    // front tyres slip by the lock used: a lock just past a step turns the
    // car most for the slip, and the car holds the most in a steady turn.
    s.StMax = 1639;
    s.FinalDrive = 3;
    s.Fuel = 30;
    return s;
}

bool WriteCarFiles(const std::string &directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string ow = directory + "/z/OW", bike = directory + "/z/bike";
    for (const std::string &d : {ow + "/obs", ow + "/textures", ow + "/ofs", ow + "/model",
                                 bike + "/obs", bike + "/textures", directory + "/setups"})
        fs::create_directories(d, ec);

    std::string shapes = "; The vehicles: the open-wheel car, the motorbike and shared pieces.\n";
    shapes += ShapesText(CarSolids()) + ShapesText(BikeSolids()) + ShapesText(SharedSolids());
    bool ok = WriteText(ow + "/obs/kx.obs", shapes);
    ok = ok && WriteText(ow + "/textures/general.tex",
                         "; Flat colours of the car.\n" +
                             TextureText(CAR_TEXTURES, std::size(CAR_TEXTURES)));
    ok = ok && WriteText(ow + "/textures/all.tex",
                         "; Flat colours of the motorbike and its rider.\n" +
                             TextureText(BIKE_TEXTURES, std::size(BIKE_TEXTURES)));
    ok = ok && WriteText(bike + "/obs/all.obs", "; The motorbike alone.\n" + ShapesText(BikeSolids()));
    ok = ok && WriteText(bike + "/textures/all.tex",
                         "; The motorbike's colours.\n" +
                             TextureText(BIKE_TEXTURES, std::size(BIKE_TEXTURES)));
    ok = ok && WriteText(ow + "/ofs/car0.ofs", OffsetsText(0, CAR_PARTS_LINES));
    ok = ok && WriteText(ow + "/ofs/car1.ofs", OffsetsText(1, BIKE_PARTS_LINES));

    std::string torque(TORQUE_RAW_BYTES, '\0');
    for (u32 r = 0; r < 100; ++r)
        for (u32 c = 0; c < GeneratedTorquePoint(r); ++c) torque[r * 100 + c] = (char)0xFF;
    ok = ok && WriteText(ow + "/model/torque.raw", torque);
    ok = ok && WriteText(ow + "/model/acctab.dat", LittleEndianTable(GeneratedAccEntry));
    ok = ok && WriteText(ow + "/model/dcctab.dat", LittleEndianTable(GeneratedDccEntry));

    // Written whole, then without its AutoGear line: a field no line names
    // keeps its value, so reading the file leaves the player's gearbox alone.
    const std::string setup = directory + "/setups/" + GENERATED_SETUP_TRACK + ".0";
    CarSetup circuit = GeneratedCircuitSetup();
    ok = ok && WriteCarSetup(setup.c_str(), &circuit) == 0;
    if (ok) {
        std::string text, kept;
        FILE *f = fopen(setup.c_str(), "rb");
        if (!f) return false;
        char line[512];
        while (fgets(line, sizeof line, f))
            if (strncmp(line, "AutoGear=", 9) != 0) kept += line;
        fclose(f);
        ok = WriteText(setup, kept);
    }
    // The same set-up and the default one as the 92-byte images a network
    // race exchanges: the seeds of the handling model's fuzz target.
    CarSetup defaults;
    memset(&defaults, 0, sizeof defaults);
    SetDefaultCarSetup(&defaults);
    defaults.AutoGear = 1;
    circuit.AutoGear = 1;
    ok = ok && WriteText(directory + "/setups/circuit.img", std::string((const char *)&circuit, sizeof circuit));
    ok = ok && WriteText(directory + "/setups/default.img", std::string((const char *)&defaults, sizeof defaults));
    return ok;
}

namespace {
DataGenerator reg("car files", WriteCarFiles);
} // namespace
