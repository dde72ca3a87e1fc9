// Lights and light lists: the light table, the list nodes and the ten lists.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"
#include "engine/world3d/shape.h"

// Light flags.
enum : u16 {
    LF_REACH = 0x01, // falls off with distance
    LF_SPOT = 0x02,  // has a target and a cone
    LF_ON = 0x04,
    LF_POSITION_TIED = 0x08, // position is an offset in PositionObject's space
    LF_TARGET_TIED = 0x10,   // target is an offset in TargetObject's space
    LF_FREE = 0x20,
};

struct Light {
    char Name[NAMECHARS];
    FloatVector4 Position;
    FloatVector4 Target;
    i32 Strength; // reach in world units, 0..MaxLightStrength
    u16 Flags;
    ShapePoint Direction; // target minus position, halved until it fits 16 bits
    i32 ConeThreshold;    // 65536 - Cos(cone / 2)
    u16 Cone;             // full cone angle, 4096 per turn
    RamObject *PositionObject;
    RamObject *TargetObject;
};

struct LightListNode {
    ::Light *Light;
    LightListNode *Next;
};

constexpr u16 MAXLIGHTLISTS = 10;

// Tables made by Open3d.
extern Light *Lights;                 // MaxLights records
extern LightListNode *LightListNodes; // MaxLights nodes
extern LightListNode *LightListFree;  // head of the free chain
extern LightListNode *LightLists[MAXLIGHTLISTS];
extern u16 CurrentLightList;

// The first free light, taken with no name and no attached instances; null when
// the table is full.
Light *AllocLight();
i32 CountFreeLights();
// Every light free and nameless, every list node back on the free chain.
i16 ResetLights();
i16 ClearLight(Light *light);

// The light's world position and target (through the instances it is tied
// to) and the direction between them, which is not stored.
void CalcLightVector(const Light *light, FloatVector *position, FloatVector *target,
                     ShapePoint *direction);
