// Loading, running and unloading a race event.
#include "game/presentation/faring_window.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/lap_time_text.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/sound_effects.h"
#include "game/presentation/track_files.h"
#include "game/race/ai_drive.h"
#include "game/race/car_collide.h"
#include "game/race/race_load.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "engine/core/timer.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_group.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "engine/world3d/light.h"
#include "engine/world3d/object_groups.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/race/car_model.h"
#include "game/race/controls.h"
#include "game/race/race_rules.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/race_globals.h"
#include "game/race/car_movement.h"
#include "game/race/race_hash.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/race/vehicle_files.h"
#include "game/shell/championship.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/credits.h"
#include "game/shell/net_race.h"
#include "game/shell/screen_modes.h"
#include "game/shell/structure_file.h"
#include "game/shell/text_numbers.h"
#include "engine/render3d/object_draw.h"
#include "engine/world3d/instance_draw.h"
#include "game/track/car_effects.h"
#include "game/track/tools/debug_text.h"
#include "game/track/ground.h"
#include "game/track/loading_bar.h"
#include "game/track/track_load.h"
#include "engine/world3d/effect.h"
#include "game/track/race_world.h"
#include "game/track/road_data.h"
#include "game/track/text_lines.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_graphics.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "platform/net_pipes.h"

// Runs a race event from loading to unloading in three stages, which LoadGame calls in turn.
// OpenRaceTrack sets the mode words and opens the window's port and the track; RaceOnTrack opens
// the cars, runs the race loop, keeps settings and results and closes the cars; CloseRaceTrack
// frees the rest. A reported failure skips the race loop but not the later stages, so what was
// opened is still closed. The state blocks registered for the cars are dropped with them, while
// the track's own stay until it is unloaded. A replay takes the same path after its header has
// been read into the settings.
u16 TrackBitmaps[TRACK_BITMAPS] = {NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE};
i16 DrawDistance;
// What the last RaceLoop answered, or 0 when a failure kept the loop from running.
i32 RaceFramesRun;

