// The race's rules and clocks: laps, the pit lane and penalties, the
// session clocks, the finishers and the results.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

constexpr u32 MAX_LAPS_KEPT = 100;
constexpr u32 MAX_SECTION_TIMES = 1000;
constexpr u32 NO_BEST_LAP = 0x7FFFFFFF;
constexpr i32 QUALIFYING_TICKS = 96000;
constexpr i32 END_DELAY_TICKS = 400;
constexpr i32 LAP_CLOCK_LIMIT = 29999;

// Penalty bits (CarControl.PenaltyBits).
enum : u8 {
    PEN_STOP_GO = 0x01,
    PEN_PIT_SPEEDING = 0x02,
    PEN_DANGEROUS = 0x10,
    PEN_SERVING = 0x20,
    PEN_SHORTCUT = 0x40,
    PEN_OPEN = PEN_STOP_GO | PEN_PIT_SPEEDING | PEN_DANGEROUS | PEN_SHORTCUT,
    PEN_RESULTS = PEN_OPEN | PEN_SERVING,
    PEN_KEPT_WHEN_SERVED = 0x04 | 0x08 | 0x20 | 0x80,
};

// The session's words, one record so that the race hash covers them whole.
struct RaceRulesVars {
    u32 QualifyingClock;
    u32 OverallBestLap;
    u32 BlinkCounter;
    i32 EndDelay;
    u16 FirstCarFinished;
    u16 SessionOver;
    u16 AllHumansDone;
    u16 BlinkFlag;
    u16 OverallBestCar;
    u16 RetiredCount;
    u16 OvertakeCount;
    u16 WinnerPlayer;  // 0xFFFF when none
    u16 FinisherCount;
    u16 Pad;
    u32 CarRaceClock[24];   // each car's ticks since the start
    i16 BestLapNumber[24];
};
static_assert(sizeof(RaceRulesVars) == 180);

struct FinisherEntry {
    u16 car, laps;
};
static_assert(sizeof(FinisherEntry) == 4);

extern RaceRulesVars RaceVars;
extern FinisherEntry Finishers[MAX_CARS];
// Per car at its finish: the race clock, the place it finished in.
extern u32 FinishClocks[MAX_CARS];
extern u32 LapTimes[MAX_CARS][MAX_LAPS_KEPT];
extern u32 SectionTimes[MAX_CARS][MAX_SECTION_TIMES];
extern u32 BestSectionTimes[MAX_CARS];

// The result records the shell hands the race.
struct EventResultRecord {
    u16 position[24];  // 0 = first
    u8 bestMinutes[24];
    u8 bestSeconds[24];
    u8 bestHundredths[24];
    u16 flags[24];     // 0x1 fewer than two laps, 0x2 penalised
};
static_assert(sizeof(EventResultRecord) == 168);
struct RaceResultsRecord;
extern RaceResultsRecord RaceResults;

bool CarHasStopStartPenalty(const CarControl *c);
void ImposePenalty(u16 car, u8 bits);
// Out of the race: the car finishes where it is, the session ends soon.
void RetireCar(u16 car);
bool CarInPitLaneArea(const CarControl *c);
void EndPitStop(u16 car);
void RepairCar(u16 car);
i16 GetRaceCarCount();
bool PitLaneBusy(u16 car);
// The garage place of a car: its section and lateral offset.
void GarageCarPosition(u16 car, i16 *section, i32 *lateral);
bool AnyHumanCarRacing();
void SessionEnd();
u16 LastHumanPosition();
// The cars' set-ups saved, or read back into the player cars.
void SaveUserCarSetups(bool save);

// A car's race state at opening, and a pit stop started.
void ResetCarRaceState(u16 car);
// The stops a car plans (drawing from the race's random numbers): in a race
// of 30 laps or more without fuel use and tyre wear one for each 30 laps, at
// most three, drawn; otherwise none.
i16 DrawPitStops();
void StartPitStop(u16 car, i32 wait);
// The race's variables, clocks, laps, order and results.
void SetRaceDefaults();
void InitRaceVars();
void InitRaceCarVars();
// 1 when the session is over.
i16 UpdateRaceTimers(EventResultRecord *results);
i16 GetRaceLapCount();
void UpdateCarLaps(u16 car);
void UpdatePitLaneState(u16 car);
void PitLanePenaltyStep(u16 car);
void CalcRaceDistances();
void CalcRacePositions();
u16 CarAtRacePosition(i16 position);
void CarFinishRace(u16 car, u16 first);
void GetRaceResults(EventResultRecord *results);
i16 FinishRaceQuickly();
void ImposeStopGoPenalty(u16 car);
