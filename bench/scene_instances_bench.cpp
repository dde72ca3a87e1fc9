// Instances by name and by handle. FindRamObject over a list of 2000
// instances: a cache hit, the ninth name of a full bucket (at the list's end,
// alternating with the name it evicts from slot 0, so every lookup walks the
// list and evicts), and a miss (a full walk); beside std::unordered_map's find
// of the same name and a bare walk of the same nodes comparing names. Then
// placement over 24 cars of 15 parts, one call per iteration cycling through
// them, by name and by handle, beside the same work done on the records
// directly. Every timed loop reports its QMalloc calls, which must be 0.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"

namespace {

constexpr u32 LIST_INSTANCES = 2000;
constexpr u32 CARS = 24, PARTS = 15, PLACED = CARS * PARTS;
// Nine names of one byte sum: eight fill their bucket, the ninth evicts slot 0.
const char *const BUCKET_NAMES[9] = {"zzabc", "zzacb", "zzbac", "zzbca", "zzcab",
                                     "zzcba", "zzaad", "zzada", "zzdaa"};

RomObject *BoxShape() {
    RomObject *s = AllocRomObject();
    strcpy(s->Name, "box");
    s->PointCount = 8;
    s->FacetCount = 6;
    return s;
}

// A list of the nine bucket names at its end and numbered instances before
// them (creation puts each at the head).
bool MakeList() {
    if (Open3d(-1, -1, -1, -1, -1, (i32)LIST_INSTANCES + 16, -1, -1, -1, -1, nullptr) != 0)
        return false;
    RomObject *box = BoxShape();
    for (const char *name : BUCKET_NAMES)
        if (!CreateRamObjectFromRom(name, box)) return false;
    for (u32 i = 9; i < LIST_INSTANCES; ++i) {
        char name[NAMECHARS];
        snprintf(name, sizeof name, "obj%04u", i);
        if (!CreateRamObjectFromRom(name, box)) return false;
    }
    return true;
}

u8 NameBucket(const std::string &name) {
    u8 sum = 0;
    for (char c : name) sum = (u8)(sum + (u8)c);
    return sum;
}

// The parts named as a game would, "car07part12": names that differ only in
// their digits fall into 22 buckets, some 16 names a bucket, more than the
// cache keeps. Spread: each name given two letters more, chosen so that no
// bucket holds more than its eight slots.
std::vector<std::string> PlacedNames(bool spread) {
    std::vector<std::string> names;
    u32 inBucket[256] = {};
    for (u32 c = 0; c < CARS; ++c)
        for (u32 p = 0; p < PARTS; ++p) {
            char name[NAMECHARS];
            snprintf(name, sizeof name, spread ? "c%02up%02u" : "car%02upart%02u", c, p);
            std::string n = name;
            for (u32 k = 0; spread && k < 26 * 26; ++k) {
                const std::string tried = n + (char)('a' + k / 26) + (char)('a' + k % 26);
                if (inBucket[NameBucket(tried)] < 8) {
                    n = tried;
                    break;
                }
            }
            ++inBucket[NameBucket(n)];
            names.push_back(n);
        }
    return names;
}

// The 24 cars, each part with a handle.
bool MakeCars(std::vector<std::string> &names, std::vector<u16> &handles, bool spread = false) {
    if (Open3d(-1, -1, -1, -1, -1, (i32)PLACED + 16, -1, -1, -1, -1, nullptr) != 0) return false;
    RomObject *box = BoxShape();
    names = PlacedNames(spread);
    handles.clear();
    for (const std::string &name : names) {
        if (!CreateRamObjectFromRom(name.c_str(), box)) return false;
        handles.push_back(GetRamObjectHandle(name.c_str()));
    }
    return true;
}

// Runs the loop, then reports its QMalloc calls; any at all fail it.
template <typename Body> void Timed(benchmark::State &state, Body body) {
    const u64 before = QMallocCalls();
    for (auto _ : state) body();
    const u64 calls = QMallocCalls() - before;
    state.counters["qmalloc_calls"] = (double)calls;
    if (calls) state.SkipWithError("the timed loop called QMalloc");
}

void BM_World3dScene_FindRamObject_Hit(benchmark::State &state) {
    if (!MakeList()) return state.SkipWithError("cannot make the list");
    const char *name = "obj1234";
    FindRamObject(name, 0);
    Timed(state, [&] { benchmark::DoNotOptimize(FindRamObject(name, 0)); });
    Close3d(0);
}
BENCHMARK(BM_World3dScene_FindRamObject_Hit);

void BM_World3dScene_FindRamObject_NinthOfABucket(benchmark::State &state) {
    if (!MakeList()) return state.SkipWithError("cannot make the list");
    for (u32 k = 0; k < 8; ++k) FindRamObject(BUCKET_NAMES[k], 0);
    u32 turn = 0;
    Timed(state, [&] {
        benchmark::DoNotOptimize(FindRamObject(BUCKET_NAMES[turn & 1 ? 0 : 8], 0));
        ++turn;
    });
    Close3d(0);
}
BENCHMARK(BM_World3dScene_FindRamObject_NinthOfABucket);

void BM_World3dScene_FindRamObject_Miss(benchmark::State &state) {
    if (!MakeList()) return state.SkipWithError("cannot make the list");
    Timed(state, [] { benchmark::DoNotOptimize(FindRamObject("nothere", 0)); });
    Close3d(0);
}
BENCHMARK(BM_World3dScene_FindRamObject_Miss);

void BM_World3dScene_Yardstick_UnorderedMapFind(benchmark::State &state) {
    if (!MakeList()) return state.SkipWithError("cannot make the list");
    std::unordered_map<std::string, RamObject *> map;
    for (ObjectListNode *n = ObjectLists[0]; n; n = n->Next)
        map.emplace(n->Object->Name, n->Object);
    const std::string name = "obj1234";
    Timed(state, [&] { benchmark::DoNotOptimize(map.find(name)); });
    Close3d(0);
}
BENCHMARK(BM_World3dScene_Yardstick_UnorderedMapFind);

// The least a walk for a missing name does: every node, every name compared.
void BM_World3dScene_Yardstick_BareWalk(benchmark::State &state) {
    if (!MakeList()) return state.SkipWithError("cannot make the list");
    const char *name = "nothere";
    Timed(state, [&] {
        RamObject *found = nullptr;
        for (ObjectListNode *n = ObjectLists[0]; n; n = n->Next)
            if (strcmp(n->Object->Name, name) == 0) {
                found = n->Object;
                break;
            }
        benchmark::DoNotOptimize(found);
    });
    Close3d(0);
}
BENCHMARK(BM_World3dScene_Yardstick_BareWalk);

// Placement: one call per iteration, cycling through the 360 parts; by name
// (arg 0), by names spread over the buckets (arg 2) or by handle (arg 1).
template <typename Call> void Place(benchmark::State &state, Call call) {
    std::vector<std::string> names;
    std::vector<u16> handles;
    const i64 way = state.range(0);
    if (!MakeCars(names, handles, way == 2)) return state.SkipWithError("cannot make the cars");
    const bool byHandle = way == 1;
    u32 i = 0;
    Timed(state, [&] {
        call(byHandle ? nullptr : names[i].c_str(), byHandle ? handles[i] : NO_HANDLE, i);
        if (++i == PLACED) i = 0;
    });
    static const char *const WAYS[] = {"by name", "by handle", "by spread names"};
    state.SetLabel(WAYS[way]);
    Close3d(0);
}

void BM_World3dScene_SetRamObjectPosition(benchmark::State &state) {
    Place(state, [](const char *name, u16 handle, u32 i) {
        SetRamObjectPosition(name, (i32)i, 20, -(i32)i, handle);
    });
}
BENCHMARK(BM_World3dScene_SetRamObjectPosition)->Arg(0)->Arg(2)->Arg(1);

void BM_World3dScene_SetRamObjectAngles(benchmark::State &state) {
    Place(state, [](const char *name, u16 handle, u32 i) {
        SetRamObjectAngles(name, (u16)i, 100, (u16)(4096 - i), handle);
    });
}
BENCHMARK(BM_World3dScene_SetRamObjectAngles)->Arg(0)->Arg(2)->Arg(1);

// Every part turns once a round, so one call in 32 re-orthonormalises.
void BM_World3dScene_RotateRamObject(benchmark::State &state) {
    Place(state, [](const char *name, u16 handle, u32) { RotateRamObject(name, 3, 5, 7, handle); });
}
BENCHMARK(BM_World3dScene_RotateRamObject)->Arg(0)->Arg(2)->Arg(1);

// The same work on the records themselves: fields stored, the matrix made,
// the three turns; no lookup and no upkeep.
void BM_World3dScene_Yardstick_Records(benchmark::State &state) {
    std::vector<std::string> names;
    std::vector<u16> handles;
    if (!MakeCars(names, handles)) return state.SkipWithError("cannot make the cars");
    const i64 job = state.range(0);
    u32 i = 0;
    Timed(state, [&] {
        RamObject *o = RamObjectHandles[handles[i]];
        if (job == 0) o->Position = FloatVector{(float)i, 20.0f, -(float)i};
        if (job == 1) MakeRotationMatrix((u16)i, 100, (u16)(4096 - i), &o->Matrix);
        if (job == 2) {
            PostRotateMatrixX(3, &o->Matrix);
            PostRotateMatrixY(5, &o->Matrix);
            PostRotateMatrixZ(7, &o->Matrix);
        }
        benchmark::ClobberMemory();
        if (++i == PLACED) i = 0;
    });
    static const char *const JOBS[] = {"position stored", "matrix made", "three turns"};
    state.SetLabel(JOBS[job]);
    Close3d(0);
}
BENCHMARK(BM_World3dScene_Yardstick_Records)->Arg(0)->Arg(1)->Arg(2);

} // namespace
