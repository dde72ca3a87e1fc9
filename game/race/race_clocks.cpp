// The session's clocks and words: the defaults before an event, the
// variables and car words at loading, the per-frame timers that end the
// session, each car's finish, and the running race order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "engine/core/error.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/sound_effects.h"
#include "game/race/ai_drive.h"
#include "game/race/ai_speed.h"
#include "game/race/model.h"
#include "game/race/car_attitude.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_keys.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/track/car_track.h"
#include "game/track/race_bonus.h"
#include "game/track/race_world.h"
#include "game/track/start_lights.h"
#include "game/track/weather.h"
#include "game/track/track_records.h"

RaceRulesVars RaceVars;
FinisherEntry Finishers[MAX_CARS];
u32 FinishClocks[MAX_CARS];

namespace {

bool Human(const CarControl *c) { return c->CarType == CAR_USER; }
bool Racing(const CarControl *c) { return !(c->Flags & CF_FINISHED); }

void RegisterStateBlocks() {
    // The end delay runs down and the finisher count grows only in the live
    // race: a replay recomputes the rest of the words and leaves those two.
    // A replay file's words are clocks, counts and flags, compared or added
    // to in unsigned words, and a best car looked up only below the car count.
    const u8 *vars = (const u8 *)&RaceVars;
    constexpr u32 endDelay = offsetof(RaceRulesVars, EndDelay);
    constexpr u32 afterDelay = endDelay + sizeof RaceVars.EndDelay;
    constexpr u32 finishers = offsetof(RaceRulesVars, FinisherCount);
    constexpr u32 afterFinishers = finishers + sizeof RaceVars.FinisherCount;
    AddRaceStateBlock("RaceVars", vars, endDelay, 0, AnyRaceBlockImage);
    AddRaceStateBlock("EndDelay", vars + endDelay, afterDelay - endDelay, RaceBlockReplayExempt);
    AddRaceStateBlock("RaceVars2", vars + afterDelay, finishers - afterDelay, 0, AnyRaceBlockImage);
    AddRaceStateBlock("FinisherCount", vars + finishers, afterFinishers - finishers, RaceBlockReplayExempt);
    AddRaceStateBlock("RaceVars3", vars + afterFinishers, sizeof RaceVars - afterFinishers, 0, AnyRaceBlockImage);
    // The start: whether the lights have run and the signal of this frame.
    AddRaceStateBlock("RaceStarted", &RaceStarted, sizeof RaceStarted, 0, AnyRaceBlockImage);
    AddRaceStateBlock("StartGo", &StartGo, sizeof StartGo, 0, AnyRaceBlockImage);
    AddRaceStateBlock("RaceStartClock", &RaceStartClock, sizeof RaceStartClock, 0, AnyRaceBlockImage);
    AddRaceStateBlock("SectionTimes", SectionTimes, sizeof SectionTimes, 0, AnyRaceBlockImage);
    AddRaceStateBlock("BestSectionTimes", BestSectionTimes, sizeof BestSectionTimes, 0, AnyRaceBlockImage);
    AddRaceStateBlock("LapTimes", LapTimes, sizeof LapTimes, RaceBlockReplayExempt);
    AddRaceStateBlock("Finishers", Finishers, sizeof Finishers, RaceBlockReplayExempt);
    AddRaceStateBlock("FinishClocks", FinishClocks, sizeof FinishClocks, RaceBlockReplayExempt);
}

// The end of the session once its delay has run: results, then the menu or
// the replay of the race.
i16 EndOfSession(EventResultRecord *results) {
    PauseAllSfx();
    FinishRaceQuickly();
    if (!(GameConfig.Flags & GCF_NO_VALID_RESULTS)) GetRaceResults(results);
    FadeScreenOut(30);
    if (GridStartMode != 2) {
        InGameMenuActive = 1;
        return 1;
    }
    if (!GameConfig.NoReplayAfterRace) {
        ResumeAllSfx();
        StartPlayBack(1, UserCarRecord);
        // Without a user car nothing plays: the race ends as without a delay.
        if (!PlayBackActive) return 0;
        SetReplayCameras(0x800000);
        ReplayMode = 1;
        InGameMenuActive = 1;
        return 0;
    }
    return 1;
}

} // namespace

