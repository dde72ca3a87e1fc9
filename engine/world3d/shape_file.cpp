// The shape file reader: a line state machine over each file of the include
// stack, filling the shape, coordinate, facet, texture pointer and tcoord
// tables. Every exit closes the stack, and a shape left half read is freed, so
// the tables hold only whole shapes whatever way a read ends.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/mesh_objects.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/shape_making.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

enum State : u16 {
    HEADER = 0,
    POINT_COUNT = 1,
    POINTS = 2,
    FACET_COUNT = 3,
    FACET = 4,
    FACET_TEXTURES = 5,
    FACET_POINTS = 6,
    MESH_CELL_SIZE = 7,
    MESH_SIZE = 8,
    MESH_ROWS = 9,
    MESH_LANDSCAPE = 10,
    FACET_TCOORDS = 11,
    POINT_TCOORDS = 12,
};

// A shape line asking for more than this is reported, and read all the same.
constexpr i64 LARGE_SHAPE = 2000;
// Threshold of the flatness check, in 16.16: about 0.6 degrees.
constexpr i32 FLAT_THRESHOLD = 65529;

// Bits of the file's numbers that only the reader and the tables may set.
constexpr u16 SHAPE_STATE_BITS = SHF_FREE | SHF_OWNS_HEIGHTS | SHF_OWNS_INFO;
constexpr u16 FACET_STATE_BITS = FF_PAIRS | FF_CHILD | FF_SUBDIVIDED;

// Full tables are reported under code 4, as the layer's other limits are.
constexpr i16 TABLE_FULL = 4;

enum Step : i16 { STEP_ON = 0, STEP_FAILED = -1 };

struct ShapeReader {
    IncludeFile File;
    u16 State;
    u8 FileId;
    RomObject *Shape; // the shape being read; null between shapes
    u32 Index;        // the point, tcoord, texture line or row being read
    u32 FacetsLeft;   // of the file's facets, this one included
    ::Facet *Facet;   // the facet being read, at the facet cursor
    u16 Pairs;        // texture pairs of the facet
    u16 Added;        // facets subdivision put after it
    u16 TCoordPoints; // points the shape's point coordinates were taken for
    Texture *TCoordTexture;
    // Mesh grid: rows the file gives, and the patch window of a landscape.
    u32 Rows;
    i32 PatchX, PatchZ, PatchAcross, PatchDown;
};
ShapeReader R;

template <typename... Targets> i32 Scan(const char *format, Targets... targets) {
    return ScanIncludeLine(&R.File, format, targets...);
}

const char *Line() {
    return R.File.Line;
}

// A level 0 report that Warnings let through: the read ends.
Step Fatal(const char *message, const char *extra) {
    ErrorMessage(message, extra, ERR_FATAL, TABLE_FULL);
    return STEP_FAILED;
}

// A row of numbers as a report shows it: a packed row's bytes are no text.
const char *RowText() {
    return R.File.Tagged ? "" : Line();
}

// Values a row of numbers holds: comma-separated fields, or the packed values.
u32 RowValues() {
    if (R.File.Tagged) {
        static u32 values[256];
        return (u32)UnpackNumbers((const u8 *)Line(), INCLUDE_LINE_BYTES, values, 255);
    }
    u32 n = 1;
    for (const char *c = Line(); *c; ++c) n += *c == ',';
    return n;
}

TCoord *TakeTCoords(u32 count) {
    if (count > 0x7FFF) {
        ErrorMessage("No more TCoords. Increase MaxTCoords.", "", ERR_FATAL, TABLE_FULL);
        return nullptr;
    }
    TCoord *t = AllocTCoords((i16)count);
    if (t) memset((void *)t, 0, count * sizeof(TCoord));
    return t;
}

// "%f,%f"; a line without two numbers gives 0, 0.
TCoord ScanTCoord() {
    float u = 0, v = 0;
    if (Scan("%f,%f", &u, &v) != 2) u = v = 0;
    return TCoord{u, v};
}

void Forget() {
    R.Shape = nullptr;
    R.Facet = nullptr;
    R.State = HEADER;
}

