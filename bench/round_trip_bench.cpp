// Track-size files written by the 3D layer's writers and read back by its
// readers, ms per write and per read: a track's 1000 shapes of 12 facets
// (12000 facets), 2000 instances of them, and 256 visible collision boxes.
// Beside each, the C library doing the same job on the same text: every line
// written with fputs, and every line read with fgets and its numbers
// converted with strtol.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/object_writers.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/shape_files.h"
#include "tools/datagen/texture_files.h"

namespace {

constexpr u32 TRACK_INSTANCES = 2000;
constexpr i32 BOX_SECTIONS = 128; // two barriers a section: 256 boxes
constexpr char SHAPES[] = "written.obs";
constexpr char INSTANCES[] = "written.trk";
constexpr char BOXES[] = "written.cdf";

bool WriteText(const char *name, const std::string &text) {
    FILE *f = fopen(name, "wb");
    if (!f) return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

// The track's shapes over its textures, under the game's Open3d call with
// room for the instances' brights and the boxes' shapes.
bool OpenTrack() {
    static const bool written =
        WriteConfig3dDat(".") && WriteTrackTextures(".") && WriteTrackShapes(".");
    if (!written) return false;
    Warnings = -1;
    std::string limits = "MaxBrights 4096\nMaxCollisionVols 512\nMaxBinaryTreeNodes 512\n"
                         "MaxTCoords 32768\n";
    if (!WriteText("round_trip.dat", limits) ||
        Open3d(30000, 14000, 3000, 1400, 1512, 2400, -1, 2500, 10000, -1, "round_trip.dat") != 0)
        return false;
    return ReadTextures("track.tex", 3, 0) == 0 && ReadRom("track.obs") == 0;
}

void CloseTrack() {
    Close3d(0);
    Warnings = 2;
}

// 2000 instances of the track's shapes, every third turned by a matrix, some
// grouped, biased or hidden.
void PlaceInstances() {
    for (u32 i = 0; i < TRACK_INSTANCES; ++i) {
        char name[NAMECHARS], shape[NAMECHARS];
        snprintf(name, sizeof name, "I%04u", i);
        snprintf(shape, sizeof shape, "S%04u", i % TRACK_SHAPES);
        RamObject *o = CreateRamObject(name, shape);
        if (!o) return;
        o->Position = FloatVector{100.0f * (float)i, (float)(i % 7), -50.0f * (float)(i % 13)};
        o->Group = (u16)(i / 20);
        o->DepthBias = (i16)(i % 5 == 0 ? -10 : 0);
        if (i % 3 == 0) {
            MakeRotationMatrix((u16)(i * 37), (u16)(i * 11), 0, &o->Matrix);
            o->Flags |= ROF_ROTATED;
        } else {
            o->Angles[1] = (u16)(i % 4096);
        }
        if (i % 11 == 0) o->Flags &= ~(u32)ROF_VISIBLE;
    }
}

// 256 barrier boxes made visible over "ccube": the instances to write.
bool MakeBoxes() {
    std::string model = "ccube\n8\n";
    static const u8 X1[4] = {0, 0, 1, 1}, Y1[4] = {0, 1, 1, 0};
    char line[64];
    for (u16 k = 0; k < 8; ++k) {
        snprintf(line, sizeof line, "%d,%d,%d\n", X1[k & 3] ? 50 : -50, Y1[k & 3] ? 50 : -50,
                 k >= 4 ? 50 : -50);
        model += line;
    }
    model += "6\n";
    static const u8 faces[6][4] = {{0, 1, 2, 3}, {2, 6, 7, 3}, {4, 7, 6, 5},
                                   {0, 4, 5, 1}, {1, 5, 6, 2}, {0, 3, 7, 4}};
    for (const u8 *f : faces) {
        snprintf(line, sizeof line, "4\nT0002\nNULL\n%d,%d,%d,%d\n", f[0], f[1], f[2], f[3]);
        model += line;
    }
    if (!WriteText("cube.obs", model) || ReadRom("cube.obs") != 0) return false;
    RomObject *cube = FindCollisionCubeModel();
    u16 number = 0;
    for (i32 s = 0; s < BOX_SECTIONS; ++s)
        for (i32 side = 0; side < 2; ++side) {
            const i32 x[2] = {1000 * s, 1000 * s + 1000}, y[2] = {0, 100};
            const i32 z[2] = {side ? 500 : -600, side ? 600 : -500};
            CollisionCorner corners[8];
            for (u16 k = 0; k < 8; ++k)
                corners[k] = CollisionCorner{x[X1[k & 3]], y[Y1[k & 3]], z[k >= 4 ? 1 : 0]};
            if (!MakeCollisionCube(cube, corners, (i16)s, ++number)) return false;
        }
    return true;
}

enum Kind { KIND_SHAPES, KIND_INSTANCES, KIND_BOXES };
const char *const FILES[] = {SHAPES, INSTANCES, BOXES};

// The layer holding what each file is written from.
bool OpenFor(Kind kind) {
    if (!OpenTrack()) return false;
    if (kind == KIND_SHAPES) return SetRomFileName(0, SHAPES) == 0;
    if (kind == KIND_INSTANCES) PlaceInstances();
    if (kind == KIND_BOXES) return MakeBoxes();
    return true;
}

i16 Write(Kind kind) {
    switch (kind) {
    case KIND_SHAPES:
        return WriteObjectFile(0, "wt");
    case KIND_INSTANCES:
        return WriteRamObjects(INSTANCES, nullptr, nullptr, "wt");
    default:
        return WriteCollisions(BOXES, "ccube");
    }
}

void BM_World3dGeometry_Write(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    if (!OpenFor(kind)) {
        state.SkipWithError("the track did not load");
        CloseTrack();
        return;
    }
    for (auto _ : state)
        if (Write(kind) != 0) {
            state.SkipWithError("the file was not written");
            break;
        }
    CloseTrack();
}

// Each read into emptied tables: the shapes freed (the textures kept), the
// instances destroyed, the boxes' handle freed.
void BM_World3dGeometry_Read(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    if (!OpenFor(kind) || Write(kind) != 0) {
        state.SkipWithError("the track did not load");
        CloseTrack();
        return;
    }
    if (kind == KIND_SHAPES) FreeAllRomObjects();
    if (kind == KIND_INSTANCES) DestroyAllRamObjects(0xFFFF);
    for (auto _ : state) {
        bool read = false;
        switch (kind) {
        case KIND_SHAPES:
            read = ReadRom(SHAPES) == 0;
            state.PauseTiming();
            read = read && CountFreeRomObjects() == MaxObjects - (i32)TRACK_SHAPES;
            FreeAllRomObjects();
            break;
        case KIND_INSTANCES:
            read = ReadRamObjects(INSTANCES, 0) == 0;
            state.PauseTiming();
            read = read && CountFreeRamObjects() == MaxRObjects - (i32)TRACK_INSTANCES;
            DestroyAllRamObjects(0xFFFF);
            break;
        default: {
            const u16 h = ReadCollisions(BOXES, 0);
            state.PauseTiming();
            read = h != 0xFFFF && FreeCollisions(h) == 0;
            break;
        }
        }
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
    }
    CloseTrack();
}

std::vector<std::string> Lines(const char *name) {
    std::vector<std::string> lines;
    FILE *f = fopen(name, "rb");
    if (!f) return lines;
    char line[512];
    while (fgets(line, sizeof line, f)) lines.push_back(line);
    fclose(f);
    return lines;
}

// The yardsticks: the same lines written with fputs, and read with fgets with
// every number converted by strtol.
void BM_World3dGeometry_StdioWriteOfTheSameLines(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const bool made = OpenFor(kind) && Write(kind) == 0;
    CloseTrack();
    const std::vector<std::string> lines = Lines(FILES[kind]);
    if (!made || lines.empty()) {
        state.SkipWithError("no file to copy");
        return;
    }
    for (auto _ : state) {
        FILE *f = fopen("stdio.txt", "w");
        if (!f) break;
        for (const std::string &l : lines) fputs(l.c_str(), f);
        fclose(f);
    }
}

void BM_World3dGeometry_StdioScanOfTheSameLines(benchmark::State &state) {
    const Kind kind = (Kind)state.range(0);
    const bool made = OpenFor(kind) && Write(kind) == 0;
    CloseTrack();
    if (!made) {
        state.SkipWithError("no file to scan");
        return;
    }
    for (auto _ : state) {
        FILE *f = fopen(FILES[kind], "rb");
        if (!f) break;
        char line[512];
        long sum = 0;
        while (fgets(line, sizeof line, f))
            for (char *at = line; *at;) {
                char *end;
                sum += strtol(at, &end, 10);
                at = end == at ? at + 1 : end;
            }
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
}

// Argument: 0 the shapes, 1 the instances, 2 the boxes.
BENCHMARK(BM_World3dGeometry_Write)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World3dGeometry_StdioWriteOfTheSameLines)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World3dGeometry_Read)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World3dGeometry_StdioScanOfTheSameLines)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

} // namespace
