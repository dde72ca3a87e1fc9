// Shapes (RomObject): points, facets and mesh grids loaded once and drawn through
// any number of placed instances; the ROM coordinate, facet and texture pointer
// tables they live in, and the ROM file ids.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Texture;
struct TCoord;
struct RamObject;
struct LightListNode;
struct ViewPort;
struct Effect;
struct TrailPoint;

constexpr u16 NAMECHARS = 12; // 11 characters and the terminator
constexpr u16 MAXFACETPOINTS = 14;
constexpr u16 MAXROMFILEIDS = 192;
// A file name as long as a line can give it.
constexpr u16 ROMFILEID_NAMECHARS = 256;
constexpr u16 MAXROMFILEINCLUDES = 50;
constexpr u16 MAXROMOBJECTHANDLES = 200;

// One point of the ROM coordinate table; shape normals use the same record.
struct RomCoord : ShapePoint {
    u8 Brightness; // 255 when the point line gives none
    u8 Spare;
};
static_assert(sizeof(RomCoord) == 8);

// Facet flags.
enum : u16 {
    FF_LEVEL_MASK = 0x0003, // subdivision level 0..3
    FF_DRAWN = 0x0004,
    FF_CHILD = 0x0008, // made by subdivision; follows its parent
    FF_SUBDIVIDED = 0x0010,
    FF_NOT_FLAT = 0x0020,       // its first three points may not show which side is seen
    FF_LINE_BYTES = 0x0040,     // a line facet with its two bytes given: drawn unclipped
    FF_NULL = 0x0080,           // a place holder: no facet at all to the writers
    FF_PAIRS = 0x0100,          // several texture pairs in the texture pointer array
    FF_FRAME_BY_ANGLE = 0x0800, // with FF_PAIRS: the pair follows the angle it is seen from
    FF_GROUND = 0x1000,         // level enough to stand on: the ground probes test it
    FF_TCOORDS = 0x2000,
};

struct Facet {
    u16 Points[MAXFACETPOINTS];
    u8 PointCount;
    u8 Tag; // the renderer's byte, cleared when read; passed on to the polygon
    // With FF_PAIRS the two fields point at the facet's first pair in the texture
    // pointer array instead: front of pair n at FrontPairs[2n], back at BackPairs[2n].
    union {
        ::Texture *Front;
        ::Texture **FrontPairs;
    };
    union {
        ::Texture *Back;
        ::Texture **BackPairs;
    };
    u16 Word; // second number of the facet line; the renderer's depth offset
    u16 Flags;
    // A line facet's two bytes ("colours" in the file): its widths at each end.
    u8 LineWidths[2];
    u8 PairCount;
    TCoord *TCoords; // point count + 1, the last a copy of the first; FF_TCOORDS only
};

// Shape kinds.
enum : u8 { SHAPE_POLYGON = 0, SHAPE_MESH = 1, SHAPE_EFFECT = 2, SHAPE_TRAIL = 3 };

// Shape flags.
enum : u16 {
    SHF_LIT = 0x0001,
    SHF_SUBDIVIDED = 0x0002,
    SHF_BOUNDS = 0x0008,
    SHF_LEVELS_CHOSEN = 0x0010, // the near plane chose which subdivided facets are drawn
    SHF_FREE = 0x0020,
    SHF_FACET_BRIGHTS = 0x0040,
    SHF_OWNS_HEIGHTS = 0x0080,
    SHF_CHECK_FLAT = 0x0100,
    SHF_OWNS_INFO = 0x0200,
    SHF_SHINY = 0x1000,
    SHF_POINT_TCOORDS = 0x8000,
};

// The routine that draws a shape: the polygon or mesh drawer, or one of the
// code-made kinds (effects, trails).
typedef i16 (*ShapeDrawRoutine)(RamObject *object, LightListNode *lights, ViewPort *viewport);

constexpr u16 NO_LANDSCAPE = 0xFFFF;

// Kinds of a shape's bounds.
enum : u8 { BOUNDS_POINTS = 0, BOUNDS_MESH = 1, BOUNDS_SPHERE = 2 };