// A shape the read could not finish: its room in the tables stays used, but
// nothing refers to it.
void DropUnfinished() {
    if (R.Shape) FreeRomObject(R.Shape);
    Forget();
}

u16 TypeFlags(const Texture *t) {
    return t ? TextureTypeFlags(t->Type) : 0;
}

// ---- Polygon shapes -------------------------------------------------------

Step Header() {
    char name[INCLUDE_LINE_BYTES];
    int kind = 0;
    if (Scan("%255s %d", name, &kind) < 1) return STEP_ON;
    RomObject *shape = AllocRomObject();
    if (!shape) return Fatal("No more ROM objects. Increase MaxObjects.", "");
    *shape = RomObject{};
    R.Shape = shape;
    if (strlen(name) >= NAMECHARS) return Fatal("ROM object name too long. Reduce it.", Line());
    strcpy(shape->Name, name);
    shape->RomFileId = R.FileId;
    shape->Kind = (u8)kind;
    shape->Landscape = NO_LANDSCAPE;
    if (kind == SHAPE_POLYGON) {
        shape->Draw = DrawPolygonObject;
        R.State = POINT_COUNT;
    } else if (kind == SHAPE_MESH) {
        shape->Draw = DrawMeshObject;
        R.State = MESH_CELL_SIZE;
    } else {
        ErrorMessage("Object type not found.", Line(), ERR_FATAL, EC_SCANNING);
        return STEP_FAILED;
    }
    return STEP_ON;
}

Step PointCount() {
    RomObject *shape = R.Shape;
    int v[4] = {0, 0, 0, 0};
    i32 n = Scan("%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    if (n < 1 || v[0] < 0 || v[0] > 0xFFFF) {
        ErrorMessage("Error scanning #points :", R.File.Name, ERR_SERIOUS, EC_SCANNING);
        v[0] = 0;
    }
    const i64 count = v[0];
    const i64 used = RomCoordNext - RomCoords;
    if (count > LARGE_SHAPE)
        Error(ERR_SERIOUS, EC_SCANNING, "Too many coords in\n ROMObject = %s, Adding %d\n%p to %p",
              shape->Name, (int)count, (void *)RomCoords, (void *)RomCoordNext);
    if (used + count > MaxRomCoords) {
        Error(ERR_SERIOUS, EC_SCANNING, "ROM Coords Overflow\n ROMObject = %s, Adding %d\n%p to %p",
              shape->Name, (int)count, (void *)RomCoords, (void *)RomCoordNext);
        return Fatal("ROM Coords overflow. Increase MaxRomCoords.", "");
    }
    shape->PointCount = (u16)count;
    shape->DepthOffset = (i16)v[1];
    shape->Flags = (u16)((u16)v[2] & ~SHAPE_STATE_BITS);
    shape->ScaleExponent = (i8)v[3];
    shape->Coords = RomCoordNext;
    R.Index = 0;
    if (count == 0) {
        Error(ERR_SERIOUS, EC_SCANNING, "Object has no points : %s\n", shape->Name);
        R.State = FACET_COUNT;
    } else {
        R.State = POINTS;
    }
    return STEP_ON;
}

Step Point() {
    RomObject *shape = R.Shape;
    int x = 0, y = 0, z = 0, bright = 255;
    i32 n = Scan("%d,%d,%d,%d", &x, &y, &z, &bright);
    if (n < 3) ErrorMessage("Error scanning for a point :", Line(), ERR_SERIOUS, EC_SCANNING);
    RomCoord p{};
    p.X = (i16)x;
    p.Y = (i16)y;
    p.Z = (i16)z;
    p.Brightness = (u8)bright;
    *RomCoordNext++ = p;
    if (++R.Index < shape->PointCount) return STEP_ON;
    R.Index = 0;
    if (shape->Flags & SHF_POINT_TCOORDS) {
        shape->PointTCoords = TakeTCoords(shape->PointCount);
        if (!shape->PointTCoords) return STEP_FAILED;
        R.TCoordPoints = shape->PointCount;
        R.State = POINT_TCOORDS;
    } else {
        R.State = FACET_COUNT;
    }
    return STEP_ON;
}

