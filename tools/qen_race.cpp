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
//   --data DIR        the data set (as the first argument)
//   --cars N, --laps N  as /cN and /LN; with --laps and no --frames the run
//                     lasts until the race ends
//   --seed S          the race's random seed
//   --bonus           bonus mode: arrows are placed round the track
//   --report          a line of the race world's counts every 100 race ticks
//   --replay          the race's replay follows it (its hash lines begin
//                     "replay"); the race ends when the replay does
//   --save-replay     the recording is saved as the race ends (or the replay
//                     begins) and its name printed
//   --play FILE       the replay file FILE (an absolute path, or a name under
//                     the data directory) is run; the result lines are those
//                     of its last frame and the frame count the recorded
//                     frames it played (a line says when they filled the
//                     recording before the race ended)
//   --script FILE     with --human: player 1's keys, mouse and joystick from a
//                     timed input script, its milliseconds counted from the
//                     race's first pass
//   --trace FILE      a line per car per stepped pass in FILE: where the car
//                     is, its speeds, laps, driver's action and contacts
//   /switch           the event's command-line switches (a slash, a letter and
//                     a word without another slash: "/c8", "/xq"); an absolute
//                     path is the data directory's when it names one
// After the race the result lines follow, a line per position, under a heading
// that says what their columns hold. The engine's trace goes to the error
// stream; the standard output holds only what is listed here.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/presentation/camera_dump.h"
#include "game/presentation/camera_control.h"
#include "game/race/ai_decide.h"
#include "game/race/car_collide.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/controls.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_limits.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_rules.h"
#include "game/race/race_load.h"
#include "game/race/result_lines.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/game_main.h"
#include "game/track/race_world.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host_fs.h"

