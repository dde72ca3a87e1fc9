// Computer drivers' decisions: what each computer car does about the cars
// around it (follow, overtake, give way, dodge, head for the first corner),
// the searches for nearby cars, and the racing-line spline after an edit.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

enum : i16 {
    AI_CLEAR = 0,
    AI_OVERTAKE_LINE = 3,
    AI_MATCH_SPEED = 6,
    AI_FIRST_CORNER = 7,
    AI_FOLLOW = 8,
    AI_GIVE_WAY = 9,
    AI_OVERTAKE_PATH = 10,
    AI_PATH = 11,
};
constexpr i32 AI_NO_HOLD = 99999;
constexpr u32 AI_STATUS_BYTES = 82;

struct AICarState {
    i16 SFlags[4];  // shown by the debug readout; nothing writes them
    i16 action;
    i16 lateral;
    i32 cap;  // -1: none
    char status[AI_STATUS_BYTES];
    u8 pad[2];
};
static_assert(sizeof(AICarState) == 100);
extern AICarState AICarStates[MAX_CARS];

// The speed tables of the frame, by car number.
struct AISpeedTables {
    i32 now[MAX_CARS], plan[MAX_CARS], target[MAX_CARS];
};
extern AISpeedTables AISpeeds;
void FillAISpeedTables();

// Chase texts shown to the chasing player.
enum : u16 { CHASE_CLOSE_TEXT = 0, CHASE_LOST_TEXT = 1 };
void ShowChaseText(u16 car, u16 which);

u16 FindCarInRange(u16 car, i16 sections, bool cone, i32 *outDistance, bool humansOnly, i32 maxLateral,
                   bool anySpeed);
u16 FindCarAtSide(u16 car, i32 maxLateral);
u16 FindOvertaker(u16 car);
i32 CountCarsNear(u16 car);
i16 PathPast(u16 car, u16 other, u16 *noPath);
bool ConsiderOvertake(u16 car, u16 ahead, i32 distance);
i32 ClosingTime(i32 distance, i32 v, i32 w);

i16 AIDecideManoeuvre(AICarState *state, u16 car);
i16 DecideAndSteer(AICarState *state, u16 car);
void ApplyAIAction(u16 car, AICarState *state);

void StartOvertake(u16 car, u16 target);
void PassedOvertakeTarget(u16 car);
void AbortOvertake(u16 car);
i32 HoldLateral(u16 car);
void ReleaseLateral(u16 car);
void SetLateralTarget(u16 car, AICarState *state, i32 x);
void CapSpeed(u16 car, AICarState *state, i32 s);

i16 SectionAheadOf(i16 a, i16 b);
void SortSectionsByTrack(i16 *sections, i32 count);
i16 AlignRacingSplinePoint(i16 section, i16 index);
void AlignAllRacingSplinePoints();
void ChangeRacingSpine(const i16 *sections, i32 count);