Step PointTCoord() {
    R.Shape->PointTCoords[R.Index] = ScanTCoord();
    if (++R.Index == R.Shape->PointCount) R.State = FACET_COUNT;
    return STEP_ON;
}

Step FacetCount() {
    RomObject *shape = R.Shape;
    int count = 0;
    if (Scan("%d", &count) != 1 || count < 0 || count > 0xFFFF) {
        ErrorMessage("Error scanning #facets :", Line(), ERR_SERIOUS, EC_SCANNING);
        count = 0;
    }
    if (count > LARGE_SHAPE)
        Error(ERR_SERIOUS, EC_SCANNING, "Too many facets in\n ROMObject = %s, Adding %d\n%p to %p",
              shape->Name, count, (void *)Facets, (void *)FacetNext);
    if ((FacetNext - Facets) + (i64)count > MaxFacets)
        return Fatal("ROM Facet overflow. Increase MaxFacets.", "");
    shape->Facets = FacetNext;
    shape->FacetCount = (u16)count;
    if (count == 0) {
        Error(ERR_SERIOUS, EC_SCANNING, "Object has no facets : %s\n", shape->Name);
        Forget();
        return STEP_ON;
    }
    R.FacetsLeft = (u32)count;
    R.State = FACET;
    return STEP_ON;
}

Step FacetLine() {
    int v[4] = {0, 0, 0, 1};
    i32 n = Scan("%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    if (n < 1) {
        ErrorMessage("Error scanning #points in a facet :", Line(), ERR_SERIOUS, EC_SCANNING);
        v[0] = 0;
    } else if (v[0] < 0 || v[0] > MAXFACETPOINTS) {
        ErrorMessage("Error scanning #points in a facet :", Line(), ERR_SERIOUS, EC_SCANNING);
        v[0] = v[0] < 0 ? 0 : MAXFACETPOINTS;
    }
    u16 flags = n >= 3 ? (u16)v[2] : 0;
    u16 pairs = n >= 4 ? (u8)v[3] : 1;
    if (pairs == 0) pairs = 1;
    flags = (u16)((flags & ~FACET_STATE_BITS) | FF_DRAWN);

    Facet *f = FacetNext;
    *f = Facet{};
    f->PointCount = (u8)v[0];
    f->Word = n >= 2 ? (u16)v[1] : 0;
    f->PairCount = (u8)pairs;
    if (pairs > 1) {
        if ((TexturePointerNext - TexturePointers) + 2 * (i64)pairs > MaxTTextures)
            return Fatal("Texture pointer array overflow. Increase MaxTTextures", "");
        flags |= FF_PAIRS;
        for (u16 k = 0; k < 2 * pairs; ++k) TexturePointerNext[k] = nullptr;
        f->FrontPairs = TexturePointerNext;
        f->BackPairs = TexturePointerNext + 1;
        TexturePointerNext += 2 * pairs;
    }
    f->Flags = flags;
    R.Facet = f;
    R.Pairs = pairs;
    R.Added = 0;
    R.Index = 0;
    R.State = FACET_TEXTURES;
    return STEP_ON;
}

Step FacetTexture() {
    RomObject *shape = R.Shape;
    Facet *f = R.Facet;
    const bool frontLine = (R.Index & 1) == 0;
    int a = 0, b = 0;
    if (f->PointCount == 2 && frontLine && Scan("%d,%d", &a, &b) == 2) {
        f->LineWidths[0] = (u8)a;
        f->LineWidths[1] = (u8)b;
        f->Flags |= FF_LINE_BYTES;
        return STEP_ON;
    }
    char name[INCLUDE_LINE_BYTES];
    Texture *t = nullptr;
    if (Scan("%255s", name) == 1 && strcmp(name, "NULL") == 0) {
        t = nullptr;
    } else {
        t = FindTexture(name);
        if (!t) ErrorMessage("No such texture.", Line(), ERR_MINOR, EC_SCANNING);
    }
    const u16 type = TypeFlags(t);
    if (type & TTF_LIT) shape->Flags |= SHF_LIT;
    if (type & TTF_FACET_BRIGHTS) shape->Flags |= SHF_FACET_BRIGHTS;
    if (type & TTF_SHINY) shape->Flags |= SHF_SHINY;
    if (f->Flags & FF_PAIRS)
        f->FrontPairs[R.Index] = t;
    else if (frontLine)
        f->Front = t;
    else
        f->Back = t;
    if (++R.Index == 2u * R.Pairs) {
        R.Index = 0;
        R.State = FACET_POINTS;
    }
    return STEP_ON;
}

