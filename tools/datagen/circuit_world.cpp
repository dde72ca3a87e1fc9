// The test circuit's world files: flat textures in the game palette, one
// landscape piece per section with its lateral bands and barrier faces, the
// trackside shapes and their instances, the barrier boxes and the camera set.
#include "tools/datagen/circuit_world.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "engine/core/crc32.h"
#include "game/track/track_cameras.h"
#include "tools/datagen/circuit_anim.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

i32 Wrap(i32 i, i32 n) { return ((i % n) + n) % n; }

constexpr i32 ROAD_HALF = 650;
constexpr i32 KERB_OUT = 850;
constexpr i32 VERGE_OUT = 2400;
constexpr i32 PIT_GRASS_OUT = 1100;
constexpr i32 PIT_ROAD_OUT = 3400;
constexpr i32 PIT_VERGE_OUT = 3800;
constexpr i32 LINE_T = -2;       // pieces and boxes start 2 units behind a centre point
constexpr i32 BOX_FOOT = -200;   // box heights about each end's own height
constexpr i32 BOX_TOP = 600;
// Trackside cameras stand outside the barriers, high enough that the line to a
// car on the road passes over the wall tops (the pit wall, for the still one).
constexpr i32 CAMERA_RISE = 2000;
constexpr i32 STILL_CAMERA_RISE = 2400;
// A ground band is sorted by the middle of its depths, and one band spans a
// whole section and up to 1,550 across: seen from beside a car, the band under
// it sorts nearer than the car and is painted over it. Sorted this much
// further back, the ground lies under whatever stands on it.
constexpr i32 GROUND_DEPTH_OFFSET = 2000;

bool InPits(const CircuitModel &c, i32 i) {
    return (i >= c.pitStart - 1 && i <= c.pitEnd) || i == 0 || i == 1;
}

// The bend a piece lies on (kerbed bends only), or null.
const CircuitBend *KerbedBend(const CircuitModel &c, i32 i) {
    for (const CircuitBend &b : c.bends) {
        i32 size = b.delta < 0 ? -b.delta : b.delta;
        if (size != 256 && size != 192) continue;
        if (Wrap(i - b.first, c.N) < b.steps) return &b;
    }
    return nullptr;
}

struct Vec {
    double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec u, Vec w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A shape's points (shared by facets) and facets with one texture both sides.
struct ShapeBuild {
    std::vector<Vec> points;
    struct Face {
        std::vector<u32> points;
        std::string texture;
        i32 depthOffset;
    };
    std::vector<Face> faces;

