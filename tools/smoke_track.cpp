// Smoke run of a track load as the race loader does it, headless: the track
// list and information, the 3D layer opened as the game opens it, palette and
// textures, ReadTrackFiles, the landscape group, the four splines, curvature,
// the road data (read, then measured again from the world), view sections,
// fog tables and the sky dome. Prints the circuit's figures, any road-data
// difference beyond what the world's measure allows, and the milliseconds of
// each stage; then frees everything and checks that nothing is left. Run it
// in a directory holding the generated data set.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_graphics.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string &what) {
    if (ok) return;
    fprintf(stderr, "smoke_track: FAILED: %s\n", what.c_str());
    ++failures;
}

// Runs a stage and prints how long it took.
void Stage(const char *name, const std::function<void()> &run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("smoke_track: %-22s %8.2f ms\n", name, ms);
}

bool Square(u16 heading) { return heading == 3072 || heading == 2048; }

// Rows measured from the world against the file: edges and the racing offset
// exactly, barriers exactly where a section and the next head along an axis
// and within 2 elsewhere (the boxes of a bend are not quite square to it).
u32 RoadDifferences(const RoadEdgeRow *file) {
    u32 differences = 0;
    const i32 n = NumSections();
    for (i32 i = 0; i < n; ++i) {
        const RoadEdgeRow &r = RoadEdges[i], &f = file[i];
        const i32 slack = Square(TrackSections[i].Heading) && Square(TrackSections[(i + 1) % n].Heading) ? 0 : 2;
        const bool same = r.LeftEdge == f.LeftEdge && r.RightEdge == f.RightEdge &&
                          r.RacingOffset == f.RacingOffset && abs(r.LeftBarrier - f.LeftBarrier) <= slack &&
                          abs(r.RightBarrier - f.RightBarrier) <= slack;
        if (!same) {
            ++differences;
            printf("smoke_track: section %d measures %d %d %d %d %d, road.dat has %d %d %d %d %d\n", i,
                   r.LeftEdge, r.RightEdge, r.LeftBarrier, r.RightBarrier, r.RacingOffset, f.LeftEdge,
                   f.RightEdge, f.LeftBarrier, f.RightBarrier, f.RacingOffset);
        }
    }
    return differences;
}

u32 BoxCount() {
    u32 n = 0;
    if (TrackHasCollisionFile)
        for (CollisionListNode *node = CollisionLists[TrackCollisionHandle]; node; node = node->Next) ++n;
    return n;
}

} // namespace

int main() {
    HeadlessSetEcho(false);
    if (OpenSystem(0x18) != 0) {
        fprintf(stderr, "smoke_track: OpenSystem failed\n");
        return 1;
    }
    strcpy(BasePath, ".\\");
    GameConfig.Track = 0;
    const u64 before = QMallocUsage();
    u16 list = 0xFFFF;
    static RoadEdgeRow file[MAX_TRACK_SECTIONS];
    char base[TRACK_PATH_BYTES];

    Stage("track list", [] { Check(ReadTrackList(), "ReadTrackList"); });
    Stage("information", [] { Check(LoadTrackInformation() == 0, "LoadTrackInformation"); });
    Stage("Open3d", [] {
        Check(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") == 0, "Open3d");
    });
    i16 palette = -1;
    Stage("palette", [&] {
        palette = OpenPalette(nullptr);
        SetCurrentPalette(palette);
        Check(LoadTrackPalette() == 0, "LoadTrackPalette");
        Check(LoadFadeTable() == 0, "LoadFadeTable");
    });
    TrackBasePath(base);
    Stage("circuit.tex", [&] { Check(ReadTextures((std::string(base) + ".tex").c_str(), 3, 0) == 0, "circuit.tex"); });
    Stage("skydome.tex", [] {
        Check(ReadTextures((std::string(TrackDirectory()) + "\\skydome.tex").c_str(), 1, 1) == 0, "skydome.tex");
    });
    Stage("ReadTrackFiles", [&] { Check(ReadTrackFiles(0, &list) == 0, "ReadTrackFiles"); });
    Stage("MapSect group", [] {
        const u16 slot = MakeRamObjectGroup("MapSect*");
        Check(slot != 65535, "the MapSect group");
        MapSectGroup = slot;
        ForEachRamObjectInGroupSlot((i16)slot, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr, 0);
    });
    Stage("splines", [] {
        Check(OpenCentreLineSpline() == 0, "centre line spline");
        Check(OpenPitLineSpline() == 0, "pit line spline");
        Check(OpenSpeedDataSpline() == 0, "speed spline");
        Check(OpenRacingLineSpline(1) == 0, "racing line spline");
    });
    Stage("curvature", [] { CalcSectionCurvature(); });
    Stage("LoadRoadData", [] { Check(LoadRoadData() == 0, "LoadRoadData"); });
    memcpy(file, RoadEdges, sizeof file);
    Stage("BuildRoadData", [] { BuildRoadData(); });
    Stage("LoadViewSections", [] { Check(LoadViewSections() == 0, "LoadViewSections"); });
    Stage("LoadFogShading", [] { Check(LoadFogShading() == 0, "LoadFogShading"); });
    Stage("CreateSkydome", [] {
        CreateSkydome();
        Check(SkydomeHandle != 0xFFFF, "the sky dome");
    });

    u32 curved = 0;
    for (i32 i = 0; i < NumSections(); ++i) curved += SectionIsCurved((i16)i) ? 1 : 0;
    const u32 differences = TrackSections ? RoadDifferences(file) : 1;
    printf("smoke_track: %d sections, lap %d m, %u boxes, %u cameras, %u curved sections, %u road-data "
           "differences\n",
           NumSections(), CurrentTrackInformation.LapLengthInMetres, BoxCount(), TrackCameras.Count, curved,
           differences);
    Check(differences == 0, "road data measured as road.dat holds it");

    FreeFogShading();
    FreeTrackTextures();
    FreeTrackFiles();
    CloseTrackSplines();
    FreeRamObjectGroup((i16)MapSectGroup);
    Check(Close3d(0) == 0, "Close3d");
    ClosePalette(palette);
    Check(QMallocUsage() == before, "every block given back");
    CloseSystem();
    std::ifstream in("error.log");
    std::stringstream log;
    log << in.rdbuf();
    Check(log.str().find("Memory left unfreed") == std::string::npos, "no leak reported in error.log");
    if (failures) return 1;
    printf("smoke_track: everything freed, allocator clean\n");
    return 0;
}
