// One machine of a network race on the headless host in real time, over the
// UDP transport: it opens the game, meets the others in the lobby as the front
// end does, exchanges the settings and races in lockstep, printing the state
// hash after every stepped pass.
//   qen_netrace --host|--join|--enquire --session NAME --name NAME --data DIR
//               [--players N] [--seed S] [--frames N] [--pause-at F]
//               [--screen WxH] [--detail N]
//   --players N   the host starts once N players are in the session (2)
//   --seed S      the scripted driving keys
//   --frames N    every machine ends at live frame N
//   --pause-at F  presses Space at live frame F; every machine answers its own
//                 pause menu with Space after a second
//   --screen, --detail  this machine's own display settings
// Printed besides the game's trace: "settings %08x" before the start and
// after a return to the lobby, "shared %08x" (the merged settings without the
// fields each machine keeps), a hash line per frame, "car %d at %d %d %d" per
// human car at the start and the end, "race %u ms" from the first stepped
// frame to the end of the race (the end settled with the others), "ended on
// frame %u hash %08x" (the frame all machines left ended on) and "peak %ld kB"
// (the most memory the process held).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/timer.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/net_race.h"
#include "game/shell/network_game.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "platform/net_pipes.h"

namespace {

constexpr u8 SC_A = 30, SC_P = 25, SC_COMMA = 51, SC_STOP = 52, SC_SPACE_KEY = 57;
constexpr u32 LOBBY_LIMIT_MS = 90000;
constexpr u32 PRESET_KEYS = 3;  // the keyboard preset of the control sets

enum Role { HOST, JOIN, ENQUIRE };

struct Options {
    Role role = HOST;
    bool roleGiven = false;
    std::string session = "NetRace", name = "Driver", data;
    i16 players = 2;
    u32 seed = 1;
    u32 frames = 600;
    u32 pauseAt = 0;
    i16 width = 0, height = 0, detail = -1;
};

struct RunState {
    Options o;
    u32 stepped = 0;
    u32 random = 1;
    u8 steering = 0;  // 0 none, else the held key
    u32 startedAt = 0;
    u32 firstFrameMs = 0;
    // The human cars' positions after the last stepped pass.
    i32 cars = 0;
    i32 position[MAX_CARS][4];
    std::chrono::steady_clock::time_point menuSince;
    bool inMenu = false;
};
RunState R;

u32 NextRandom() {
    R.random = R.random * 1103515245u + 12345u;
    return R.random >> 16;
}

u32 NowMs() {
    using namespace std::chrono;
    return (u32)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TakeCars() {
    R.cars = 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarTable[car]->CarType == CAR_USER) {
            i32 *p = R.position[R.cars++];
            p[0] = car;
            p[1] = CarTable[car]->xp;
            p[2] = CarTable[car]->yp;
            p[3] = CarTable[car]->zp;
        }
}

void PrintCars(const char *when) {
    for (i32 k = 0; k < R.cars; ++k)
        printf("%s car %d at %d %d %d\n", when, R.position[k][0], R.position[k][1], R.position[k][2],
               R.position[k][3]);
}

// The driving keys for the next pass: throttle held, steering changed now and then.
void Drive() {
    if (R.stepped == 1) HeadlessPressKey(SC_A);
    // Into gear once the race has started (earlier is a jump start), and again
    // now and then.
    if (RaceStarted && !R.startedAt) R.startedAt = R.stepped;
    if (R.startedAt && (R.stepped - R.startedAt) % 100 == 5) HeadlessPressKey(SC_P);
    if (R.startedAt && (R.stepped - R.startedAt) % 100 == 8) HeadlessReleaseKey(SC_P);
    if (R.stepped % 25 == 0) {
        if (R.steering) HeadlessReleaseKey(R.steering);
        const u32 r = NextRandom() % 3;
        R.steering = r == 0 ? 0 : r == 1 ? SC_COMMA : SC_STOP;
        if (R.steering) HeadlessPressKey(R.steering);
    }
    if (R.o.pauseAt && R.stepped == R.o.pauseAt) {
        HeadlessPressKey(SC_SPACE_KEY);
        HeadlessReleaseKey(SC_SPACE_KEY);
    }
}

i32 PassDone(bool stepped) {
    if (!stepped) return 0;
    ++R.stepped;
    if (R.stepped == 1) R.firstFrameMs = NowMs();
    printf("frame %u clock %u ticks %u hash %08x\n", R.stepped, RaceClock, FrameTicks, RaceStateHash());
    TakeCars();
    if (R.stepped == 1) PrintCars("start");
    if (R.stepped >= R.o.frames) return 1;
    Drive();
    return 0;
}

// The pause menu is answered with Space after a second of real time.
void MenuPass() {
    if (!R.inMenu) {
        printf("pause menu at frame %u\n", R.stepped);
        R.inMenu = true;
        R.menuSince = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - R.menuSince >= std::chrono::seconds(1)) {
        R.inMenu = false;
        HeadlessPressKey(SC_SPACE_KEY);
        HeadlessReleaseKey(SC_SPACE_KEY);
    }
}

// The shared part of the settings: what every machine of the race must agree on.
u32 SharedCrc() {
    GameConfigRecord c = GameConfig;
    memset(c.Controls, 0, sizeof c.Controls);
    memset(c.UserControls1, 0, sizeof c.UserControls1);
    memset(c.UserControls2, 0, sizeof c.UserControls2);
    memset(c.ViewOffsets, 0, sizeof c.ViewOffsets);
    c.ScreenWidth = c.ScreenHeight = c.WindowWidth = c.WindowHeight = 0;
    memset(c.GameScreenResolution, 0, sizeof c.GameScreenResolution);
    c.OptimisationMode = 0;
    c.NoSound = c.UseQenRender = 0;
    c.LevelOfDetail = c.HardwareDeviceIndex = c.ColourDepth = 0;
    c.FaringTilt = c.FaringTiltAy = c.FaringDistanceWithTilt = 0;
    memset(c.CameraSnapBack, 0, sizeof c.CameraSnapBack);
    memset(c.ViewSections, 0, sizeof c.ViewSections);
    c.MaxRenderVehicles = c.LimitRenderVehicles = c.SaveSequence = 0;
    c.SaveScreenSequenceInterval = 0;
    memset(c.SteeringLinearity, 0, sizeof c.SteeringLinearity);
    return GameConfigCrc(&c);
}

// The lobby as the front end runs it: one poll per pass, the menu's choices
// made as a player would make them. 0 once the game started, -1 on time-out.
i32 Lobby() {
    NetworkGameRecord &g = NetworkGame;
    ResetNetworkGame();
    Printf("Network menu entered\n");
    g.wanted = NGS_Connected;
    bool hosted = false;
    const u32 start = NowMs();
    while (g.status != NGS_HostedGameStarted && g.status != NGS_JoinedGameStarted) {
        if (NowMs() - start > LOBBY_LIMIT_MS) return -1;
        if (g.status == NGS_Inactive && g.wanted == NGS_Inactive) g.wanted = NGS_Connected;
        const bool open = g.status == NGS_Connected || g.status == NGS_Enquired;
        switch (R.o.role) {
        case HOST:
            if (open && !hosted) g.wanted = NGS_Hosting;
            if (g.status == NGS_Hosting) {
                hosted = true;
                if (g.players >= R.o.players) g.wanted = NGS_HostedGameStarted;
            }
            break;
        case JOIN:
            if (open) g.wanted = NGS_Joined;
            break;
        case ENQUIRE: {
            // Join from the enquired row once the enquiry has found the game.
            const LobbyRow *row = LobbyRowFor(&g);
            if (g.status == NGS_Enquired && row->choice[0].wanted == NGS_Joined && g.enquireGoods)
                g.wanted = row->choice[0].wanted;
            break;
        }
        }
        PollNetworkGame(0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return 0;
}

bool Parse(int argc, char **argv, Options *o) {
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        const bool more = k + 1 < argc;
        if (a == "--host" || a == "--join" || a == "--enquire") {
            o->role = a == "--host" ? HOST : a == "--join" ? JOIN : ENQUIRE;
            o->roleGiven = true;
        } else if (a == "--session" && more) {
            o->session = argv[++k];
        } else if (a == "--name" && more) {
            o->name = argv[++k];
        } else if (a == "--data" && more) {
            o->data = argv[++k];
        } else if (a == "--players" && more) {
            o->players = (i16)atoi(argv[++k]);
        } else if (a == "--seed" && more) {
            o->seed = (u32)strtoul(argv[++k], nullptr, 10);
        } else if (a == "--frames" && more) {
            o->frames = (u32)strtoul(argv[++k], nullptr, 10);
        } else if (a == "--pause-at" && more) {
            o->pauseAt = (u32)strtoul(argv[++k], nullptr, 10);
        } else if (a == "--screen" && more) {
            if (sscanf(argv[++k], "%hdx%hd", &o->width, &o->height) != 2) return false;
        } else if (a == "--detail" && more) {
            o->detail = (i16)atoi(argv[++k]);
        } else {
            return false;
        }
    }
    return o->roleGiven && !o->data.empty() && o->frames > 0 && o->players >= 2;
}

} // namespace

int main(int argc, char **argv) {
    Options &o = R.o;
    if (!Parse(argc, argv, &o)) {
        fprintf(stderr, "usage: qen_netrace --host|--join|--enquire --session NAME --name NAME --data DIR "
                        "[--players N] [--seed S] [--frames N] [--pause-at F] [--screen WxH] [--detail N]\n");
        return 2;
    }
    R.random = o.seed * 2654435761u + 1;
    printf("pid %d\n", (int)getpid());
    fflush(stdout);
    setenv("QEN_HOST", "headless", 1);
    setenv("QEN_HEADLESS_TIME", "real", 0);
    HeadlessReset();
    if (chdir(o.data.c_str()) != 0) {
        fprintf(stderr, "qen_netrace: cannot enter %s\n", o.data.c_str());
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    HeadlessSetEcho(true);
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    OpenGame();
    ReadTrackList();
    KeepListedTrack(BasePath, &GameConfig);
    SetDefaultControls();
    // This machine drives from the keyboard preset; the bindings stay its own.
    memcpy(GameConfig.UserControls1, ControlSets[PRESET_KEYS], sizeof GameConfig.UserControls1);
    memcpy(GameConfig.UserControls2, ControlSets[PRESET_KEYS], sizeof GameConfig.UserControls2);
    strncpy(UserData.SessionName, o.session.c_str(), sizeof UserData.SessionName - 1);
    memset(GameConfig.HumanPlayerName1, 0, sizeof GameConfig.HumanPlayerName1);
    strncpy(GameConfig.HumanPlayerName1, o.name.c_str(), sizeof GameConfig.HumanPlayerName1 - 1);
    if (o.width > 0) {
        GameConfig.ScreenWidth = GameConfig.WindowWidth = o.width;
        GameConfig.ScreenHeight = GameConfig.WindowHeight = o.height;
    }
    if (o.detail >= 0) GameConfig.LevelOfDetail = o.detail;
    GameConfig.Flags &= ~(GCF_DEMO_RUN | GCF_NO_VALID_RESULTS);
    GameConfig.RaceType = 2;
    printf("settings %08x\n", GameConfigCrc(&GameConfig));
    // The front end's timer: the exchange's waits count its ticks.
    SetTimerFrequency(100);

    if (Lobby() != 0) {
        fprintf(stderr, "qen_netrace: the lobby did not start a game\n");
        CloseGame();
        return 1;
    }
    // The menu loop's start of a network game.
    GameConfig.Multiplayer = 0;
    SavePreNetConfig();
    GameConfig.Multiplayer = 2;
    GameConfig.NetPlayers = NetworkGame.players;
    const u32 exchangeStart = NowMs();
    const i16 exchanged = SetUpNetworkGame();
    MyCar = GetLocalPlayer();
    Printf("After SetUpNetworkGame NetworkGame.status=%d\n", NetworkGame.status);
    if (exchanged != 0) {
        LoadPreNetConfig();
        printf("settings %08x\n", GameConfigCrc(&GameConfig));
        printf("back in the lobby\n");
        CloseGame();
        return 0;
    }
    printf("exchange %u ms for %d machines\n", NowMs() - exchangeStart, NetworkGame.players);
    printf("local player %d\n", MyCar);
    printf("shared %08x\n", SharedCrc());
    ApplyControlSettings();
    LoadPlayerCarSetups();
    RaceLoopHook = PassDone;
    InGameMenuHook = MenuPass;
    RaceDrawFrames = 1;
    const i16 result = RunGame(&GameConfig, nullptr, nullptr);
    if (R.stepped) printf("race %u ms\n", NowMs() - R.firstFrameMs);
    printf("ended on frame %u hash %08x\n", NetRaceEndFrame(), NetRaceEndHash());
    PrintCars("end");
    printf("frames %d result %d\n", RaceFramesRun, result);
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak %ld kB\n", usage.ru_maxrss);
    fflush(stdout);
    FENetworkClose();
    CloseGame();
    return 0;
}
