// Fuzz target: any bytes as the game views file (its CRC made right, so the
// table is loaded), then every lookup and every camera over the table: the
// projection at three screens, the view searches from each view, the quick
// views and the look-back both ways, the action-view counts, and 20 camera
// steps per view on a car placed from the input. The run aborts when a search
// answers a view outside the table or a camera leaves its window unset.
//
// Input: the 1232-byte table (shorter inputs are padded with zeros), the
// bytes after it placing the car and choosing the flags searched for.
// Seeds: z/misc/OWcam.bin
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "engine/core/qmalloc.h"
#include "fuzz/fuzz_support.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/checksummed_file.h"
#include "game/track/track_records.h"

namespace {

constexpr u32 SECTIONS = 40;
CarControl Cars[2];
char ViewsName[300];

u32 Word(const std::vector<u8> &tail, size_t at) {
    u32 w = 0;
    for (size_t k = 0; k < 4; ++k) w |= (u32)(at + k < tail.size() ? tail[at + k] : 0) << (8 * k);
    return w;
}

void CheckView(u16 view) {
    if (view >= NUM_GAME_VIEWS) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    mkdir("z", 0777);
    mkdir("z/misc", 0777);
    GameViewsFileName(ViewsName, sizeof ViewsName);
    CurrentTrackInfo.NumSections = SECTIONS;
    TrackSections = (TrackSection *)QMalloc(SECTIONS * sizeof(TrackSection), "fuzz sections");
    if (!TrackSections) abort();
    memset(TrackSections, 0, SECTIONS * sizeof(TrackSection));
    for (u32 s = 0; s < SECTIONS; ++s) {
        TrackSections[s].CentrePoint = {0, 0, (i32)(1280 * s), 0};
        TrackSections[s].Heading = (u16)(s * 97 & 4095);
    }
    NumCars = 2;
    for (u16 car = 0; car < 2; ++car) CarTable[car] = &Cars[car];
    CarsSetUpFlag = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetFuzzEngine();
    constexpr size_t TABLE = sizeof GameViews;
    std::vector<u8> table(TABLE, 0);
    const size_t kept = size < TABLE ? size : TABLE;
    if (kept) memcpy(table.data(), data, kept);
    // Saved through the checksummed writer, so the CRC is right.
    if (SaveChecksummedFile(ViewsName, table.data(), TABLE) != 0) abort();
    ResetGameViews();
    if (LoadGameViews() != 0) abort();
    const std::vector<u8> tail(data + kept, data + size);

    const struct {
        i16 w, h;
        u16 split;
    } screens[] = {{320, 240, 0}, {640, 480, 0}, {640, 480, 1}};
    for (const auto &s : screens) {
        RaceScreenWidth = s.w, RaceScreenHeight = s.h, SplitScreen = s.split;
        for (u16 v = 0; v < NUM_GAME_VIEWS; ++v) {
            i16 distance, vertical;
            ScaleViewForScreen(&distance, &vertical, v, s.w, s.h);
        }
    }
    SplitScreen = 0;
    const u32 wanted = Word(tail, 0), unwanted = Word(tail, 4);
    for (u32 v = 0; v < NUM_GAME_VIEWS + 3; ++v) {
        CheckView(NextViewWithFlags((u16)v, wanted));
        CheckView(NextViewWithFlags((u16)v, VF_SELECTABLE));
        CheckView(NextViewMatching((u16)v, wanted, unwanted));
        CheckView(WrapViewNumber(v * 977));
    }

    memset(Cars, 0, sizeof Cars);
    for (u16 car = 0; car < 2; ++car) {
        CarControl &c = Cars[car];
        c.CarType = car ? CAR_AUTO : CAR_USER;
        c.CarIndex = car;
        c.xp = (i32)Word(tail, 8 + 12 * car) % 2000000;
        c.yp = (i32)(Word(tail, 12 + 12 * car) % 20000);
        c.zp = (i32)Word(tail, 16 + 12 * car) % 2000000;
        c.TrackSection = (i16)(Word(tail, 32) % SECTIONS);
        c.angleY = (i16)(Word(tail, 36) & 4095);
        c.angleX = (i16)(Word(tail, 40) & 4095);
        c.speed = (i16)Word(tail, 44);
        c.PreferredView = (u16)Word(tail, 48);
    }
    CameraControl camera{};
    camera.ViewPort = NO_HANDLE;
    camera.FollowedCar = camera.OwnCar = 0;
    camera.FollowedCarRecord = &Cars[0];
    CameraControls[0] = &camera;
    QuickViews[0] = QuickViews[1] = NO_QUICK_VIEW;
    for (u8 flag : {1, 0, 1}) {
        Cars[0].ReverseViewFlag = flag;
        FindQuickView(0);
        CheckView(camera.View);
    }
    for (u16 v = 0; v < NUM_GAME_VIEWS; ++v) {
        CarsInViewDirection(0, v);
        ActionViewLacksCars(1, v);
    }
    DrawDistance = 24;
    for (u16 v = 0; v < NUM_GAME_VIEWS; ++v) {
        SetCameraView(&camera, v);
        if (ViewFlags(v) & VF_HELICAM) ResetCameraSwing(&camera, 0);
        for (u16 step = 0; step < 20; ++step) {
            FrameTicks = (u16)(2 + (step + v) % 9);
            Cars[0].angleY = (i16)((Cars[0].angleY + 131 * step) & 4095);
            UpdateRaceCamera(&camera);
            const u16 kind = ChooseSectionWindow(&camera);
            if (kind < 1 || kind > 7) abort();
            CheckView(camera.View);
        }
    }
    NextCameraView(&camera);
    CheckView(camera.View);
    CameraControls[0] = nullptr;
    return 0;
}
