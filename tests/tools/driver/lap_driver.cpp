// The key script of a driven lap, made by driving it: the game runs as
// qen_game --front-end runs it (headless, in this process of its own, so from
// the program's own start), the generated front-end script's steps take it to
// the race, and a driver at the keys (P, A, Z, comma, full stop) takes player
// 1's car round a lap of the generated circuit well inside its limits, each
// press written with the moment it applies. The script then drives the same
// lap through qen_game as it ships, the race being the same frame by frame.
// Usage: qen_test_lap_driver SCRIPT [--trace] (in the data set's folder);
// prints the race's frame count for --race-frames; --trace writes where the
// car is every 50 frames to the error stream.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/trig.h"
#include "game/race/car_control.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

constexpr u8 KEY_GEAR_UP = 25, KEY_THROTTLE = 30, KEY_BRAKE = 44, KEY_LEFT = 51, KEY_RIGHT = 52;
// The paces (track units: mph x 160900 / 3600): about 30 mph on the
// straights, 25 through the bends and 15 while off the road or turned across
// it: the tightest bends then ask a small part of what the tyres hold, and a
// car knocked astray (the hill's crest unsettles it) comes back at a crawl.
constexpr i32 STRAIGHT_PACE = 1350, BEND_PACE = 1100, ASTRAY_PACE = 650;
// A bend ahead: the racing line turns by this much (4096 a turn) within the
// look ahead of the brakes.
constexpr i32 BEND_TURN = 100, BRAKING_LOOK = 2560;
// The wheel asked for per unit of heading error and per unit of the turn the
// car makes each frame (against which it leans: the keys act two frames
// later), the most asked, and how far along the line the car aims.
constexpr i32 GAIN = 4, DAMPING = 8, MOST_STEER = 768, LOOK = 1600;
// Past the start lights, with the computer cars gone from the grid.
constexpr u32 WAIT_AFTER_START_MS = 3000;
// The race goes on this long after the lap, for its results.
constexpr u32 FRAMES_AFTER_LAP = 200;
// A driver that has not done the lap by then will not do it.
constexpr u32 MOST_FRAMES = 20000;
// The results page, then the leave, after the race.
constexpr u32 AFTER_RACE_MS[3] = {1000, 2000, 2500};
constexpr u8 AFTER_RACE_KEYS[3] = {SC_ENTER, SC_ESCAPE, SC_Y};

struct DriverState {
    std::vector<HeadlessScriptEvent> written;
    u32 stepped = 0, startedAt = 0, doneAt = 0, offRoad = 0, braking = 0;
    i16 lastHeading = 0;
    bool held[256] = {};
    bool inGear = false, lapDone = false, ended = false, trace = false;
};
DriverState D;

u32 NowMs() { return (u32)(HeadlessNow() / 1000); }

// A press or a release at the given moment, through the script as the game
// will read it.
void Event(u32 kind, u8 scan, u32 ms) {
    HeadlessScriptEvent e;
    e.ms = ms;
    e.kind = kind;
    e.scan = scan;
    HeadlessScriptInput({e});
    D.written.push_back(e);
}

void Hold(u8 scan, bool down) {
    if (D.held[scan] == down) return;
    D.held[scan] = down;
    Event(down ? HEADLESS_SCRIPT_KEY_DOWN : HEADLESS_SCRIPT_KEY_UP, scan, NowMs() + 1);
}

i32 HeadingError(u16 wanted, i16 heading) {
    return (i32)(((u32)wanted - (u32)(u16)heading + 2048) & 0xFFF) - 2048;
}

// A pass of the driver: the wheel turned toward a point on the racing line
// ahead (a quarter of the way over to the centre line), both steering keys
// held once it is turned far enough (they then leave it as it is); the
// throttle or the brake holding the pace of the road ahead.
void Drive(const CarControl *c) {
    const i32 speed = c->speed > 0 ? c->speed : 0;
    const i32 ahead = c->SectionDist + LOOK + speed / 2;
    i32 racing[3], centre[3];
    RacingLinePointAt(c->TrackSection, ahead, racing);
    CentreLinePointAt(c->TrackSection, ahead, centre);
    const i32 tx = racing[0] + (centre[0] - racing[0]) / 4, tz = racing[2] + (centre[2] - racing[2]) / 4;
    const i32 error = HeadingError(ArcTan2(tx - c->xp, -(tz - c->zp)), c->angleY);
    const i32 turning = HeadingError((u16)c->angleY, D.lastHeading);
    D.lastHeading = c->angleY;
    const i32 wanted = std::clamp(-error * GAIN + turning * DAMPING, -MOST_STEER, MOST_STEER);
    const bool right = c->steer < wanted - 48, left = c->steer > wanted + 48;
    Hold(KEY_RIGHT, right || !left);
    Hold(KEY_LEFT, left || !right);

    const u16 here = RacingLineAngleAt(c->TrackSection, c->SectionDist, nullptr);
    const u16 there = RacingLineAngleAt(c->TrackSection, c->SectionDist + BRAKING_LOOK, nullptr);
    const bool bend = std::abs(HeadingError(there, (i16)here)) > BEND_TURN;
    const bool astray = !(c->Flags2 & CF2_ON_ROAD) || std::abs(error) > 150;
    const i32 pace = astray ? ASTRAY_PACE : bend ? BEND_PACE : STRAIGHT_PACE;
    Hold(KEY_THROTTLE, speed < pace - 60);
    Hold(KEY_BRAKE, speed > pace + 250);
    if (!(c->Flags2 & CF2_ON_ROAD)) ++D.offRoad;
    if (D.held[KEY_BRAKE]) ++D.braking;
}

