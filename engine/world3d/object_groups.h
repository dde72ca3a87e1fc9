// Groups of the current object list's instances whose names match a pattern,
// and the hit list of the ground probes that walk them.
#pragma once
#include "engine/core/qtypes.h"

struct RamObject;
struct Texture;

constexpr u16 MAXRAMOBJECTGROUPS = 8;
constexpr u16 MAXGROUNDHITS = 16;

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

// All eight slots free with no members.
i16 ResetRamObjectGroups();
// Every slot's member array released and the slot set free.
i16 FreeAllRamObjectGroups();
i16 FreeRamObjectGroup(i16 slot);
