// Groups of the current object list's instances whose names match a pattern,
// and the hit list of the ground probes that walk them.
#pragma once
#include <cstdint>
#include "engine/core/qtypes.h"

struct RamObject;
struct Texture;

constexpr u16 MAXRAMOBJECTGROUPS = 8;
constexpr u16 MAXGROUNDHITS = 16;
constexpr u16 MAXGROUPARGUMENTS = 5; // the member and four words

// Group slot flags.
enum : u16 { GRPF_FREE = 0x1 };

struct RamObjectGroup {
    u16 Count;
    u16 Flags;
    RamObject **Members; // Count instance pointers
};

// The hits of the last ground probe, in parallel arrays.
struct GroundHitList {
    i32 Count;
    i32 Heights[MAXGROUNDHITS];    // plane height at the probe point
    i32 Brightness[MAXGROUNDHITS]; // average of the facet's point brightness
    Texture *Front[MAXGROUNDHITS];
    Texture *Back[MAXGROUNDHITS];
    u16 Facets[MAXGROUNDHITS]; // facet index within its shape
};

extern RamObjectGroup RamObjectGroups[MAXRAMOBJECTGROUPS];
extern GroundHitList GroundHits;

// All eight slots free with no members.
i16 ResetRamObjectGroups();
// Every slot's member array released and the slot set free.
i16 FreeAllRamObjectGroups();
i16 FreeRamObjectGroup(i16 slot);

// The instances in use of the current object list whose names match the
// wildcard pattern, in list order, as a group: the slot, or 65535 when every
// slot is taken or nothing matches. The members are a snapshot.
u16 MakeRamObjectGroup(const char *pattern);

// A routine called for each member of a group: it takes the member and then
// argCount - 1 words, and is passed here cast to the generic GroupMemberRoutine
// (which is called only as the form of its argument count). Pointers go in the
// words as intptr_t.
typedef void (*GroupMemberRoutine)();
typedef i16 (*GroupMemberRoutine1)(RamObject *);
typedef i16 (*GroupMemberRoutine2)(RamObject *, intptr_t);
typedef i16 (*GroupMemberRoutine3)(RamObject *, intptr_t, intptr_t);
typedef i16 (*GroupMemberRoutine4)(RamObject *, intptr_t, intptr_t, intptr_t);
typedef i16 (*GroupMemberRoutine5)(RamObject *, intptr_t, intptr_t, intptr_t, intptr_t);
// Calls the routine for each member in array order with argCount (1..5)
// arguments: the member, then args[0 .. argCount - 2]. With stopOnZero bit 0
// set the walk stops at the first member the routine answers 0 for and
// answers its group number; otherwise, or when none answers 0, 65535 (also
// for a bad or free slot, an empty group or a bad count).
u16 ForEachRamObjectInGroupSlot(i16 slot, GroupMemberRoutine routine, i16 argCount,
                                const intptr_t *args, i32 stopOnZero);

// Sets FF_GROUND on every facet of more than two points that is more level
// than steep once carried by the instance's own matrix: its normal's y larger
// than both its x and its z (FF_GROUND). 0. (A group routine of one argument.)
i16 MarkGroundFacets(RamObject *object);
// A ground probe (a group routine of five arguments): the words are a point
// (const float[3]) and the probe's group, group count and greatest group
// distance (each const i16 *). Clears the hit list; when the instance's group
// lies near enough the probe's, records each ground facet the point lies in
// from above (at most 16): the height of the facet's plane under the point,
// the facet's average point brightness, its textures and its index. 0 when a
// hit was recorded, else -1.
i16 FindGroundHitsByCrossings(RamObject *object, intptr_t point, intptr_t group,
                              intptr_t groupCount, intptr_t maxDistance);
// The probe the game walks its landscape group with, of the same words and
// rules: each triangle of a ground facet's fan (point 0 and each later pair)
// the point lies in is a hit, at its own plane's height relative to the
// instance (its y not added). A triangle standing upright gives none.
i16 FindGroundHits(RamObject *object, intptr_t point, intptr_t group, intptr_t groupCount,
                   intptr_t maxDistance);
i32 GetGroundHitCount();
// Of hit n of the last probe; -1 when n is not one of its hits.
i32 GetGroundHitHeight(i16 n);
i32 GetGroundHitBrightness(i16 n);
i16 GetGroundHitTextures(i16 n, Texture **front, Texture **back);