Step FinishPolygon() {
    RomObject *shape = R.Shape;
    // Subdivision adds points after the coordinates were read: the shape takes
    // a block with an entry for each, the added ones at 0, 0.
    if ((shape->Flags & SHF_POINT_TCOORDS) && shape->PointTCoords &&
        shape->PointCount > R.TCoordPoints) {
        shape->PointTCoords =
            CopyPointTCoords(shape->PointTCoords, R.TCoordPoints, shape->PointCount);
        if (!shape->PointTCoords) return STEP_FAILED;
    }
    if (CalcRomObjectBounds(shape))
        shape->Flags |= SHF_BOUNDS;
    else
        shape->Flags &= ~SHF_BOUNDS;
    shape->Normals = nullptr;
    if ((shape->Flags & SHF_LIT) && CalcNormals(shape) != 0) return STEP_FAILED;
    if (shape->Flags & SHF_CHECK_FLAT) {
        shape->Flags &= ~SHF_CHECK_FLAT;
        MarkNonPlanarFacets(shape, FLAT_THRESHOLD);
    }
    Forget();
    return STEP_ON;
}

Step FacetDone() {
    FacetNext = R.Facet + 1 + R.Added;
    if (--R.FacetsLeft) {
        R.Facet = nullptr;
        R.State = FACET;
        return STEP_ON;
    }
    return FinishPolygon();
}

Texture *FirstFront(const Facet *f) {
    return (f->Flags & FF_PAIRS) ? f->FrontPairs[0] : f->Front;
}
Texture *FirstBack(const Facet *f) {
    return (f->Flags & FF_PAIRS) ? f->BackPairs[0] : f->Back;
}

Step Subdivide() {
    RomObject *shape = R.Shape;
    Facet *f = R.Facet;
    const u16 level = f->Flags & FF_LEVEL_MASK;
    if (f->PointCount != 4) {
        ErrorMessage("Not enough points.", RowText(), ERR_SERIOUS, EC_SCANNING);
        f->Flags &= ~FF_LEVEL_MASK;
        return STEP_ON;
    }
    const u16 points = SubdivisionPoints(level), children = SubdivisionFacets(level);
    // The grid's points are indexed by 16 bits, and the facets the file has
    // still to give must keep their room after the children.
    if ((RomCoordNext - RomCoords) + (i64)points > MaxRomCoords ||
        (u32)shape->PointCount + points > 0xFFFF)
        return Fatal("ROM Coords overflow, whilst subdividing. Increase MaxRomCoords.", "");
    if ((FacetNext - Facets) + (i64)children + R.FacetsLeft > MaxFacets ||
        (u32)shape->FacetCount + children > 0xFFFF)
        return Fatal("ROM Facet overflow, whilst subdividing. Increase MaxFacets.", "");
    // A facet of several pairs hands its children the first pair: a child has
    // one pair.
    SubdivideFacet(f, shape->Coords, RomCoordNext, level, FirstFront(f), FirstBack(f));
    RomCoordNext += points;
    shape->PointCount = (u16)(shape->PointCount + points);
    shape->FacetCount = (u16)(shape->FacetCount + children);
    shape->Flags |= SHF_SUBDIVIDED;
    f->Flags = (u16)((f->Flags & ~FF_DRAWN) | FF_SUBDIVIDED);
    R.Added = children;
    return STEP_ON;
}