    u32 Add(Vec p) {
        p = {std::round(p.x), std::round(p.y), std::round(p.z)};
        for (u32 k = 0; k < points.size(); ++k)
            if (points[k].x == p.x && points[k].y == p.y && points[k].z == p.z) return k;
        points.push_back(p);
        return (u32)points.size() - 1;
    }
    // Wound clockwise as seen from where `out` points, as the data set's
    // shapes are: (p2 - p1) x (p0 - p1) along it.
    void Facet(std::vector<u32> f, Vec out, const std::string &texture, i32 depthOffset = 0) {
        const Vec n = Cross(Sub(points[f[2]], points[f[1]]), Sub(points[f[0]], points[f[1]]));
        if (Dot(n, out) < 0) std::reverse(f.begin() + 1, f.end());
        faces.push_back({f, texture, depthOffset});
    }
    std::string Text(const std::string &name, i32 scaleExponent = 0) const {
        std::string t = name + "\n" + std::to_string(points.size());
        if (scaleExponent) t += ",0,0," + std::to_string(scaleExponent);
        t += "\n";
        for (const Vec &p : points)
            t += std::to_string((i32)p.x) + "," + std::to_string((i32)p.y) + "," +
                 std::to_string((i32)p.z) + "\n";
        t += std::to_string(faces.size()) + "\n";
        for (const Face &f : faces) {
            t += std::to_string(f.points.size());
            if (f.depthOffset) t += "," + std::to_string(f.depthOffset);
            t += "\n" + f.texture + "\n" + f.texture + "\n";
            for (size_t k = 0; k < f.points.size(); ++k) t += (k ? "," : "") + std::to_string(f.points[k]);
            t += "\n";
        }
        return t;
    }
};

// X(i, s, -2) relative to the piece's origin (P(piece).x, 0, P(piece).z).
Vec LinePoint(const CircuitModel &c, i32 piece, i32 section, i32 s, i32 y) {
    const SplinePoint p = CircuitPoint(c, section, s, LINE_T);
    const SplinePoint &o = c.centre[piece];
    return {(double)p.X - o.X, (double)y, (double)p.Z - o.Z};
}

std::string Piece(const CircuitModel &c, i32 i) {
    const i32 next = Wrap(i + 1, c.N);
    const i32 y0 = c.centre[i].Y, y1 = c.centre[next].Y;
    ShapeBuild b;
    for (const CircuitBand &band : CircuitBands(c, i)) {
        u32 q[4] = {b.Add(LinePoint(c, i, i, band.from, y0)), b.Add(LinePoint(c, i, i, band.to, y0)),
                    b.Add(LinePoint(c, i, next, band.to, y1)), b.Add(LinePoint(c, i, next, band.from, y1))};
        b.Facet({q[0], q[1], q[2], q[3]}, Vec{0, 1, 0}, band.texture, GROUND_DEPTH_OFFSET);
    }
    // The inner face of each barrier box, facing the road.
    const SplinePoint right = CircuitPoint(c, i, 1000, 0), centre = CircuitPoint(c, i, 0, 0);
    const Vec toRight{(double)right.X - centre.X, 0, (double)right.Z - centre.Z};
    for (const CircuitBox &box : CircuitBoxes(c)) {
        if (box.section != i) continue;
        const bool left = box.to <= 0;
        const i32 s = left ? box.to : box.from;
        // From the ground up: drawn over the ground, a foot below it would
        // cover the ground in front of the wall.
        u32 q[4] = {b.Add(LinePoint(c, i, i, s, y0)), b.Add(LinePoint(c, i, i, s, y0 + BOX_TOP)),
                    b.Add(LinePoint(c, i, next, s, y1 + BOX_TOP)), b.Add(LinePoint(c, i, next, s, y1))};
        const Vec out = left ? toRight : Vec{-toRight.x, 0, -toRight.z};
        b.Facet({q[0], q[1], q[2], q[3]}, out, "conc0");
    }
    return b.Text("ms" + std::to_string(i));
}

// Half-sides hx, hz, standing on y = 0 up to h.
std::string Block(const std::string &name, const std::string &texture, i32 hx, i32 h, i32 hz) {
    ShapeBuild b;
    u32 p[8];
    for (u32 k = 0; k < 8; ++k)
        p[k] = b.Add({(double)(k & 1 ? hx : -hx), (double)(k & 2 ? h : 0), (double)(k & 4 ? hz : -hz)});
    b.Facet({p[0], p[2], p[3], p[1]}, {0, 0, -1}, texture);
    b.Facet({p[4], p[5], p[7], p[6]}, {0, 0, 1}, texture);
    b.Facet({p[0], p[1], p[5], p[4]}, {0, -1, 0}, texture);
    b.Facet({p[2], p[6], p[7], p[3]}, {0, 1, 0}, texture);
    b.Facet({p[0], p[4], p[6], p[2]}, {-1, 0, 0}, texture);
    b.Facet({p[1], p[3], p[7], p[5]}, {1, 0, 0}, texture);
    return b.Text(name);
}

std::string Banner(const std::string &name) {
    ShapeBuild b;
    u32 q[4] = {b.Add({-300, 300, 0}), b.Add({300, 300, 0}), b.Add({300, 700, 0}), b.Add({-300, 700, 0})};
    b.Facet({q[0], q[1], q[2], q[3]}, {0, 0, -1}, "post0");
    return b.Text(name);
}

// 32 facets: three rings of eight quads and eight triangles at the top,
// wound to be seen from inside.
std::string Skydome() {
    constexpr i32 RADIUS = 30000, AROUND = 8, RINGS = 4;
    ShapeBuild b;
    auto at = [&](i32 ring, i32 k) {
        const double up = M_PI / 2 * ring / RINGS, round = 2 * M_PI * k / AROUND;
        return Vec{RADIUS * std::cos(up) * std::sin(round), RADIUS * std::sin(up), RADIUS * std::cos(up) * std::cos(round)};
    };
    const u32 top = b.Add({0, RADIUS, 0});
    for (i32 ring = 0; ring < RINGS; ++ring)
        for (i32 k = 0; k < AROUND; ++k) {
            const Vec a = at(ring, k), d = at(ring, k + 1);
            const Vec inward{-(a.x + d.x), -(a.y + d.y) / 4, -(a.z + d.z)};
            if (ring + 1 < RINGS)
                b.Facet({b.Add(a), b.Add(d), b.Add(at(ring + 1, k + 1)), b.Add(at(ring + 1, k))}, inward, "skydm0");
            else
                b.Facet({b.Add(a), b.Add(d), top}, Vec{-(a.x + d.x), -RADIUS, -(a.z + d.z)}, "skydm0");
        }
    return b.Text("skydome", 2);
}

std::string Textures() {
    struct Flat {
        const char *name;
        GameRamp ramp;
        u32 shade;
    };
    static const Flat flats[] = {{"road0", GR_GREY, 7},  {"kerb0", GR_RED, GAME_FULL_SHADE},
                                 {"gras0", GR_GREEN, 8}, {"grav0", GR_SAND, 10},
                                 {"PITR0", GR_GREY, 4},  {"conc0", GR_GREY, 12},
                                 {"tree0", GR_GREEN, 4}, {"bldg0", GR_BROWN, 8},
                                 {"post0", GR_ORANGE, GAME_FULL_SHADE}};
    std::string t = "; The test circuit's surfaces; a name's first four letters tell its ground.\n";
    for (const Flat &f : flats)
        t += std::string(f.name) + "\nTEX_FLAT\n" + std::to_string(GamePaletteIndex(f.ramp, f.shade)) + "\n";
    return t;
}

std::string Record(const std::string &shape, i32 group, const std::string &name, i32 x, i32 y, i32 z) {
    return shape + " " + std::to_string(group) + "\n" + name + " 1\n" + std::to_string(x) + "," +
           std::to_string(y) + "," + std::to_string(z) + "\n0,0,0\n\n";
}

std::string Instances(const CircuitModel &c) {
    std::string t = "; The test circuit's instances: a landscape piece per section, cameras and props.\n";
    for (i32 i = 0; i < c.N; ++i)
        t += Record("ms" + std::to_string(i), i + 1, "MapSect" + std::to_string(i), c.centre[i].X, 0, c.centre[i].Z);
    for (i32 k = 0; k < CIRCUIT_OBJECT_CAMERAS; ++k) {
        const SplinePoint p = CircuitPoint(c, 10 * k + 5, -2600, 0);
        t += Record("post", 10 * k + 6, "camera" + std::to_string(k), p.X, p.Y + CAMERA_RISE, p.Z);
    }
    const SplinePoint still = CircuitPoint(c, 1, 3400, 0), banner = CircuitPoint(c, 2, -2500, 0);
    t += Record("post", 2, "still0", still.X, still.Y, still.Z);
    t += Record("post", 2, "focus0", still.X, still.Y, still.Z);
    t += Record("banner0", 3, "banner0", banner.X, banner.Y, banner.Z);
    t += Record("banner1", 3, "banner1", banner.X, banner.Y, banner.Z);
    for (i32 s : {20, 40, 60, 80}) {
        const SplinePoint p = CircuitPoint(c, s, -3000, 0);
        t += Record("tree", s + 1, "tree", p.X, p.Y, p.Z);
    }
    const SplinePoint b = CircuitPoint(c, 97, 4300, 0);
    t += Record("bldg", 98, "bldg", b.X, b.Y, b.Z);
    return t;
}

std::string Boxes(const CircuitModel &c) {
    std::string t = "; Barrier boxes: the section as the id, then corners 0..7 across, up and along.\n";
    for (const CircuitBox &box : CircuitBoxes(c)) {
        const i32 next = Wrap(box.section + 1, c.N);
        t += std::to_string(box.section) + "\n";
        for (u32 k = 0; k < 8; ++k) {
            static const u8 OUTER[4] = {0, 0, 1, 1}, TOP[4] = {0, 1, 1, 0};
            const i32 section = k >= 4 ? next : box.section;
            const SplinePoint p = CircuitPoint(c, section, OUTER[k & 3] ? box.to : box.from, LINE_T);
            const i32 y = p.Y + (TOP[k & 3] ? BOX_TOP : BOX_FOOT);
            t += std::to_string(p.X) + "," + std::to_string(y) + "," + std::to_string(p.Z) + "\n";
        }
        t += "\n";
    }
    return t;
}

bool WriteCameras(const std::string &path, const CircuitModel &c) {
    static TrackCameraSet set;
    CircuitCameraSet(c, &set);
    u8 bytes[4 + sizeof set];
    const u32 crc = Crc32(&set, sizeof set);
    for (int k = 0; k < 4; ++k) bytes[k] = (u8)(crc >> (8 * k));
    memcpy(bytes + 4, &set, sizeof set);
    return WriteBytes(path, bytes, sizeof bytes);
}

} // namespace