namespace {

// Code 92 is the backslash in ASCII.
constexpr u8 SEPARATOR = 92;

// startDirectory is filled first thing in OpenTrack, and BackToStart has nowhere to go before
// that. The captions are written there too and read through LoadingCaption.
struct LoadState {
    char startDirectory[SHELL_NAME_BYTES];
    char captions[2][128];
};
LoadState S;

void BackToStart() { ChangeDir(S.startDirectory); }

// snprintf answers the length it wanted, without the NUL, so a result equal to the buffer's size
// has already lost a character. A negative answer is a failed format.
bool Fits(int n) { return n >= 0 && (u32)n < SHELL_NAME_BYTES; }

// The file in the directory (which may end in its separator) into out of
// SHELL_NAME_BYTES; false, a missing file, when the name does not fit.
bool InDirectory(char *out, const char *directory, const char *file) {
    const size_t n = strlen(directory);
    // An empty directory gives the bare file name, and one that ends in either slash gets no
    // second one: "lights" and "kx.lts" are joined by a backslash. On false, out may hold a
    // cut-off name and must not be opened.
    if (n == 0 || directory[n - 1] == SEPARATOR || directory[n - 1] == '/')
        return Fits(snprintf(out, SHELL_NAME_BYTES, "%s%s", directory, file));
    return Fits(snprintf(out, SHELL_NAME_BYTES, "%s%c%s", directory, SEPARATOR, file));
}

void Captions() {
    // Line 1, the event's title; BestLapCaption writes line 2 after it.
    S.captions[1][0] = 0;
    // StartCountdown must be set before this: 30000 / 6000 puts 5 in the title, and a demo's 6000
    // puts 1.
    FormatGameText(S.captions[0], sizeof S.captions[0], TEXT_EVENT_TITLE, "sdd",
                   TrackRealName(GameConfig.Track), StartCountdown / 6000, (int)NumRaceLaps);
    // toupper takes only values an unsigned char can hold, so an accented letter in a signed char
    // would be out of its range without the cast.
    for (char *line : {S.captions[0], S.captions[1]})
        for (char *p = line; *p; ++p) *p = (char)toupper((unsigned char)*p);
}

// Line 2: the track's best lap, when it has one.
void BestLapCaption() {
    char *line = S.captions[1];
    line[0] = 0;
    const i16 track = GameConfig.Track;
    // A track number outside the table, or a record without bit 0 of Used, leaves the line empty.
    if (track < 0 || (u32)track >= BEST_LAP_TRACKS || !(TrackBestLaps[track].Used & 1)) return;
    const BestLapRecord &best = TrackBestLaps[track];
    // A name may fill its whole field.
    char name[sizeof best.Name + 1];
    memcpy(name, best.Name, sizeof best.Name);
    name[sizeof best.Name] = 0;
    char time[32] = "";
    FormatLapTime(best.LapClocks, time);
    snprintf(line, sizeof S.captions[1], "%s: %s %s", GameText(TEXT_BEST_LAP_LABEL), name, time);
    for (char *p = line; *p; ++p) *p = (char)toupper((unsigned char)*p);
}

// Closes every handle the track's loading opened; safe on a partial load.
void FreeTrackWorld() {
    FreeAnimations();
    ForgetStraights();
    CloseTrackSplines();
    FreeGroundIndex();
    if (MapSectGroup != NO_HANDLE) FreeRamObjectGroup((i16)MapSectGroup);
    MapSectGroup = NO_HANDLE;
    if (RacePort != NO_HANDLE) CloseSpritePort(RacePort);
    RacePort = NO_HANDLE;
    if (TrackLightList != NO_HANDLE) DestroyLights(TrackLightList);
    TrackLightList = NO_HANDLE;
    if (PlaceholderObjectList != NO_HANDLE) {
        // The objects go first, while the list that holds them is still open.
        DestroyAllRamObjects(PlaceholderObjectList);
        DestroyObjectList(PlaceholderObjectList);
    }
    PlaceholderObjectList = NO_HANDLE;
}

// Closes what the cars' opening made over the track, so that the next cars
// open on the track as a full load leaves it.
void FreeCarsWorld() {
    FreeFogShading();
    FreeSkidMarks();
    FreeSkydome();
    CloseFaringWindow();
    // True when any flag bit from 7 up is set, the same test under which RaceOnTrack made the
    // bonus objects: 0x80 gives 1, 0x7F gives 0.
    if (GameConfig.Flags >> 7) FreeBonusObjects();
    FreeCarBoxes();
    // The animations stay with the track; the effects were this race's.
    DestroyCarEffects();
    FreePlayBack();
    CloseCars();
    // The panel's fonts and the cameras' views are opened again with the
    // next cars.
    CloseAllHudFonts();
    for (CameraControl *camera : CameraControls) {
        // Only the view is closed here. The camera records stay for the next cars and go in
        // UnloadGame, which must therefore run after this.
        if (!camera || camera->ViewPort == NO_HANDLE) continue;
        CloseViewPort(camera->ViewPort);
        camera->ViewPort = NO_HANDLE;
    }
}

// The event's words that the cars' opening reads from the settings.
void EventWords(GameConfigRecord *config) {
    // A race needs a car and has room for 24.
    if (config->Vehicles > 24) config->Vehicles = 24;
    // The bounds are written back into the settings, so later readers see them too: 30 cars become
    // 24, and 0 becomes 1.
    if (config->Vehicles < 1) config->Vehicles = 1;
    // The demo's type is forced before it is copied, so RaceType and GridStartMode agree.
    if (DemoMode) config->RaceType = 2;
    GridStartMode = config->RaceType;
    NumCars = config->Vehicles;
    // MyCar and MyCar2 must be settled by now; OpenRaceTrack works out a network race's MyCar2
    // before it calls this.
    PlayerCar[0] = config->PlayerCars[MyCar];
    PlayerCar[1] = config->PlayerCars[MyCar2];
}

void PlayerCheck() {
    for (u16 player = 0; player < (SplitScreen ? 2 : 1); ++player) {
        // A reference into the settings, so the correction below changes the stored number itself.
        i16 &car = GameConfig.PlayerCars[player == 0 ? MyCar : MyCar2];
        if (car < GameConfig.Vehicles) continue;
        Error(ERR_MINOR, EC_TABLES, "Player %d is using invalid array index %d of %d\n", player + 1,
              car, GameConfig.Vehicles);
        // The last car stands in for a number past the end: car 10 of 8 becomes 7. PlayerCar is
        // mended as well, because EventWords has already copied the bad number into it.
        car = (i16)(GameConfig.Vehicles - 1);
        PlayerCar[player] = car;
    }
}

void StorePreferences() {
    for (u16 player = 0; player < (SplitScreen ? 2 : 1); ++player) {
        const i16 car = GameConfig.PlayerCars[player == 0 ? MyCar : MyCar2];
        // The gear, brake and steering choices are read from the car itself, so this has to run
        // before FreeCarsWorld closes the cars.
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        const CameraControl *camera = CameraControls[player];
        // Only a view with flag 0x8000, the kind NextDriverView steps through, is kept as the
        // preference; a race that ends on another view leaves the old one.
        if (camera && (ViewFlags(camera->View) & 0x8000)) GameConfig.CameraView[player] = (u8)camera->View;
        GameConfig.ManualGearBox[player] = !c->AutoGearFlag;
        GameConfig.AutoBrake[player] = c->AutoBrakeFlag;
        GameConfig.SteeringAssist[player] = c->SteeringAssistFlag;
        // Racing line, help and mirrors belong to the camera, so they are kept only while it
        // follows the player's own car.
        if (camera && camera->FollowedCar == (u16)car) {
            GameConfig.RaceLine[player] = (u8)camera->RacingLine;
            GameConfig.UseHelp[player] = (u8)camera->HelpLevel;
            GameConfig.UseMirrors[player] = (u8)(camera->Flags & CCF_MIRROR);
        }
    }
}

i16 PlayReplay(GameConfigRecord *config, const char *path, EventResultRecord *results) {
    // A header refused leaves the set-up as it was: nothing to load.
    if (ReadPlayBackHeader(path, config)) return -1;
    return LoadGame(config, 1, results, path) ? -1 : 0;
}

} // namespace

