// The chase mode and the bonus arrows: spinning arrows at random sections
// that give the user car driving through one a stream of dropped objects.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 BONUS_ARROWS = 4;
constexpr u32 BONUS_ACTIVE = 0x1;
constexpr u32 CF2_DROPPING_BONUS = 0x4000;  // CarControl.Flags2
constexpr u8 BONUS_COLLECTED = 0x10;
constexpr u8 BONUS_DROPPED = 0x20;

struct BonusArrow {
    u32 Flags;
    i32 Countdown;
    i32 x, y, z;
    u16 Zero;
    u16 Spin;
    u16 Index;
    u16 Handle;  // 0xFFFF when its object could not be made
    i16 Section;
    u16 Pad;
};
static_assert(sizeof(BonusArrow) == 32);
extern BonusArrow BonusArrows[BONUS_ARROWS];
// Arrows placed since the race was loaded.
extern u32 BonusArrowsPlaced;

void ChaseCatchCheck();
void ChaseCaught(u16 car);
void CreateBonusObjects();
void FreeBonusObjects();
void UpdateBonuses();
