// Shapes made or enlarged in code: a shape's points or facets moved to the top
// of their tables with room added after them, and copies of polygon shapes
// with room for more.
#pragma once
#include "engine/core/qtypes.h"

struct RomObject;
struct TCoord;

// A shape's point coordinates hold an entry for every point it has room for:
// a new block of count entries, the first have of them copied from from (none
// when from is null) and the rest 0, 0. The block, or null after the pool's
// report when it has no room.
TCoord *CopyPointTCoords(const TCoord *from, u16 have, u32 count);

// The shape's points copied to the coordinate cursor with extra zeroed entries
// after them; its coordinates are the new ones and the cursor moves past the
// room, and point coordinates, if it has them, get a block with the same room.
// Points plus extra, or 0xFFFF when they do not fit (a minor report).
u16 AddRomCoords(RomObject *shape, u16 extra);
// The same for facets: facets plus extra, or -1.
i32 AddRomFacets(RomObject *shape, u16 extra);

// The point room and facet room that mean "the source's own count".
constexpr i32 SOURCE_POINTS = -1;
constexpr u16 SOURCE_FACETS = 0xFFFF;

// A copy of a polygon shape. The source is the shape given, or else the first
// shape in use named source. Without a target the copy is a new shape with
// room for pointRoom points and facetRoom facets (never fewer than the
// source's), named name (the source's name when the shape was named by it or
// name is null), made unique among the shapes in use. With a target the copy
// goes into the named shape in use, which keeps its name and storage and must
// have room for everything of the source. A copy never shares the source's
// point coordinates: a new shape takes its own block for its point room, a
// target must have one. The copy, or null after a report.
RomObject *CopyRomObject(const char *name, RomObject *source, i32 pointRoom, u16 facetRoom,
                         const char *target);
// The source and the copy of the last copy made.
extern RomObject *LastCopiedRomSource;
extern RomObject *LastCopiedRomObject;
