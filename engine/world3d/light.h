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

// The light in use after the given one in table order (null: from the first);
// null at the end.
Light *NextLight(Light *light);
// The free chain of list nodes: a node, or null when none is left.
LightListNode *TakeLightListNode();
i16 ReturnLightListNode(LightListNode *node);

// Reads a lights file into the first empty light list: the list's handle
// 0..9, or -1.
i16 ReadLights(const char *file);

// The first light of that name in list 0..9; null when there is none.
Light *FindLightInList(const char *name, i16 list);
// Empties one list, or all ten for 0xFFFF: every light in it becomes free and
// its node goes back to the chain. The number of lights freed; -1 for a list
// outside 0..9.
i32 DestroyLights(u16 list);

// By name in the current light list: 0, or -1 when the light is not there
// (and for the conditions each gives).
i16 SwitchLight(const char *name, u16 mode); // 0 off, 1 on, 2 toggled
// Strengths are held to 0..MaxLightStrength; -1 for a light without a reach.
i16 AddLightStrength(const char *name, i32 delta);
i16 SetLightStrength(const char *name, i32 value);
i16 MoveLight(const char *name, i16 dx, i16 dy, i16 dz, u8 moveTarget);
i16 MoveLightTarget(const char *name, i16 dx, i16 dy, i16 dz, u8 movePosition);
// With keepDirection the other end keeps its offset from the end set.
i16 SetLightPosition(const char *name, i32 x, i32 y, i32 z, u8 keepDirection);
i16 SetLightTarget(const char *name, i32 x, i32 y, i32 z, u8 keepDirection);
// The light's position becomes an offset in the space of the instance of that
// name in the current object list; -1 also when the instance is missing.
i16 AttachLightToRamObject(const char *objectName, const char *lightName);
// The tie ends where the light now is in the world; -1 also when not tied.
i16 DetachLightPosition(const char *name);
i16 DetachLightTarget(const char *name);
i16 IsLightPositionAttached(const char *name); // 1 or 0
i16 IsLightTargetAttached(const char *name);

// The light's world position and target (through the instances it is tied
// to) and the direction between them, which is not stored.
void CalcLightVector(const Light *light, FloatVector *position, FloatVector *target,
                     ShapePoint *direction);
// The stored direction from the stored ends; spot lights only.
void CalcLightDirection(Light *light);

// Brightness 0..255 of a facet of a shape whose world points are given (one
// per shape point), or of one world point with its normal, under a light
// list (null: AmbientLight alone). Nothing is allocated; lights that are off
// cost a flag test.
u8 CalcFacetBrightness(const Facet *facet, const LightListNode *lights,
                       const FloatVector4 *worldPoints);
u8 CalcPointBrightness(const FloatVector *point, const ShapePoint *normal,
                       const LightListNode *lights);