std::vector<CircuitBand> CircuitBands(const CircuitModel &c, i32 i) {
    std::vector<CircuitBand> left, right;
    if (const CircuitBend *bend = KerbedBend(c, i)) {
        const bool sharp = bend->delta == 256 || bend->delta == -256;
        // A bend to the left (positive) has its outside on the right.
        const char *outsideRight = sharp && bend->delta > 0 ? "grav0" : "gras0";
        const char *outsideLeft = sharp && bend->delta < 0 ? "grav0" : "gras0";
        left = {{-VERGE_OUT, -KERB_OUT, outsideLeft}, {-KERB_OUT, -ROAD_HALF, "kerb0"}};
        right = {{ROAD_HALF, KERB_OUT, "kerb0"}, {KERB_OUT, VERGE_OUT, outsideRight}};
    } else {
        left = {{-VERGE_OUT, -ROAD_HALF, "gras0"}};
        right = {{ROAD_HALF, VERGE_OUT, "gras0"}};
    }
    if (InPits(c, i))
        right = {{ROAD_HALF, PIT_GRASS_OUT, "gras0"}, {PIT_GRASS_OUT, PIT_ROAD_OUT, "PITR0"},
                 {PIT_ROAD_OUT, PIT_VERGE_OUT, "gras0"}};
    std::vector<CircuitBand> bands = left;
    bands.push_back({-ROAD_HALF, ROAD_HALF, "road0"});
    bands.insert(bands.end(), right.begin(), right.end());
    return bands;
}

