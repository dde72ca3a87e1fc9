// Tyre marks: sixteen shared trails; a wheel that starts skidding takes one
// no car holds, keeps it for the race and lays textured ribbon under it.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

constexpr u16 SKID_TRAILS = 16;
constexpr i16 SKID_TRAIL_SEGMENTS = 32;
// Bits of CarControl.WheelState that make a wheel skid.
constexpr u32 WS_SPIN = 0x2000, WS_SLIDE = 0x4000, WS_LOCK = 0x8000;
constexpr u32 CF2_SKID_MARKED = 0x2;  // CarControl.Flags2, cleared each skid step

struct SkidState {
    u16 Flags;  // 0x01 skidding now, 0x02 was skidding, 0x04 kept
    u16 Section;
    i16 Height;  // the negated ground height, kept for the editor
    u16 Heading;
    i32 Current[4];
    i32 Last[4];
};
static_assert(sizeof(SkidState) == 40);

extern u16 SkidTexture;
extern u16 SkidTrails[SKID_TRAILS];
extern SkidState SkidStates[MAX_CARS][4];
// Points laid since the trails opened (a count for the headless report).
extern u32 SkidPointsLaid;

void InitSkidMarks();
i16 OpenSkidTrails(u8 keepTexture);
void CloseSkidTrails(u8 keepTexture);
void FreeSkidMarks();
void ResetSkids();
void UpdateSkidMarks();
bool CarIsAuto(i16 car);
void ToggleUserCarFlag(i16 car);