struct RomObject {
    char Name[NAMECHARS]; // compared byte for byte
    u16 PointCount;
    RomCoord *Coords; // the shape's first point in the ROM coordinate table
    u16 FacetCount;
    Facet *Facets;     // the shape's first facet in the facet table
    RomCoord *Normals; // one per point after the shape's own points; lit shapes only
    i16 DepthOffset;
    u16 Flags;
    u8 Kind;
    FloatVector BoundsMin;
    FloatVector BoundsMax;
    u8 BoundsType; // BOUNDS_POINTS, BOUNDS_MESH (only the y range) or BOUNDS_SPHERE
    ShapeDrawRoutine Draw;
    u16 MeshAcross; // mesh points across and down
    u16 MeshDown;
    u16 RowStride; // of the height grid: MeshAcross, or the landscape's width
    u16 GridHeight;
    u16 *Heights;
    union {
        u16 *Info;            // mesh: one information word per point
        TCoord *PointTCoords; // polygon shape with SHF_POINT_TCOORDS
    };
    u16 CellSizeX;
    u16 CellSizeZ;
    u16 Landscape; // NO_LANDSCAPE unless the mesh is a patch of one
    i8 ScaleExponent;
    u8 RomFileId;
    // Shapes made in code draw data of their own: an effect's shape
    // (SHAPE_EFFECT) its effect record; a trail's (SHAPE_TRAIL) its ring of
    // points, with the instance that shows the trail and the list holding it.
    union {
        ::Effect *EffectData;
        TrailPoint *TrailRing;
    };
    RamObject *TrailObject;
    u16 TrailList;
    u16 RingSize;  // segments + 1
    u16 RingStart; // the oldest point once the ring is full
    u16 RingUsed;  // points in the ring, up to RingSize
};

// One entry per shape file read: its name and the ids of the files it included.
struct RomFileIdEntry {
    char Name[ROMFILEID_NAMECHARS];   // empty: entry free
    u16 Includes[MAXROMFILEINCLUDES]; // ended by 0xFFFF when fewer than 50
};

// Tables made by Open3d.
extern RomCoord *RomCoords; // MaxRomCoords entries
extern RomCoord *RomCoordNext;
extern Facet *Facets; // MaxFacets entries
extern Facet *FacetNext;
extern RomObject *RomObjects; // MaxObjects records
// The texture pointer array: MaxTTextures entries, filled from the bottom by
// facets with several texture pairs.
extern Texture **TexturePointers;
extern Texture **TexturePointerNext;
extern RomFileIdEntry RomFileIds[MAXROMFILEIDS];
extern RomObject *RomObjectHandles[MAXROMOBJECTHANDLES];

// The first free shape, taken with its name, points, facets, normals, heights,
// depth offset and scale exponent cleared; null when the table is full.
RomObject *AllocRomObject();
i32 CountFreeRomObjects();
// Shapes in use in table order; null starts at the first (or last), null at the end.
RomObject *NextRomObject(RomObject *shape);
RomObject *PrevRomObject(RomObject *shape);
i16 FreeRomObject(RomObject *shape);
// A shape made in code given back: freed, its counts and the data it drew
// cleared.
void ReleaseMadeShape(RomObject *shape);

// The left shift of mesh heights wherever meshes are bounded and drawn; 2
// unless SetMeshHeightShift changes it.
extern u16 MeshHeightShift;

// Reads a shape file and every file it includes; 0, or -1.
i16 ReadRom(const char *name);
// The first shape in use of that name (case counts), in table order; null when none.
RomObject *FindRomObject(const char *name);
// Every shape freed, the coordinate, facet and texture pointer cursors back at
// their bases, the ROM file ids emptied.
i16 FreeAllRomObjects();
// Marks facets of 4 or more points whose corner normals disagree (a 16.16 dot
// product below threshold) with FF_NOT_FLAT; the shape gets SHF_CHECK_FLAT when
// one was marked. Returns the number marked.
i32 MarkNonPlanarFacets(RomObject *shape, i32 threshold);
// The test it makes of one facet, whose point indices the caller vouches for:
// 1 when two of its corner normals disagree so, else 0 (also below 4 points).
i16 FacetIsNonPlanar(const Facet *facet, const RomCoord *points, i32 threshold);

// A point of a shape that coincides with a point of a reference shape.
struct SharedPoint {
    RomObject *Shape; // null ends a list
    u16 Point;        // index within Shape
    i16 Tag;          // index of the reference shape's point it lies on
};
// The points of the current object list's polygon shapes that coincide with
// each point of the reference shape, carried to the world through their
// instances (the reference through its first instance): at most capacity - 1
// entries, then the terminator, which is always written when capacity is not
// 0. Without an instance of the reference, its own points tagged with their
// indices. The number of entries.
i32 FindSharedPoints(const RomObject *reference, SharedPoint *list, i32 capacity);
// The listed points of that tag moved by (dx, dy, dz), or set to (x, y, z),
// each wrapping at 16 bits: the number changed.
i32 MoveTaggedPoints(const SharedPoint *list, i16 tag, u16 dx, u16 dy, u16 dz);
i32 SetTaggedPoints(const SharedPoint *list, i16 tag, u16 x, u16 y, u16 z);
// Clears handle slot handle (1), or with handle 0xFFFF every slot holding the
// named shape (the number cleared); -1 for a slot outside the table or a name
// that is not a shape.
i16 FreeRomObjectHandle(const char *name, u16 handle);
// -1 for a shift above 15, which would leave nothing of 16-bit heights.
i16 SetMeshHeightShift(u16 shift);