i16 DrawDistanceSlot(i16 players, i16 track) {
    if (players < 1 || players > 2 || track < 0 || track > 16) return -1;
    // Two words for each track, one per player count: 2 players on track 3 use 1 + 6 = 7. The
    // largest slot is 1 + 32 = 33, so the table needs 34 words.
    return (i16)(players - 1 + 2 * track);
}

// Other counts and tracks have no word: their index would run past the table.
void StoreDrawDistance(GameConfigRecord *config) {
    const i16 slot = DrawDistanceSlot(config->Players, config->Track);
    // A distance of 0 is taken as not set and leaves the stored word alone.
    if (DrawDistance && slot >= 0) config->ViewSections[slot] = DrawDistance;
}

const char *LoadingCaption(u16 line) { return line < 2 ? S.captions[line] : ""; }

bool ReplayPath(const char *name, char *out, u32 bytes) {
    // A name ends at its NUL or its field, whichever comes first: a shorter
    // string is read no further than its end.
    const int n = snprintf(out, bytes, "%s%c%.*s", BasePath, SEPARATOR, (int)(REPLAY_NAME_BYTES - 1), name);
    // False when the whole path did not fit; out then holds a shortened name that must not be
    // used.
    return n >= 0 && (u32)n < bytes;
}

i16 RunGame(GameConfigRecord *config, const ReplayList *replays, EventResultRecord *results) {
    SetRaceDefaults();
    if (replays) return RunReplayList(config, replays, results);
    // The answer is dropped and 0 returned even after a failure, which the caller can tell from
    // GCF_NO_VALID_RESULTS in the settings.
    LoadGame(config, 0, results, nullptr);
    return 0;
}