void SetRaceDefaults() {
    DemoMode = 0;
    GridStartMode = 0;
    NetworkRace = 0;
    LayoutFactor = 0;
    RacePlayers = 1;
    SplitScreen = 0;
    RacePaused = 0;
    WeatherEnabled = 1;
    HeavyRain = 0;
    ScreenshotRequest = 0;
    ScreenSequenceOn = 0;
    PlayBackPlaying = 0;
    HelpAvailable = 0;
}

void InitRaceVars() {
    InGameMenuActive = 0;
    RaceVars = RaceRulesVars{};
    RaceVars.WinnerPlayer = 0xFFFF;
    InitRandom(GameConfig.RandomSeed);
    InitStartSequence();
    RaceEndRequested = 0;
    WeatherEnabled = (u16)GameConfig.Weather;
    Printf("InitWeather ");
    InitWeather();
    RaceVars.QualifyingClock = QUALIFYING_TICKS;
    RaceVars.OverallBestLap = NO_BEST_LAP;
    RaceVars.OverallBestCar = 0xFFFF;
    HumanCarsOnly = GameConfig.RaceType == 0;
    DrawDistance = CurrentTrackInformation.ViewSections ? CurrentTrackInformation.ViewSections : 32;
    const i16 slot = DrawDistanceSlot(GameConfig.Players, GameConfig.Track);
    if (slot >= 0 && GameConfig.ViewSections[slot]) DrawDistance = GameConfig.ViewSections[slot];
    RaceStarted = (GameConfig.RaceType == 2 && !ReplayMode) ? (DemoMode ? 1 : 0) : 1;
    StartGo = 0;
    RaceClock = 0;
    memset(Finishers, 0, sizeof Finishers);
    memset(FinishClocks, 0, sizeof FinishClocks);
    memset(SectionTimes, 0, sizeof SectionTimes);
    memset(BestSectionTimes, 0, sizeof BestSectionTimes);
    RegisterStateBlocks();
}

void InitRaceCarVars() {
    InitDriverStates();
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        PlaceCarOnGrid((u16)car, (u16)car);
        FindCarTrackPosition((u16)car);
        CalcCarAttitude((u16)car, true);
        SetCarWheelFrames((u16)car);
    }
    SetAIMaxSpeeds();
    ResetBestLaps();
    // A human car's plan was drawn as it opened; a computer car draws its
    // own here, in car order, so every machine draws the same.
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        const i16 planned = Human(c) ? c->PitStopsPlanned : DrawPitStops();
        PitStrategy((u16)car, 0, (u16)(planned > 0 ? planned : 0));
    }
    memset(MessageSlots, 0, sizeof MessageSlots);
    memset(LapTimes, 0, sizeof LapTimes);
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        MarkSectionVisited(c, 1, 0);
        PendingPenaltyTimer[car] = 0;
        c->RollFlags = 0;
        c->RollAngle = c->SpinTimer = c->RollSpinRate = 0;
        c->SoundWords[0] = 0;
        c->SoundWords[1] = 0xFFFF;
        c->SoundWords[2] = 3000;
        if (!RaceStarted) c->HandBrakeFlag = 1;
    }
    // The chased car is chosen before the section table is filled: in a
    // practice session only human cars and the chased car are valid, and a
    // chased car left over from the previous session would be entered in the
    // table while its validity moves to another car, so the table would count
    // a car no step ever takes out. It is the first computer car whether or
    // not a practice session makes computer cars valid.
    ChaseTargetCar = -1;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarTable[car] && !Human(CarTable[car])) {
            ChaseTargetCar = car;
            break;
        }
    if (ChaseTargetCar < 0 && (GameConfig.Flags & GCF_PRACTICE))
        ErrorMessage("Cannot find AUTO car to be Trainer bike !\n", nullptr, ERR_MINOR, EC_TABLES);
    FillSectionOccupancy();
}