Step FacetPoints() {
    RomObject *shape = R.Shape;
    Facet *f = R.Facet;
    const u16 count = f->PointCount;
    u32 values[MAXFACETPOINTS] = {};
    const u32 given = RowValues();
    if (given < count) ErrorMessage("Not enough points.", RowText(), ERR_SERIOUS, EC_SCANNING);
    const u16 read = (u16)(given < count ? given : count);
    if (read) ReadIncludeLongWords(&R.File, (i16)read, values);
    for (u16 k = 0; k < MAXFACETPOINTS; ++k) f->Points[k] = 0;
    for (u16 k = 0; k < count; ++k) {
        if (values[k] >= shape->PointCount) {
            ErrorMessage("No such point.", RowText(), ERR_MINOR, EC_SCANNING);
            continue;
        }
        f->Points[k] = (u16)values[k];
    }
    // A shape without points has nothing a facet could be drawn through.
    if (shape->PointCount == 0) f->PointCount = 0;
    f->Tag = 0;
    if (f->Flags & FF_LEVEL_MASK) {
        Step s = Subdivide();
        if (s != STEP_ON) return s;
    }
    if (f->Flags & FF_TCOORDS) {
        f->TCoords = TakeTCoords((u32)f->PointCount + 1);
        if (!f->TCoords) return STEP_FAILED;
        Texture *t = FirstFront(f);
        R.TCoordTexture = t ? t : FirstBack(f);
        R.Index = 0;
        if (f->PointCount) {
            R.State = FACET_TCOORDS;
            return STEP_ON;
        }
    }
    return FacetDone();
}

Step FacetTCoord() {
    Facet *f = R.Facet;
    TCoord uv = ScanTCoord();
    if (R.TCoordTexture) f->TCoords[R.Index] = uv;
    if (++R.Index < f->PointCount) return STEP_ON;
    f->TCoords[f->PointCount] = f->TCoords[0];
    return FacetDone();
}

// ---- Meshes ---------------------------------------------------------------

Step MeshCellSize() {
    int x = 0, z = 0;
    if (Scan("%d,%d", &x, &z) != 2)
        ErrorMessage("Error scanning for a mesh size x,z in an object : ", Line(), ERR_SERIOUS,
                     EC_SCANNING);
    R.Shape->CellSizeX = (u16)x;
    R.Shape->CellSizeZ = (u16)z;
    R.State = MESH_SIZE;
    return STEP_ON;
}

// Points of a side from its cells, held to what the renderer can draw.
u16 MeshPoints(i64 points) {
    return (u16)(points < 1 ? 1 : points > MESH_MAX_POINTS ? MESH_MAX_POINTS : points);
}

void FinishMesh() {
    if (CalcRomObjectBounds(R.Shape))
        R.Shape->Flags |= SHF_BOUNDS;
    else
        R.Shape->Flags &= ~SHF_BOUNDS;
    Forget();
}

Step OwnGrid(i64 across, i64 down) {
    RomObject *shape = R.Shape;
    if (across < 1 || across > MESH_MAX_POINTS || down < 1 || down > MESH_MAX_POINTS)
        ErrorMessage("Mesh too big : ", Line(), ERR_SERIOUS, EC_SCANNING);
    shape->MeshAcross = shape->RowStride = MeshPoints(across);
    shape->MeshDown = shape->GridHeight = MeshPoints(down);
    shape->Landscape = NO_LANDSCAPE;
    const u32 entries = (u32)shape->MeshAcross * shape->MeshDown;
    u16 *heights = nullptr, *info = nullptr;
    if (TakeMeshHeights(entries, &heights) != 0) shape->Flags |= SHF_OWNS_HEIGHTS;
    shape->Heights = heights;
    if (!heights) return STEP_FAILED;
    if (TakeMeshInfo(entries, &info) != 0) shape->Flags |= SHF_OWNS_INFO;
    shape->Info = info;
    if (!info) return STEP_FAILED;
    for (u32 i = 0; i < entries; ++i) {
        heights[i] = 0;
        info[i] = (i & 1) ? 0xFF00 : 0xFF01;
    }
    // Every row the file gives is read; those past the grid are passed over.
    R.Rows = (u32)(down < 1 ? 1 : down > 0xFFFFFFFF ? 0xFFFFFFFF : down);
    R.Index = 0;
    R.State = MESH_ROWS;
    return STEP_ON;
}