i16 RunReplayList(GameConfigRecord *config, const ReplayList *list, EventResultRecord *results) {
    // Replays run in order until one fails, and the rest are then left out. They share one config
    // and one results record, and an empty list answers 0.
    for (u16 k = 0; k < list->count; ++k) {
        char path[SHELL_NAME_BYTES];
        if (!ReplayPath(list->names[k], path, sizeof path)) return -1;
        if (PlayReplay(config, path, results)) return -1;
    }
    return 0;
}

i16 RunReplayFile(GameConfigRecord *config, const char *path, EventResultRecord *results) {
    // The defaults are set before the header is read, so that what the replay brings is not
    // overwritten by them.
    SetRaceDefaults();
    return PlayReplay(config, path, results);
}

i16 OpenTrack(GameConfigRecord *config, u16 full) {
    // This has to come first: each BackToStart below returns to the directory noted here.
    GetCurrentDir(S.startDirectory);
    // Missing track information does not stop the loading. It is remembered and turns the answer
    // into -1 at the end.
    const bool noInformation = LoadTrackInformation() < 0;
    LoadBestLaps();
    Captions();
    BestLapCaption();
    const u16 port = OpenSpritePort(0, 0, 640, 480, CurrentWindowNumber);
    OpenLoadingBar(8, "loading.fff", 7, LoadingBarCallback);
    if (config->Debug) Printf("\nDemo Mode = %d Replay Mode = %d\n", DemoMode, ReplayMode);
    Printf("UCS ");
    Printf("ILR ");
    StartLoadingDisplay();
    char picture[DATA_PATH_BYTES];
    LoadingPicPath(picture);
    Printf("SSC\"%s\" ", picture);
    ShowCaptionedPicture(picture, CurrentWindowNumber);
    FadeScreenIn(16);
    AllocCameraControls();
    StepLoadingBar();

    char name[SHELL_NAME_BYTES];
    // Without full, the bitmap handles and their group are left as they stand.
    if (full) {
        for (u16 &bitmap : TrackBitmaps) bitmap = NO_HANDLE;
        TrackBitmapGroup = NO_HANDLE;
        if (InDirectory(name, TrackDirectory(), config->ColourDepth == 0 ? "pal256.bzp" : "pal16bit.bzp") &&
            FileExists(name)) {
            Printf("Opening track bzp %s\n", name);
            const i16 group = OpenBitmapGroup(name, 3, 0);
            // The handle is kept unsigned, so a negative answer is turned into NO_HANDLE and not
            // stored as a large number that would look open.
            TrackBitmapGroup = group < 0 ? NO_HANDLE : (u16)group;
        }
    }
    // Data files are named under the data directory's path.
    LoadVehicleTextures();
    BackToStart();
    StepLoadingBar();
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    if (Fits(snprintf(name, SHELL_NAME_BYTES, "%s.tex", base))) {
        Printf("RT %s\n", name);
        ReadTextures(name, 3, 0);
    }
    StepLoadingBar();
    if (InDirectory(name, TrackDirectory(), "skydome.tex")) {
        Printf("Loading %s\n", name);
        ReadTextures(name, 1, 1);
    }
    StepLoadingBar();

    Printf("ReadRom(misc.obs) ");
    if (InDirectory(name, GetZInstallPath(), "z\\OW\\obs\\misc.obs")) ReadRom(name);
    StepLoadingBar();
    ReadVehicleRomObjects();
    StepLoadingBar();
    const i16 list = OpenObjectList();
    if (list >= 0) {
        PlaceholderObjectList = (u16)list;
        if (InDirectory(name, GetZInstallPath(), "z\\misc\\obs\\empty.txt")) ReadRamObjects(name, list);
    }
    BackToStart();
    StepLoadingBar();
    bool raceable = true;
    // The list is passed by address, since it is one the track's reading may change. The lap check
    // runs only on files that were read.
    if (ReadTrackFiles(TrackLightList, &PlaceholderObjectList) == -1) {
        Error(ERR_FATAL, EC_FILES, "Error in OpenTrack() %s\n", TrackDirectory());
    } else if (!SectionsMakeALap()) {
        // A short or damaged section file reads, but no car could finish a lap.
        char sections[TRACK_PATH_BYTES];
        Error(ERR_FATAL, EC_FILES, "Sections of %s.sct do not make a lap\n", TrackBasePath(sections));
        raceable = false;
    }
    BackToStart();

    // This name is relative, which is why the start directory is restored just before it.
    if (InDirectory(name, "lights", "kx.lts")) {
        const i16 lights = ReadLights(name);
        if (lights >= 0) {
            TrackLightList = (u16)lights;
            // The light goes 200000 up over the centre of the first section, and only when there
            // are sections to take a centre from.
            if (TrackSections)
                SetLightPosition("light1", TrackSections[0].CentrePoint.X, 200000,
                                 TrackSections[0].CentrePoint.Z, 1);
        }
    }
    // Made after the track's files are read, so that the objects named MapSect are there to be
    // gathered. The handle stays open until FreeTrackWorld.
    MapSectGroup = MakeRamObjectGroup("MapSect*");
    if (MapSectGroup != NO_HANDLE)
        ForEachRamObjectInGroupSlot((i16)MapSectGroup, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr, 0);
    IndexGroundPieces();
    FindStartLights();

    CloseLoadingBar();
    if (port != NO_HANDLE) CloseSpritePort(port);
    StopLoadingDisplay();
    FadeScreenOut(16);
    BackToStart();
    // Even after -1 the track's handles stay open, so CloseRaceTrack must still follow.
    return noInformation || !raceable ? -1 : 0;
}