std::vector<CircuitBox> CircuitBoxes(const CircuitModel &c) {
    std::vector<CircuitBox> boxes;
    for (i32 i = 0; i < c.N; ++i) {
        boxes.push_back({i, -2200, -2000});
        if (i >= c.pitStart && i <= c.pitEnd) {
            boxes.push_back({i, 1000, 1100});  // the pit wall
            boxes.push_back({i, 3600, 3800});
        } else if (InPits(c, i)) {
            boxes.push_back({i, 3600, 3800});
        } else {
            boxes.push_back({i, 2000, 2200});
        }
    }
    return boxes;
}

void CircuitCameraSet(const CircuitModel &c, TrackCameraSet *set) {
    memset(set, 0, sizeof *set);
    const i32 N = c.N, still = CIRCUIT_OBJECT_CAMERAS;
    set->Count = (u16)(still + 1);
    for (i32 k = 0; k < CIRCUIT_OBJECT_CAMERAS; ++k) {
        const SplinePoint p = CircuitPoint(c, 10 * k + 5, -2600, 0);
        set->Position[k][0] = p.X;
        set->Position[k][1] = p.Y + CAMERA_RISE;
        set->Position[k][2] = p.Z;
        set->Home[k] = (u16)(10 * k + 5);
        set->FirstSection[k] = AUTOMATIC_RANGE;
    }
    const SplinePoint p = CircuitPoint(c, 0, 3400, 0);
    set->Kind[still] = 1;
    set->Position[still][0] = p.X;
    set->Position[still][1] = p.Y + STILL_CAMERA_RISE;
    set->Position[still][2] = p.Z;
    set->Focus[still][0] = c.centre[0].X;
    set->Focus[still][1] = c.centre[0].Y;
    set->Focus[still][2] = c.centre[0].Z;
    set->Home[still] = 0;
    set->FirstSection[still] = (u16)(N - 2);
    set->LastSection[still] = 2;
    // The table as the game's assignment leaves it: the still camera's range,
    // then each object camera grown a section a pass each way from its home.
    for (u16 &entry : set->SectionCamera) entry = NO_CAMERA;
    for (i32 s = N - 2; s != 3; s = Wrap(s + 1, N)) set->SectionCamera[s] = (u16)still;
    std::vector<bool> forward(still, true), backward(still, true);
    bool given = true;
    for (i32 r = 0; given; ++r) {
        given = false;
        for (i32 k = 0; k < still; ++k)
            for (i32 dir : {1, -1}) {
                std::vector<bool> &open = dir > 0 ? forward : backward;
                if ((dir < 0 && r == 0) || !open[k]) continue;
                u16 &entry = set->SectionCamera[Wrap(set->Home[k] + dir * r, N)];
                if (entry == NO_CAMERA) {
                    entry = (u16)k;
                    given = true;
                } else {
                    open[k] = false;
                }
            }
    }
}