Step MeshSize() {
    int v[4] = {0, 0, 0, 0};
    i32 n = Scan("%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    if (n == 2) return OwnGrid((i64)v[0] + 1, (i64)v[1] + 1);
    if (n == 4) {
        R.PatchAcross = v[0] < 0x7FFFFFFF ? v[0] + 1 : v[0];
        R.PatchDown = v[1] < 0x7FFFFFFF ? v[1] + 1 : v[1];
        R.PatchX = v[2];
        R.PatchZ = v[3];
        R.State = MESH_LANDSCAPE;
    }
    return STEP_ON;
}

Step MeshRow() {
    RomObject *shape = R.Shape;
    if (R.Index < shape->MeshDown) {
        u32 values[MESH_MAX_POINTS];
        ReadIncludeLongWords(&R.File, (i16)shape->MeshAcross, values);
        u16 *row = shape->Heights + R.Index * shape->RowStride;
        for (u16 x = 0; x < shape->MeshAcross; ++x) row[x] = (u16)values[x];
    }
    if (++R.Index == R.Rows) FinishMesh();
    return STEP_ON;
}

// A patch shares its landscape's grids; one without a landscape, or that its
// landscape does not hold whole, stays an empty mesh.
Step MeshLandscape() {
    RomObject *shape = R.Shape;
    char name[INCLUDE_LINE_BYTES];
    shape->Landscape = NO_LANDSCAPE;
    if (Scan("%255s", name) == 1) {
        i16 slot = FindLandscape(name);
        if (slot < 0) slot = LoadLandscape(name);
        if (slot >= 0 && slot < (i16)MAXLANDSCAPES && Landscapes[slot])
            CurrentLandscape = Landscapes[slot];
        if (R.PatchAcross < 1 || R.PatchAcross > MESH_MAX_POINTS || R.PatchDown < 1 ||
            R.PatchDown > MESH_MAX_POINTS)
            ErrorMessage("Mesh too big : ", Line(), ERR_SERIOUS, EC_SCANNING);
        else
            SetLandscapePatch(shape, slot, R.PatchX, R.PatchZ, R.PatchAcross, R.PatchDown, name);
    }
    FinishMesh();
    return STEP_ON;
}

// One routine per state, in the order of the states.
Step (*const STEPS[])() = {Header,        PointCount,  Point,        FacetCount, FacetLine,
                           FacetTexture,  FacetPoints, MeshCellSize, MeshSize,   MeshRow,
                           MeshLandscape, FacetTCoord, PointTCoord};
static_assert(sizeof STEPS / sizeof STEPS[0] == POINT_TCOORDS + 1);

bool RowExpected() {
    return R.State == FACET_POINTS || R.State == MESH_ROWS;
}

i16 ReadFiles() {
    i16 opened;
    while ((opened = OpenNextIncludeFile(&R.File)) > 0) {
        const u16 id = TakeRomFileId(R.File.Name);
        if (id == 0xFFFF) return -1;
        R.FileId = (u8)id;
        Forget();
        for (;;) {
            i16 kind = ReadIncludeLine(&R.File, RowExpected() ? INCLUDE_ROW : 0);
            if (kind == INCLUDE_LINE_END) break;
            if (kind == INCLUDE_LINE_PUSHED) {
                const u16 included = NewRomFileId(R.File.Include);
                if (included == 0xFFFF) return -1;
                AddIncludeId(id, included);
                continue;
            }
            if (STEPS[R.State]() != STEP_ON) return -1;
        }
        if (R.State != HEADER) {
            ErrorMessage("Incomplete structure in ROM objects file.", "", ERR_SERIOUS, EC_SCANNING);
            return -1;
        }
    }
    return opened < 0 ? -1 : 0;
}

} // namespace

i16 ReadRom(const char *name) {
    if (!(SystemFlags & SF_3D_OPEN)) {
        ErrorMessage("Need to call Open3d() before reading objects.", "", ERR_FATAL, EC_FILES);
        return -1;
    }
    Forget();
    if (OpenObjectFile(name, &R.File) != 0) return -1;
    i16 result = ReadFiles();
    DropUnfinished();
    CloseIncludeStack(&R.File);
    return result;
}