// A track has five bitmaps, and only those five are closed.
void CloseTrackBitmaps() {
    for (u16 &bitmap : TrackBitmaps) {
        if (bitmap != NO_HANDLE) CloseBitmap(bitmap);
        bitmap = NO_HANDLE;
    }
}

void UnloadGame() {
    FreeCameraControls();
    SaveBestLaps();
    DestroyAllEffects(0);
    FreeTrackTextures();
    CloseTrackBitmaps();
    FreeAllRomObjects();
    DestroyAllRamObjects(0xFFFF);
    // The markers went with the instances: the next race makes them again.
    ForgetRacingLineMarkers();
    FreeTrackFiles();
    CloseAllHudFonts();
    // The list points at the state blocks and holds no copy, so it is emptied here before another
    // track can register or hash anything.
    ClearRaceStateBlocks();
}

i16 OpenRaceTrack(GameConfigRecord *config, u16 replayMode) {
    bool failed = false;
    // Set before OpenTrack, whose caption turns it into the figure in the event's title.
    StartCountdown = DemoMode ? 6000 : 30000;
    ReplayMode = replayMode;
    // Whatever the last screen left fading, a race opens with a fade-out of
    // the screen before it and every race fades alike.
    ResetFades();

    RacePlayers = (u16)config->Players;
    // Both modes start at 0 and a demo leaves them so. Two players on one machine go before the
    // multiplayer setting, so a race is split or networked, not both.
    SplitScreen = 0;
    NetworkRace = 0;
    if (!DemoMode) {
        if (config->Players == 2) {
            SplitScreen = 1;
        } else if (config->Multiplayer == 1 || config->Multiplayer == 2) {
            RacePlayers = 2;
            NetworkRace = 1;
            if (ResetNetSession()) IsHost = GetLocalPlayer() == 0;
        }
    }
    // A window 480 high gives 2, one 240 high gives 1.
    LayoutFactor = config->WindowHeight > 240 ? 2 : 1;
    RaceScreenWidth = config->ScreenWidth;
    RaceScreenHeight = config->ScreenHeight;
    RaceViewWidth = config->WindowWidth;
    RaceViewHeight = config->WindowHeight;
    if (NetworkRace) {
        // The exclusive or gives the other of a pair: MyCar 0 makes 1, and 1 makes 0. EventWords
        // below reads the result.
        MyCar2 = MyCar ^ 1;
    }
    EventWords(config);
    SetTimerFrequency(100);

    RaceWindow = CurrentWindowNumber;
    // The port takes its size from the view words, so they must be set above. It stays open
    // through the race and is closed in FreeTrackWorld.
    RacePort = OpenSpritePort(0, 0, (u16)RaceViewWidth, (u16)RaceViewHeight, RaceWindow);
    if (RacePort != NO_HANDLE) {
        SetCurrentSpritePort(RacePort);
        SpritePortOn();
        SetSpritePortNoClear();
    }
    FadeScreenOut(16);
    LoadTrackPalette();
    LoadFadeTable();
    // A failure is only noted and the loading goes on, so that the later stages find the track as
    // they expect it.
    if (CheckJoystickCalibrations()) failed = true;

    Printf("LoadGame( Track %d )\n", config->Track);
    if (OpenTrack(config, 1) == -1) failed = true;
    NumRaceLaps = GetRaceLapCount();
    OpenCentreLineSpline();
    OpenRacingLineSpline(1);
    OpenPitLineSpline();
    OpenSpeedDataSpline();
    CalcSectionCurvature();
    IndexStraights();
    // A missing views or road data file is reported as minor and does not count as a failure: the
    // race still runs.
    if (LoadGameViews() != 0) Error(ERR_MINOR, EC_FILES, "No Game Views file, see Tov for one now\n");
    Printf("ReadHelp\n");
    ReadHelp();
    if (LoadRoadData() != 0) Error(ERR_MINOR, EC_FILES, "No Datum File, creating one\n");
    return failed ? 1 : 0;
}