namespace {

// The laps a race can be given here (the lap-time records keep 100 a car).
constexpr i64 MAX_RACE_LAPS = 99;

struct Options {
    const char *dir = nullptr;
    i32 frames = 500;
    std::vector<u32> ticks{4};
    bool hash = false, blocks = false, replay = false;
    bool draw = false, human = false, framesGiven = false, lapsGiven = false;
    bool bonus = false, report = false;
    bool replayAfter = false, saveReplay = false;
    const char *play = nullptr;
    const char *script = nullptr;
    bool seedGiven = false;
    u32 seed = 0;
    std::string cars, laps;
    const char *cameraDump = nullptr;
    const char *trace = nullptr;
    std::vector<const char *> switches;
};

struct RunState {
    Options o;
    i32 passes = 0;
    u32 stepped = 0;
    size_t tick = 0;
    FILE *cameraDump = nullptr;
    FILE *trace = nullptr;
    ResultLineSet results;
    u32 reported = 0xFFFFFFFF;  // the last hundred of race ticks reported
    u32 played = 0;             // replay frames played before this pass
    std::vector<HeadlessScriptEvent> script;
    bool scriptGiven = false;
    bool saved = false;
    bool replaySaved = false;
    // A replay played: the recorded frames it played from its snapshot, and
    // whether the recording filled its ring before the race ended.
    u32 recorded = 0;
    bool wrapped = false;
};
RunState R;

const char RESULT_HEADING[] =
    "Result, a line per position: position. Car number [lap] best lap\n"
    "  [lap]     the lap the car was on: 0 before it first crossed the line, the race's laps + 1\n"
    "            once it finished\n"
    "  best lap  m:ss:hh (minutes:seconds:hundredths); NLT no lap timed, OUT retired, USER a\n"
    "            player's car\n";

void AdvanceTicks() {
    if (!R.scriptGiven && !R.script.empty()) {
        // The script's moments count from the race's first pass.
        const u32 start = (u32)(HeadlessNow() / 1000);
        for (HeadlessScriptEvent &e : R.script) e.ms += start;
        HeadlessScriptInput(R.script);
        R.scriptGiven = true;
    }
    const u32 ticks = R.o.ticks[R.tick++ % R.o.ticks.size()];
    HeadlessAdvance((u64)ticks * 10000);
}

// A file's path as this system names it (absolute where it exists), for the
// user to pass back to --play or read.
std::string HostPath(const char *dosName) {
    char mapped[4096];
    HostMapPath(dosName, mapped, sizeof mapped);
    char *full = realpath(mapped, nullptr);
    const std::string path = full ? full : mapped;
    free(full);
    return path;
}

void SaveReplay() {
    R.saved = true;
    const char *name = SavePlayBackFile();
    R.replaySaved = name[0] != 0;
    if (name[0])
        printf("saved replay %s\n", HostPath((std::string(BasePath) + "\\" + name).c_str()).c_str());
    else
        fprintf(stderr, "qen_race: replay not saved: %s\n", ReplayCaption);
}

// The columns: pass, clock, car, lap, section, distance, lateral, speed,
// target, wrong way, on road, wheel surfaces, action, object-hit flag and car
// contact bits of the pass (as they were before the frame's end cleared the
// flag and pushed the cars apart), spin timer, flags, best lap, race position.
void TraceCars() {
    for (i16 car = 0; car < NumCars; ++car) {
        const CarControl *c = CarTable[car];
        if (!c) continue;
        fprintf(R.trace, "%u %u %d %d %d %d %d %d %d %u %u %x%x%x%x %d %u %02x %d %08x %d %d\n", R.stepped, RaceClock,
                car, c->Lap, c->TrackSection, c->SectionDist, c->SectionX, c->speed, c->TargetSpeed, c->WrongWay,
                (c->Flags2 & CF2_ON_ROAD) ? 1u : 0u, c->wheelsurface[0] & 15, c->wheelsurface[1] & 15,
                c->wheelsurface[2] & 15, c->wheelsurface[3] & 15, AICarStates[car].action,
                FrameObjectHitFlag((u16)car), FrameCarContactBits((u16)car), c->SpinTimer, c->Flags, c->BestLapClocks,
                c->RacePos);
    }
}

i32 PassDone(bool stepped) {
    const bool replayed = PlayBackFramesPlayed() != R.played;
    R.played = PlayBackFramesPlayed();
    // A replay's result is that of its last frame: leaving it puts back the
    // race as it stood when the replay began.
    if (!R.o.play || replayed) TakeResultLines(&R.results);
    if (R.o.play && replayed) {
        R.recorded = R.played;
        R.wrapped = PlayBackRingFull();
    }
    if (R.o.saveReplay && !R.saved &&
        (PlayBackActive || (RaceVars.SessionOver && RaceVars.AllHumansDone) ||
         (R.o.frames > 0 && R.passes + 1 >= R.o.frames)))
        SaveReplay();
    if (stepped) {
        ++R.stepped;
        if (R.o.hash)
            printf("%s %u clock %u ticks %u hash %08x\n", replayed ? "replay" : "frame", R.stepped, RaceClock,
                   FrameTicks, RaceStateHash(R.o.replay));
        if (R.trace) TraceCars();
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
    if (++R.passes >= R.o.frames && R.o.frames > 0) return 1;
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

// A whole decimal number within lo..hi; false for anything else ("x", "3x",
// "", a sign where none is allowed, a value out of range).
bool WholeNumber(const char *text, i64 lo, i64 hi, i64 *out) {
    if (!text[0] || (lo >= 0 && (text[0] == '-' || text[0] == '+'))) return false;
    errno = 0;
    char *end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int BadValue(const char *option, const char *value, const char *wanted) {
    fprintf(stderr, "qen_race: %s takes %s, not \"%s\"\n", option, wanted, value);
    return 2;
}

// A switch of the event: a slash, a letter and a word without another slash.
bool IsSwitch(const char *a) { return a[0] == '/' && isalpha((unsigned char)a[1]) && !strchr(a + 1, '/'); }

bool IsDirectory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int Usage() {
    fprintf(stderr, "usage: qen_race DIR [--frames N] [--ticks a,b,...] [--hash[=blocks|=replay]] "
                    "[--draw] [--human] [--camera-dump FILE] [--trace FILE] [--bonus] [--report] [--data DIR] [--cars N] "
                    "[--laps N] [--seed S] [--replay] [--save-replay] [--play FILE] [--human --script FILE] [/switch ...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    Options &o = R.o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        i64 v = 0;
        if (a == "--frames" && k + 1 < argc) {
            if (!WholeNumber(argv[++k], 1, 0x7FFFFFFF, &v)) return BadValue("--frames", argv[k], "a count from 1");
            o.frames = (i32)v;
            o.framesGiven = true;
        } else if (a == "--data" && k + 1 < argc) {
            o.dir = argv[++k];
        } else if (a == "--cars" && k + 1 < argc) {
            if (!WholeNumber(argv[++k], 1, MAX_CARS, &v)) return BadValue("--cars", argv[k], "1 to 24 cars");
            o.cars = "/c" + std::to_string(v);
        } else if (a == "--laps" && k + 1 < argc) {
            if (!WholeNumber(argv[++k], 1, MAX_RACE_LAPS, &v)) return BadValue("--laps", argv[k], "1 to 99 laps");
            o.laps = "/L" + std::to_string(v);
            o.lapsGiven = true;
        } else if (a == "--seed" && k + 1 < argc) {
            if (!WholeNumber(argv[++k], 0, 0xFFFFFFFFll, &v))
                return BadValue("--seed", argv[k], "a whole number 0 to 4294967295");
            o.seed = (u32)v;
            o.seedGiven = true;
        } else if (a == "--ticks" && k + 1 < argc) {
            if (!ParseTicks(argv[++k], &o.ticks))
                return BadValue("--ticks", argv[k], "counts of 0 to 1000 ticks split by commas");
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
        } else if (a == "--trace" && k + 1 < argc) {
            o.trace = argv[++k];
        } else if (a == "--human") {
            o.human = true;
        } else if (a == "--bonus") {
            o.bonus = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--replay") {
            o.replayAfter = true;
        } else if (a == "--save-replay") {
            o.saveReplay = true;
        } else if (a == "--script" && k + 1 < argc) {
            o.script = argv[++k];
        } else if (a == "--play" && k + 1 < argc) {
            o.play = argv[++k];
            // A name under the data directory is one of a replay list's names.
            const u32 most = o.play[0] == '/' ? SHELL_NAME_BYTES : REPLAY_NAME_BYTES;
            if (strlen(o.play) >= most) {
                fprintf(stderr, "qen_race: replay name %s is longer than %u characters\n", o.play, most - 1);
                return 2;
            }
        } else if (IsSwitch(argv[k]) && (o.dir || !IsDirectory(argv[k]))) {
            o.switches.push_back(argv[k]);
        } else if (!o.dir && a[0] != '-') {
            o.dir = argv[k];
        } else {
            return Usage();
        }
    }
    if (!o.dir || (o.script && !o.human)) return Usage();
    // A replay follows a user car: with none, nothing is recorded to save.
    if (o.saveReplay && !o.human) {
        fprintf(stderr, "qen_race: --save-replay needs --human (a replay follows the player's car)\n");
        return 2;
    }
    // Read before entering the data directory: the name is the caller's.
    if (o.script && HeadlessReadScript(o.script, &R.script, nullptr) < 0) return 1;
    if (o.cameraDump) {
        R.cameraDump = fopen(o.cameraDump, "w");
        if (!R.cameraDump) {
            fprintf(stderr, "qen_race: cannot write %s\n", o.cameraDump);
            return 1;
        }
    }
    // Whole lines, so that the trace on the error stream never splits one.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (o.trace) {
        R.trace = fopen(o.trace, "w");
        if (!R.trace) {
            fprintf(stderr, "qen_race: cannot write %s\n", o.trace);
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
    // Typed, not held: a held Space would leave a replay at its first frame.
    HeadlessSetStarvedHandler([](const char *) {
        HeadlessPressKey(SC_SPACE);
        HeadlessReleaseKey(SC_SPACE);
    });
    OpenGame(); // a failed start ends the program
    ReadTrackList();
    // The players' bindings and the saved calibrations, as the game's event does.
    SetDefaultControls();
    ApplyControlSettings();
    if (!o.human) GameConfig.Flags |= GCF_DEMO_RUN;
    if (!o.cars.empty()) ParseCommandSwitches(o.cars.c_str(), &GameConfig, 1);
    if (!o.laps.empty()) ParseCommandSwitches(o.laps.c_str(), &GameConfig, 1);
    for (const char *s : o.switches) ParseCommandSwitches(s, &GameConfig, 1);
    // The settings, and a /t the list lacks, as the game's own start takes them.
    KeepListedTrack(BasePath, &GameConfig);
    if (o.seedGiven) GameConfig.RandomSeed = o.seed;
    if (o.lapsGiven) {
        GameConfig.RaceType = 2;
        GameConfig.NoReplayAfterRace = 1;
        if (!o.framesGiven) o.frames = 0;
    }
    if (o.replayAfter) GameConfig.NoReplayAfterRace = 0;
    if (o.bonus) GameConfig.Flags |= GCF_BONUS_MODE;
    GameConfig.Flags &= ~GCF_NO_VALID_RESULTS;
    RaceLoopHook = PassDone;
    RaceLoopStartHook = AdvanceTicks;
    RaceDrawFrames = o.draw ? 1 : 0;
    char path[SHELL_NAME_BYTES] = "";
    if (o.play) {
        if (o.play[0] == '/')
            snprintf(path, sizeof path, "%s", o.play);
        else
            ReplayPath(o.play, path, sizeof path);
        // The stored race runs to its end.
        if (!o.framesGiven) o.frames = 0;
    }
    i16 result = o.play ? RunReplayFile(&GameConfig, path, nullptr) : RunGame(&GameConfig, nullptr, nullptr);
    if (GameConfig.Flags & GCF_NO_VALID_RESULTS) result = 1;
    if (o.play && result != 0) {
        if (FileKind(path) == FILE_KIND_NONE)
            fprintf(stderr, "qen_race: replay %s not found\n", o.play);
        else
            fprintf(stderr, "qen_race: replay %s refused (%s)\n", o.play,
                    ReplayRefusal()[0] ? ReplayRefusal() : "not a replay of this data set");
    }
    if (o.saveReplay && !R.replaySaved) result = result ? result : 1;
    static char lines[MAX_CARS * 48];
    FormatResultLines(&R.results, lines, sizeof lines);
    // The trace's last piece may have left its line open on the terminal.
    printf("\n");
    if (o.play && R.wrapped)
        printf("replay wrapped: its %u frames filled the recording before the race ended; the lines are "
               "those of its last frame\n",
               R.recorded);
    printf("%s%s", RESULT_HEADING, lines);
    printf("frames %d result %d\n", o.play ? (i32)R.recorded : RaceFramesRun, result);
    fflush(stdout);
    if (R.cameraDump) fclose(R.cameraDump);
    if (R.trace) fclose(R.trace);
    CloseGame();
    return result != 0 ? 1 : 0;
}
