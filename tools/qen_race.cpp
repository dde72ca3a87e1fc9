// A race without a picture: qen_race DIR [options] [/switches] loads the data
// set in DIR, runs one event on a virtual clock and prints the load's trace,
// the per-frame state hash when asked, and the frame count and result.
//   --frames N        passes to run (500)
//   --ticks a,b,...   clock ticks advanced before each pass, cycled (4)
//   --hash[=blocks|=replay]  a hash line per stepped pass; per block; the
//                     replay form
//   --draw            draw every frame
//   --human           player 1's car is driven by the player (otherwise every
//                     car is a computer car)
//   --camera-dump FILE  draw every frame and write camera 1's state to FILE,
//                     a line a frame
//   --bonus           bonus mode: arrows are placed round the track
//   --report          a line of the race world's counts every 100 race ticks
//   /switch           the event's command-line switches
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/keys.h"
#include "game/presentation/camera_dump.h"
#include "game/presentation/camera_control.h"
#include "game/race/command_switches.h"
#include "game/race/race_hash.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/game_main.h"
#include "game/track/race_world.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"

namespace {

struct Options {
    const char *dir = nullptr;
    i32 frames = 500;
    std::vector<u32> ticks{4};
    bool hash = false, blocks = false, replay = false;
    bool draw = false, human = false, bonus = false, report = false;
    const char *cameraDump = nullptr;
    std::vector<const char *> switches;
};

struct RunState {
    Options o;
    i32 passes = 0;
    u32 stepped = 0;
    size_t tick = 0;
    FILE *cameraDump = nullptr;
    u32 reported = 0xFFFFFFFF;  // the last hundred of race ticks reported
};
RunState R;

void AdvanceTicks() {
    const u32 ticks = R.o.ticks[R.tick++ % R.o.ticks.size()];
    HeadlessAdvance((u64)ticks * 10000);
}

i32 PassDone(bool stepped) {
    if (stepped) {
        ++R.stepped;
        if (R.o.hash)
            printf("frame %u clock %u ticks %u hash %08x\n", R.stepped, RaceClock, FrameTicks,
                   RaceStateHash(R.o.replay));
        if (R.o.blocks) {
            RaceStateBlockCrc list[4 + MAX_RACE_STATE_BLOCKS];
            const u32 n = RaceStateBlockCrcs(list, std::size(list), R.o.replay);
            for (u32 k = 0; k < n && k < std::size(list); ++k) printf("  %s %08x\n", list[k].name, list[k].crc);
        }
        // Arrows placed, not collected: collecting needs a racing user car.
        if (R.o.report && RaceClock / 100 != R.reported) {
            R.reported = RaceClock / 100;
            printf("t %u rain %u skids %u hits %u bonus %u\n", RaceClock, RainLevel, SkidPointsLaid, AnimHitCount,
                   BonusArrowsPlaced);
        }
    }
    if (R.cameraDump && CameraControls[0]) {
        char line[200];
        FormatCameraDumpLine(line, sizeof line, (u32)R.passes + 1, CameraControls[0]);
        fputs(line, R.cameraDump);
    }
    if (++R.passes >= R.o.frames) return 1;
    AdvanceTicks();
    return 0;
}

bool ParseTicks(const char *text, std::vector<u32> *out) {
    out->clear();
    for (const char *p = text; *p;) {
        char *end;
        const unsigned long v = strtoul(p, &end, 10);
        if (end == p || v > 1000) return false;
        out->push_back((u32)v);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return !out->empty();
}

int Usage() {
    fprintf(stderr, "usage: qen_race DIR [--frames N] [--ticks a,b,...] [--hash[=blocks|=replay]] "
                    "[--draw] [--human] [--camera-dump FILE] [--bonus] [--report] [/switch ...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    Options &o = R.o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--frames" && k + 1 < argc) {
            o.frames = atoi(argv[++k]);
            if (o.frames < 1) return Usage();
        } else if (a == "--ticks" && k + 1 < argc) {
            if (!ParseTicks(argv[++k], &o.ticks)) return Usage();
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--hash=blocks") {
            o.hash = o.blocks = true;
        } else if (a == "--hash=replay") {
            o.hash = o.replay = true;
        } else if (a == "--draw") {
            o.draw = true;
        } else if (a == "--camera-dump" && k + 1 < argc) {
            o.cameraDump = argv[++k];
            o.draw = true;
        } else if (a == "--human") {
            o.human = true;
        } else if (a == "--bonus") {
            o.bonus = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a[0] == '/') {
            o.switches.push_back(argv[k]);
        } else if (!o.dir && a[0] != '-') {
            o.dir = argv[k];
        } else {
            return Usage();
        }
    }
    if (!o.dir) return Usage();
    if (o.cameraDump) {
        R.cameraDump = fopen(o.cameraDump, "w");
        if (!R.cameraDump) {
            fprintf(stderr, "qen_race: cannot write %s\n", o.cameraDump);
            return 1;
        }
    }
    setenv("QEN_HOST", "headless", 1);
    if (chdir(o.dir) != 0) {
        fprintf(stderr, "qen_race: cannot enter %s\n", o.dir);
        return 1;
    }
    HeadlessSetEcho(true);
    // A report that waits for a key goes on at once: nobody is at the keyboard.
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    OpenGame(); // a failed start ends the program
    ReadTrackList();
    if (!o.human) GameConfig.Flags |= GCF_DEMO_RUN;
    for (const char *s : o.switches) ParseCommandSwitches(s, &GameConfig, 1);
    if (o.bonus) GameConfig.Flags |= GCF_BONUS_MODE;
    GameConfig.Flags &= ~GCF_NO_VALID_RESULTS;
    RaceLoopHook = PassDone;
    RaceLoopStartHook = AdvanceTicks;
    RaceDrawFrames = o.draw ? 1 : 0;
    i16 result = RunGame(&GameConfig, nullptr, nullptr);
    if (GameConfig.Flags & GCF_NO_VALID_RESULTS) result = 1;
    printf("frames %d result %d\n", RaceFramesRun, result);
    fflush(stdout);
    if (R.cameraDump) fclose(R.cameraDump);
    CloseGame();
    return result == 1 ? 1 : 0;
}