void EndRace(u32 stepped) {
    for (u32 scan = 0; scan < 256; ++scan) Hold((u8)scan, false);
    const u32 now = NowMs();
    for (u32 k = 0; k < 3; ++k) {
        Event(HEADLESS_SCRIPT_KEY_DOWN, AFTER_RACE_KEYS[k], now + AFTER_RACE_MS[k]);
        Event(HEADLESS_SCRIPT_KEY_UP, AFTER_RACE_KEYS[k], now + AFTER_RACE_MS[k] + 50);
    }
    D.doneAt = stepped;
    D.ended = true;
}

i32 Pass(bool stepped) {
    if (D.ended) return 1;
    if (stepped) ++D.stepped;
    const i16 car = PlayerCar[0];
    if (car < 0 || car >= NumCars || !CarTable[car]) return 0;
    const CarControl *c = CarTable[car];
    if (!RaceStarted) return 0;
    if (!D.startedAt) D.startedAt = NowMs();
    if (NowMs() < D.startedAt + WAIT_AFTER_START_MS) return 0;
    if (!D.inGear) {
        const u32 now = NowMs();
        Event(HEADLESS_SCRIPT_KEY_DOWN, KEY_GEAR_UP, now + 1);
        Event(HEADLESS_SCRIPT_KEY_UP, KEY_GEAR_UP, now + 60);
        D.inGear = true;
        return 0;
    }
    // The lap's time is kept when the car ends it (the first crossing of the
    // line only starts it), penalised or not.
    if (LapTimes[car][0] && !D.lapDone) {
        D.lapDone = true;
        D.doneAt = D.stepped + FRAMES_AFTER_LAP;
    }
    if ((D.lapDone && D.stepped >= D.doneAt) || D.stepped >= MOST_FRAMES || RaceVars.SessionOver) {
        EndRace(D.stepped);
        return 1;
    }
    if (D.trace && stepped && D.stepped % 50 == 0)
        fprintf(stderr, "lap: frame %u lap %d section %d/%d across %d speed %d steer %d\n", D.stepped, c->Lap,
                c->TrackSection, c->SectionDist, c->SectionX, c->speed, c->steer);
    Drive(c);
    return 0;
}

void PressEnter(const char *) { HeadlessPressKey(SC_ENTER); }

} // namespace

int main(int argc, char **argv) {
    D.trace = argc == 3 && !strcmp(argv[2], "--trace");
    if (argc != 2 && !D.trace) {
        fprintf(stderr, "usage: qen_test_lap_driver SCRIPT [--trace] (in the data set's folder)\n");
        return 2;
    }
    if (strcmp(CurrentHost()->name, "headless") != 0) {
        fprintf(stderr, "qen_test_lap_driver: runs on the headless host (QEN_HOST=headless)\n");
        return 2;
    }
    // The front-end script's steps up to the race: its START, before the
    // throttle it holds.
    std::vector<HeadlessScriptEvent> menus;
    if (HeadlessReadScript("frontend.script", &menus, nullptr) < 0) return 2;
    auto throttle = std::find_if(menus.begin(), menus.end(), [](const HeadlessScriptEvent &e) {
        return e.kind == HEADLESS_SCRIPT_KEY_DOWN && e.scan == KEY_THROTTLE;
    });
    menus.erase(throttle, menus.end());
    // As qen_game sets the headless host.
    HeadlessSetStarvedHandler(PressEnter);
    HeadlessPaceFrames(20000);
    HeadlessScriptInput(menus);
    D.written = menus;
    RaceLoopHook = Pass;
    GameRunsFrontEnd = 1;
    GameMainRoutine = GameMain;
    WinMain("");
    if (!D.lapDone) {
        fprintf(stderr, "qen_test_lap_driver: the car did not complete its lap\n");
        return 1;
    }
    std::stable_sort(D.written.begin(), D.written.end(),
                     [](const HeadlessScriptEvent &a, const HeadlessScriptEvent &b) { return a.ms < b.ms; });
    FILE *out = fopen(argv[1], "w");
    if (!out) return 1;
    fprintf(out, "# A lap of the generated circuit, driven at the keys: qen_game --front-end --script %s "
                 "--race-frames %u\n", argv[1], D.doneAt);
    for (const HeadlessScriptEvent &e : D.written) {
        if (e.kind == HEADLESS_SCRIPT_MOUSE)
            fprintf(out, "%u mouse %d %d %u\n", e.ms, e.x, e.y, e.buttons);
        else
            fprintf(out, "%u %s %u\n", e.ms, e.kind == HEADLESS_SCRIPT_KEY_DOWN ? "key" : "up", e.scan);
    }
    fclose(out);
    printf("%u\n", D.doneAt);
    if (D.trace) fprintf(stderr, "lap: %u frames off the road, %u braking\n", D.offRoad, D.braking);
    return 0;
}
