// Animated track objects: flags that wave, vehicles that drive a route, cones
// and boards that fly or topple when a car hits them, and the small objects
// thrown from crashes. Described in ".ani" text files, advanced by the race
// clock.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

constexpr i16 MAX_ANIMS = 256;
constexpr u16 ANIM_NAME_BYTES = 12;
constexpr u16 ANIM_POINTS = 16, ANIM_STOPS = 64, ANIM_FRAMES = 16;

// Bits of AnimObject.flags.
enum : u32 {
    AF_ACTIVE = 0x1,
    AF_PLACE = 0x2,
    AF_COLLIDABLE = 0x4,
    AF_SHADOW = 0x8,
    AF_REPEATHIT = 0x10,
    AF_SPININAIR = 0x20,
    AF_LANDUPRIGHT = 0x40,
    AF_REPLACERAM = 0x80,
    AF_HASPOINTS = 0x100,
    AF_TOPPLEOVER = 0x200,
    AF_COLLFRAMES = 0x400,
    AF_FIXEDYPOS = 0x800,
    AF_FIXEDXZPOS = 0x1000,
    AF_AWAYNOHIT = 0x2000,
    AF_FACEXZ = 0x4000,
    AF_WOBBLEZAXIS = 0x8000,
    AF_CLOCKWISE = 0x10000,
    AF_TURNCOLLOFF = 0x20000,
    AF_TURNCOLLON = 0x40000,
    AF_LINKED = 0x80000,
    AF_TCOLLACTIVE = 0x100000,
    AF_LANDONSIDE = 0x200000,
    AF_LANDANGLES = 0x400000,
    AF_ANIMFACET = 0x800000,
    AF_REPLACEALL = 0x1000000,
    AF_EFFECTBIKE = 0x2000000,
    AF_DYNAMIC = 0x4000000,
    AF_NOTHING_REPLACED = 0x8000000,
    AF_DONTSAVEOUT = 0x10000000,
};

// Bits of AnimObject.state.
enum : u16 {
    AS_HIT = 0x1,
    AS_LANDED = 0x2,
    AS_STOPPED = 0x4,
    AS_FINISHED = 0x8,
    AS_TILT_SIDE = 0x10,
    AS_TOUCHING = 0x100,
    AS_TOUCHED_BEFORE = 0x1000,
    AS_TOPPLING = 0x2000,
};

struct AnimPoint {
    i32 x, y, z, w;
};

struct AnimObject {
    u32 flags;
    i16 priority;
    i16 pointCount;
    AnimPoint points[ANIM_POINTS];
    i16 stopCount;
    i16 stopPoint[ANIM_STOPS];
    i16 stopTime[ANIM_STOPS];
    i16 objectFrames;
    i16 collisionFrames;
    char frameNames[ANIM_FRAMES][ANIM_NAME_BYTES];
    i16 frameTime[ANIM_FRAMES];
    i16 yAngleNow;
    i16 mass, radius, height, topple, mph, swing, period;
    char replaceName[ANIM_NAME_BYTES];
    i16 shadowHandle;
    i16 landAngles[3];
    u8 collOnCount, collOffCount;
    i16 collOnIds[4][2];
    i16 collOffIds[4][2];
    i16 links[8];
    i16 offset[3];
    i16 index;
    u16 pointSection[ANIM_POINTS];
    i16 currentPoint;
    i16 frameNow;
    char routeObjectName[ANIM_NAME_BYTES];
    u16 routeHandle;
    i16 section;
    i16 yAngle;
    u16 Pad0;
    i32 routeTime;
    i32 frameCycle;
    i32 groundY;
    u16 state;
    u16 Pad1;
    i32 x, y, z;
    i16 direction;
    u16 Pad2;
    i32 speedXZ, speedY;
    i16 linkDelay;
    i16 roll, spin, rollRate;
    // The topple's own words: tilt, phase, amplitude and period.
    i16 tilt;
    u16 Pad3;
    i32 phase, amplitude, wobblePeriod;
};
static_assert(sizeof(AnimObject) % 4 == 0);

extern AnimObject AnimObjects[MAX_ANIMS];
extern i16 NumAnimObjects;

// Replaces the instance named by the record's replaceName: 0, or -1 reported.
i16 InitAnimsRamObject(AnimObject *record);
i16 LoadAnimations();
// Whether LoadAnimations' set-up is kept (until FreeAnimations).
bool AnimationsLoaded();
// The animations back as LoadAnimations set them up, for another race over
// the same track, their effects opened and their state registered again.
void RestartAnimations();
i16 ReadAnimationFile(const char *path, i16 count);
void UpdateAnimations();
void ResetAnimations();
void FreeAnimations();
i16 SpawnTempSmallObject(CarControl *car, const i32 point[4], i16 part, const char *shapeName, i16 section);
bool HitAnimationsByCollisionIds(u16 car, i16 id, i16 secondId);
u32 AnimFlagFromName(const char *word);
// Records hit by cars since the load (a count for the headless report).
extern u32 AnimHitCount;
void FormatAnimationInfo(i16 index, char *buffer, u32 bytes);
u16 CloneAnimation(const AnimObject *record);