i16 RaceOnTrack(GameConfigRecord *config, EventResultRecord *results, const char *replayFile, bool skipRace) {
    // With skipRace the cars are still opened and closed again; only the loop and the results that
    // depend on it are left out.
    bool failed = skipRace;
    // The settings may have changed since the track opened.
    EventWords(config);
    NumRaceLaps = GetRaceLapCount();
    // The track's blocks stay; the ones registered from here go with the cars.
    const u32 trackBlocks = RaceStateBlockCount();
    ResetCarMovement();
    ResetAIDrivers();
    memset(PendingPenaltyTimer, 0, sizeof PendingPenaltyTimer);
    InitRaceVars();
    PlayerCheck();
    // Each machine of a network race came from its own front end, whose grid
    // was drawn there (from its own random numbers or a qualifying it kept):
    // the grid is built again here alike on every machine.
    if (NetworkRace) BuildGridTable(config->Vehicles);
    Printf("OpenCars\n");
    OpenCars(nullptr, 1);
    Printf("InitRaceCarVars\n");
    InitRaceCarVars();
    Printf("InitCamera() ");
    InitCamera(CameraControls[0], 1, (u16)config->PlayerCars[MyCar], 1, 0);
    if (SplitScreen) InitCamera(CameraControls[1], 2, (u16)config->PlayerCars[MyCar2], 1, 0);
    Printf("HelpSpeedMessage() ");
    HelpSpeedMessage();
    Printf("InitPBPanel() ");
    InitPBPanel(RacePort);
    CreateRacingLineMarkers();
    if (AllocCarBoxes()) failed = true;
    // A second race on an open track finds the animations still loaded and starts them over;
    // FreeCarsWorld does not free them.
    if (AnimationsLoaded())
        RestartAnimations();
    else
        LoadAnimations();
    OpenFaringWindow();
    if (config->Flags >> 7) CreateBonusObjects();
    CreateSkydome();
    InitSkidMarks();
    // The view rows the view-section choice adds to its window; a missing or
    // damaged file leaves them empty.
    LoadViewSections();
    InitScanner((u16)RaceViewWidth, (u16)RaceViewHeight);
    // Once every state block is registered: the refresh keeps them all.
    AllocPlayBack();
    if (ReplayMode && LoadPlayBackFile(replayFile)) failed = true;
    // The last human car wins: with cars 2 and 5 human the answer is 5. With no human car it stays
    // 0.
    UserCarRecord = 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarTable[car]->CarType == CAR_USER) UserCarRecord = car;
    LoadFogShading();
    LoadTrackPalette();
    LoadFadeTable();
    ObjectsDrawn = 0;
    PolygonsDrawn = 0;
    snprintf(DebugTextA, sizeof DebugTextA, "%s", "DebugString not used");
    ResetQuickViews();
    SetUpFog();
    // Opened even when the race is to be skipped; the matching CloseCredits stands outside the
    // same test, so the two stay paired.
    if (config->Flags & GCF_DEMO_RUN) OpenCredits();

    RaceFramesRun = 0;
    if (!failed) {
        Printf("RaceLoop()\n");
        SelectScreenMode(1);
        // Once for each buffer of a flipping window, so that the picture before the race shows in
        // neither.
        for (u16 k = 0; k < 2; ++k) {
            ClearWindow(RaceWindow);
            DumpWindow(RaceWindow);
            RelockPortSurface(RaceWindow);
        }
        RaceFramesRun = RaceLoop(results);
        SetDefaultScreenResolution();
        // Pipes 1 up to NetPlayers - 1 are reset and pipe 0 is left alone: four players reset 1, 2
        // and 3.
        if (NetworkRace && config->Multiplayer == 2)
            for (i16 p = 1; p < config->NetPlayers; ++p) ResetPipe((u32)p);
    }
    if (config->Flags & GCF_DEMO_RUN) CloseCredits();
    StoreDrawDistance(config);
    // Only a human car's odometer belongs to the player's model.
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car) || CarTable[car]->CarType != CAR_USER) continue;
        // The cast sends a negative type far above 24, so one comparison keeps both ends out of
        // the odometer table.
        const u16 model = (u16)config->ModelTypes[car];
        if (model < 24) config->Metreometers[model] = CarTable[car]->Odometer;
    }
    // Read from the open cars and cameras, so it must stay ahead of FreeCarsWorld.
    StorePreferences();
    PauseAllSfx();
    // Only a live race of a type other than 0 is finished for the cars still running. The results
    // are then collected unless the settings already mark them as not valid.
    if (!failed && !DemoMode && !ReplayMode && config->RaceType != 0) {
        Printf("FinishRaceQuickly() ");
        FinishRaceQuickly();
        if (!(config->Flags & GCF_NO_VALID_RESULTS)) {
            Printf("GetRaceResults() ");
            GetRaceResults(results);
        }
    }
    Printf("SaveRaceResultsFile() ");
    // Writes the global RaceResults, not the caller's record, and does so after a skipped race or
    // a replay too.
    SaveRaceResultsFile(BasePath, &RaceResults);
    // The cars go first and their state blocks are dropped straight after, so no entry is left
    // pointing at a closed car's state when the next set registers.
    FreeCarsWorld();
    KeepRaceStateBlocks(trackBlocks);
    return failed ? 1 : 0;
}

void CloseRaceTrack() {
    // The track's own groups and lists are closed one by one before UnloadGame destroys the
    // remaining objects wholesale.
    FreeTrackWorld();
    Printf("UnloadGame() ");
    UnloadGame();
    Printf("SetTimerFrequency() ");
    SetTimerFrequency(100);
}

i16 LoadGame(GameConfigRecord *config, u16 replayMode, EventResultRecord *results,
             const char *replayFile) {
    const bool trackFailed = OpenRaceTrack(config, replayMode) != 0;
    // A track failure is handed on as skipRace, and RaceOnTrack answers 1 for it, so this one
    // result covers both stages. CloseRaceTrack runs in either case.
    const bool failed = RaceOnTrack(config, results, replayFile, trackFailed) != 0;
    CloseRaceTrack();
    if (failed) {
        config->Flags |= GCF_NO_VALID_RESULTS;
        return 1;
    }
    return 0;
}
