// Fuzz target: any bytes as the track's animation file "OW.ani" over the
// generated circuit's shapes and live instances, with the generated small
// objects file beside it. The animations are loaded, run for 200 frames with
// two scripted cars driving through the objects, reset and freed; the run
// aborts unless every instance, handle and effect is free again afterwards.
// Seeds: circuit/OW.ani z/OW/obs/general.ani
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "engine/world3d/effect.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "fuzz/fuzz_support.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "tools/datagen/circuit_anim.h"
#include "tools/datagen/track_files.h"

namespace {

// Setup builds the circuit once and keeps its model, shapes, textures and two car records for
// later inputs. Each input opens its own object list, places the live instances, then loads and
// steps the animations while the cars' positions are rewritten by hand. Free counts taken before
// the placing are compared after the teardown, so the order of placing, freeing and counting
// decides what a leak means.
CircuitModel Model;
std::string General;

struct Placed {
    const char *shape, *name;
    CircuitSpot spot;
};
const Placed LIVE[] = {
    {"cone", "cone0", CIRCUIT_CONES[0]},       {"cone", "cone1", CIRCUIT_CONES[1]},
    {"cone", "cone2", CIRCUIT_CONES[2]},       {"board", "board0", CIRCUIT_BOARD0},
    {"board", "board1", CIRCUIT_BOARDS[0]},    {"board", "board2", CIRCUIT_BOARDS[1]},
    {"flagpole", "flagpole0", CIRCUIT_FLAGPOLE},
};

// Only a null slot counts as free, so a handle still pointing at a destroyed instance shows up as
// a leak.
u32 FreeHandles() {
    u32 n = 0;
    for (RamObject *h : RamObjectHandles) n += h == nullptr;
    return n;
}

u32 FreeEffects() {
    u32 n = 0;
    for (i32 k = 0; k < MaxEffects; ++k) n += (Effects[k].Flags & EFF_FREE) != 0;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Model = MakeCircuit(CIRCUIT_DATA_SET_M);
    if (!WriteCircuitFiles(".", CIRCUIT_DATA_SET_M) || !ReadTrackList()) abort();
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat") != 0) abort();
    GameConfig.Track = 0;
    char base[TRACK_PATH_BYTES], path[TRACK_PATH_BYTES + 8];
    TrackBasePath(base);
    snprintf(path, sizeof path, "%s.tex", base);
    if (ReadTextures(path, 3, 0) != 0) abort();
    snprintf(path, sizeof path, "%s.obs", base);
    if (ReadRom(path) != 0) abort();
    snprintf(path, sizeof path, "%s.inf", base);
    if (ReadTrkInfo(path) != 0) abort();
    snprintf(path, sizeof path, "%s.sct", base);
    if (ReadSections(path) != 1) abort();
    // Generated once and kept, since each input writes it out again beside its own animation file.
    General = GeneralAnimations();
    for (i16 car = 0; car < 2; ++car) {
        if (!AllocCarControl((u16)car, CAR_USER)) abort();
        ClearCarControl((u16)car, CAR_USER);
        CarTable[car]->CarType = CAR_USER;
    }
    CarsSetUpFlag = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetFuzzEngine();
    GameConfig.Track = 0;
    // Both files are written before the list is opened, so a failed write can return with nothing
    // to give back.
    if (!WriteScratchFile("circuit/OW.ani", data, size) ||
        !WriteScratchFile("z/OW/obs/general.ani", General.data(), General.size()))
        return 0;
    const i16 list = OpenObjectList();
    if (list < 0) abort();
    CurrentObjectList = (u16)list;
    // The baseline precedes the live instances, so they too must be gone before the counts can
    // match.
    const i32 freeObjects = CountFreeRamObjects();
    const u32 freeHandles = FreeHandles(), freeEffects = FreeEffects();
    for (const Placed &p : LIVE) {
        RamObject *o = CreateRamObject(p.name, p.shape);
        if (!o) abort();
        const SplinePoint at = CircuitPoint(Model, p.spot.section, p.spot.s, p.spot.t);
        o->Position = FloatVector{(float)at.X, (float)at.Y, (float)at.Z};
        o->Group = (u16)(p.spot.section + 1);
    }
    ClearRaceStateBlocks();
    NumCars = 2;
    RaceClock = 0;
    FrameTicks = 2;
    LoadAnimations();
    // Two cars drive at speed through the cones and the boards.
    const u8 wiggle = size ? (u8)(data[0] | 1) : 1;
    const SplinePoint from[2] = {CircuitPoint(Model, 6, 1500, 0), CircuitPoint(Model, 12, -1500, 0)};
    for (i32 frame = 0; frame < 200; ++frame) {
        for (i16 car = 0; car < 2; ++car) {
            CarControl *c = CarTable[car];
            // The low bit set in wiggle keeps the sideways step from being zero. A first byte of 6
            // gives 7, so frame 199 lies 1393 % 1280 = 113 from the start.
            c->xp = from[car].X + (frame * wiggle) % 1280;
            c->yp = from[car].Y;
            c->zp = from[car].Z + frame * 10;
            c->angleY = (i16)(frame * 37);
            c->speed = (i16)(car ? 3000 : 900);
            // The section stays that of the car's starting point, 6 or 12, however far the
            // position has moved.
            c->TrackSection = (i16)(car ? 12 : 6);
        }
        // The clock moves before the animations are stepped, so the first update sees 2 rather
        // than 0.
        RaceClock += FrameTicks;
        UpdateAnimations();
        UpdateEffects();
    }
    ResetAnimations();
    FreeAnimations();
    // What the animations did not replace is the target's own.
    for (const Placed &p : LIVE) DestroyRamObject(p.name, -1);
    // The test is for equality, so freeing too much aborts just as a leak does. The list was
    // opened before the baseline, and so is destroyed only after the comparison.
    if (CountFreeRamObjects() != freeObjects || FreeHandles() != freeHandles || FreeEffects() != freeEffects) abort();
    DestroyObjectList((u16)list);
    ClearRaceStateBlocks();
    return 0;
}