bool WriteCircuitWorld(const std::string &track, const CircuitModel &c) {
    std::string shapes = "; The test circuit's shapes: a landscape piece per section, then its props.\n";
    for (i32 i = 0; i < c.N; ++i) shapes += Piece(c, i);
    shapes += Skydome();
    shapes += Block("tree", "tree0", 150, 1200, 150);
    shapes += Block("bldg", "bldg0", 600, 900, 400);
    shapes += Block("post", "post0", 40, 600, 40);
    shapes += Banner("banner0");
    shapes += Banner("banner1");
    shapes += RacingLineMarkerShape();
    shapes += DebugMarkerShapes();
    shapes += CircuitAnimShapes();
    // The race's view is not cleared between frames: the sky and ground quads
    // every frame lays under the world cover what no piece reaches (past the
    // verges, under a camera high above the car).
    const std::string skyColour = std::to_string(GamePaletteIndex(GR_SKY, 12));
    const std::string sky = "; The sky dome, and the sky and ground under the whole view.\nskydm0\nTEX_FLAT\n" +
                            skyColour + "\nsky\nTEX_FLAT\n" + skyColour + "\nground\nTEX_FLAT\n" +
                            std::to_string(GamePaletteIndex(GR_GREEN, 7)) + "\n";
    return WriteText(track + "circuit.tex", Textures() + CircuitAnimTextures() + DebugMarkerTextures()) && WriteText(track + "skydome.tex", sky) &&
           WriteText(track + "circuit.obs", shapes) && WriteText(track + "circuit.trk", Instances(c) + CircuitAnimInstances(c)) &&
           WriteText(track + "circuit.cdf", Boxes(c) + CircuitAnimBoxes(c)) && WriteCameras(track + "cameras.bin", c);
}