void ResetCarRaceState(u16 car) {
    CarControl *c = CarTable[car];
    c->StoppedCount = 0;
    c->RollFlags = 0;
    c->RollAngle = c->SpinTimer = c->RollSpinRate = 0;
    c->CarCollFlag = c->TrackCollFlag = 0;
    c->CarIndex = car;
    c->EngineSoundPitch = 128;
    c->EngineSoundVolume = 725;
    c->Odometer = GameConfig.Metreometers[CarModelType((i16)car) % 24];
    c->Lap = 0;
    c->LastSection = c->TrackSection;
    c->LapClocks = c->LastLapClocks = 0;
    c->BestLapClocks = (i32)NO_BEST_LAP;
    c->TimeHoldCount = 0;
    for (auto &part : c->PartDamage) part[0] = part[1] = 0;
    c->throttle = c->brake = c->steer = c->digital_brake = 0;
    c->speed = 0;
    c->VX = c->VZ = 0;
    c->OtherCarIndex = 0xFF;
    c->DistanceWord = 99999;
    c->PitStopsPlanned = DrawPitStops();
}

i16 DrawPitStops() {
    if (GridStartMode != 2 || GameConfig.RFlagFuelConsumption || GameConfig.TyreWear || NumRaceLaps < 30) return 0;
    const i32 most = NumRaceLaps / 30 < 3 ? NumRaceLaps / 30 : 3;
    return (i16)(Random(most) + 1);
}

bool AnyHumanCarRacing() {
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && Human(CarTable[car]) && Racing(CarTable[car])) return true;
    RaceVars.AllHumansDone = 1;
    return false;
}

void SessionEnd() {
    RaceVars.SessionOver = 1;
    if (!GameConfig.NoReplayAfterRace) RaceVars.EndDelay = END_DELAY_TICKS;
}

u16 LastHumanPosition() {
    u16 last = 0;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        if (Human(c) && Racing(c) && !(c->Flags & CF_GROUND_PROBED) && c->RacePos > (i16)last)
            last = (u16)c->RacePos;
    }
    return last;
}

i16 UpdateRaceTimers(EventResultRecord *results) {
    RaceVars.BlinkCounter += FrameTicks;
    if (RaceVars.BlinkCounter >= 50) {
        RaceVars.BlinkCounter = 0;
        RaceVars.BlinkFlag ^= 1;
    }
    if (GridStartMode == 1 && RaceVars.QualifyingClock) {
        const i64 left = (i64)RaceVars.QualifyingClock - FrameTicks;
        RaceVars.QualifyingClock = left > 0 ? (u32)left : 0;
        if (left <= 0) {
            for (i16 car = 0; car < NumCars; ++car)
                if (CarIsValid(car) && Human(CarTable[car])) ShowSessionOverMessage((u16)car);
            if (!AnyHumanCarRacing()) SessionEnd();
        }
    }
    i16 result = 0;
    if (!PlayBackActive) {
        if (StartCountdown) {
            const i32 left = StartCountdown - (i32)FrameTicks;
            if (left <= 0) {
                StartCountdown = 0;
                for (i16 car = 0; car < NumCars; ++car)
                    if (CarIsValid(car) && Racing(CarTable[car])) CarFinishRace((u16)car, 1);
                for (i16 car = 0; car < NumCars; ++car)
                    if (CarIsValid(car)) ShowDemoEndingMessage((u16)car);
            } else {
                StartCountdown = (i16)left;
            }
        }
        if (RaceVars.SessionOver && RaceVars.AllHumansDone) {
            if (RaceVars.EndDelay > 0) {
                if (RaceVars.EndDelay <= (i32)FrameTicks) {
                    RaceVars.EndDelay = 0;
                    result = EndOfSession(results);
                } else {
                    RaceVars.EndDelay -= FrameTicks;
                }
            } else if (!FadeRunning()) {
                result = 1;
            }
        }
    }
    if (RaceStarted) {
        if (StartGo) ResetPlayBack();
        StartGo = 0;
    }
    UpdateStartLights();
    if (GameConfig.Flags & GCF_CHASE_MODE) ChaseCatchCheck();
    return result;
}

void CarFinishRace(u16 car, u16 first) {
    CarControl *c = CarTable[car];
    if (!Racing(c)) return;
    c->FinishTime = RaceVars.CarRaceClock[car];
    if (!ReplayMode) c->FinishOrder = (u16)c->RacePos;
    if (!c->InPitLane) c->Flags |= CF_CALL_IN;
    if (GridStartMode == 2) {
        if (first && !RaceVars.FirstCarFinished && RaceVars.FinisherCount == 0) RaceVars.FirstCarFinished = 1;
        ShowCarFinishedMessage(car);
    } else if (GridStartMode == 1) {
        ShowSessionOverMessage(car);
    }
    c->Flags |= CF_FINISHED;
    // A penalised car's laps do not count, in a replay as in the live race: a
    // replay runs the race it recorded, and the lap (with the race distance
    // and order it gives) is the live race's. Only the live race enters it in
    // the finisher list.
    if (c->PenaltyBits & PEN_RESULTS) c->Lap = 0;
    if (!ReplayMode && RaceVars.FinisherCount < MAX_CARS) Finishers[RaceVars.FinisherCount++] = {car, (u16)c->Lap};
    if (!AnyHumanCarRacing() && !RaceVars.SessionOver) {
        SessionEnd();
        for (i16 other = 0; other < NumCars; ++other)
            if (CarIsValid(other) && Human(CarTable[other])) ShowCarFinishedMessage((u16)other);
    }
    if (!ReplayMode) FinishClocks[car] = RaceClock;
}

void CalcRaceDistances() {
    const i32 sections = NumSections();
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        // Formed in 64 bits: a lap count or place from a replay must not wrap.
        const i64 d = ((i64)c->Lap + 1) * sections * 10000 + (i64)c->TrackSection * 10000 + c->SectionDist;
        c->RaceDistance = (i32)(d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : d);
    }
}

void CalcRacePositions() {
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        i16 position;
        if (GridStartMode == 2) {
            position = 1;
            for (i16 other = 0; other < NumCars; ++other) {
                if (other == car || !CarIsValid(other)) continue;
                const i32 d = CarTable[other]->RaceDistance;
                if (d > c->RaceDistance || (d == c->RaceDistance && other > car)) ++position;
            }
        } else if ((u32)c->BestLapClocks == NO_BEST_LAP || c->BestLapClocks == 0) {
            position = NumCars;
        } else {
            position = NumCars;
            for (i16 other = 0; other < NumCars; ++other)
                if (other != car && CarIsValid(other) &&
                    ((u32)CarTable[other]->BestLapClocks > (u32)c->BestLapClocks ||
                     (CarTable[other]->BestLapClocks == c->BestLapClocks && other > car)))
                    --position;
        }
        const i16 before = c->RacePos;
        c->Flags &= ~(CF_GAINED_PLACE | CF_LOST_PLACE);
        if (before) {
            if (position < before) {
                c->Flags |= CF_GAINED_PLACE;
                ++RaceVars.OvertakeCount;
            } else if (position > before) {
                c->Flags |= CF_LOST_PLACE;
            }
        }
        c->RacePos = position;
    }
}

u16 CarAtRacePosition(i16 position) {
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarTable[car]->RacePos == position) return (u16)car;
    return 0xFFFF;
}

i16 FinishRaceQuickly() { return 0; }

void SaveUserCarSetups(bool save) {
    const i16 slots[2] = {(i16)MyCar, (i16)MyCar2};
    if (save) {
        for (u16 p = 0; p < 2; ++p) {
            const i16 car = GameConfig.PlayerCars[slots[p]];
            if (CarIsValid(car)) GameConfig.ManualGearBox[p] = !CarTable[car]->AutoGearFlag;
        }
        SaveGameConfig(BasePath, &GameConfig);
        return;
    }
    LoadGameConfig(BasePath, &GameConfig);
    LoadPlayerCarSetups();
    for (u16 p = 0; p < 2; ++p) {
        const i16 car = GameConfig.PlayerCars[slots[p]];
        if (!CarIsValid(car) || CarTable[car]->CarType != CAR_USER) continue;
        CarLinkSet &l = CarLinks[car];
        if (!l.setup || !l.defaults || !l.model) continue;
        CopyCarSetup(&PlayerSetUps[slots[p]], l.defaults);
        CopyCarSetup(&PlayerSetUps[slots[p]], l.setup);
        CarTable[car]->AutoGearFlag = !GameConfig.ManualGearBox[p];
        l.setup->AutoGear = CarTable[car]->AutoGearFlag;
        // The model starts again from the set-up where the car stands.
        const i16 heading = l.model->yag;
        InitCarModel(l.model, l.setup);
        l.model->yag = heading;
    }
}
