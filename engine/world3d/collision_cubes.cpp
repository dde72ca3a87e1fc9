// Visible boxes: with makeCubes each box read becomes an instance of a copy of
// the shape "ccube" whose eight points are the box's corners about its
// centre; and the collision writer, which turns such instances back into a
// collision file.
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape_making.h"
#include "engine/world3d/text_writer.h"

namespace {

constexpr char MODEL_NAME[] = "ccube";
// Drawn in front of what shares their place.
constexpr i16 CUBE_DEPTH_BIAS = -2000;

bool IsBox(const RomObject *shape) {
    return shape && !(shape->Flags & SHF_FREE) && shape->Kind == SHAPE_POLYGON &&
           shape->PointCount == COLLISION_CORNERS && shape->Coords;
}

// Half of each end, each half truncated toward zero, so that the sum cannot
// leave 32 bits.
i32 Centre(i32 low, i32 high) {
    return low / 2 + high / 2;
}

} // namespace

RomObject *FindCollisionCubeModel() {
    RomObject *model = FindRomObject(MODEL_NAME);
    if (!IsBox(model)) {
        ErrorMessage("Cannot find ROM object.", "", ERR_SERIOUS, 4);
        return nullptr;
    }
    return model;
}

RamObject *MakeCollisionCube(RomObject *model, const CollisionCorner corners[8], i16 id,
                             u16 number) {
    if (!IsBox(model)) return nullptr;
    i32 low[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    i32 high[3] = {(i32)0x80000001, (i32)0x80000001, (i32)0x80000001};
    for (u16 k = 0; k < COLLISION_CORNERS; ++k) {
        const i32 c[3] = {corners[k].X, corners[k].Y, corners[k].Z};
        for (u16 a = 0; a < 3; ++a) {
            if (c[a] < low[a]) low[a] = c[a];
            if (c[a] > high[a]) high[a] = c[a];
        }
    }
    const i32 centre[3] = {Centre(low[0], high[0]), Centre(low[1], high[1]),
                           Centre(low[2], high[2])};
    char name[NAMECHARS + 16];
    snprintf(name, sizeof name, "%s%u", MODEL_NAME, (unsigned)number);
    RomObject *copy = CopyRomObject(name, model, SOURCE_POINTS, SOURCE_FACETS, nullptr);
    if (!copy) return nullptr;
    for (u16 k = 0; k < COLLISION_CORNERS; ++k) {
        RomCoord &p = copy->Coords[k];
        p.X = (i16)(u16)((u32)corners[k].X - (u32)centre[0]);
        p.Y = (i16)(u16)((u32)corners[k].Y - (u32)centre[1]);
        p.Z = (i16)(u16)((u32)corners[k].Z - (u32)centre[2]);
    }
    // The model's box no longer bounds the copy's points.
    if (CalcRomObjectBounds(copy))
        copy->Flags |= SHF_BOUNDS;
    else
        copy->Flags &= ~SHF_BOUNDS;
    RamObject *cube = CreateRamObjectFromRom(copy->Name, copy);
    if (!cube) return nullptr;
    cube->Position = FloatVector{(float)centre[0], (float)centre[1], (float)centre[2]};
    cube->Group = (u16)id;
    cube->DepthBias = CUBE_DEPTH_BIAS;
    return cube;
}

i16 WriteCollisions(const char *fileName, const char *prefix) {
    if (!fileName || !prefix || CurrentObjectList >= MAXOBJECTLISTS) return -1;
    const u16 file = FileOpen(fileName, "wt");
    if (file == NO_HANDLE) return -1;
    const size_t length = strlen(prefix);
    TextLines out{file, 0};
    for (const ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next) {
        const RamObject *o = n->Object;
        if (!o || (o->Flags & ROF_FREE) || strncmp(o->Name, prefix, length) != 0) continue;
        // The reader takes eight corners a box and nothing else.
        if (!IsBox(o->Shape)) {
            ErrorMessage("Not a collision box : ", o->Name, ERR_MINOR, 5);
            continue;
        }
        out("; From ram object %s, rom object %s\n", o->Name, o->Shape->Name);
        out("%d\t; Id\n", (int)o->Group);
        for (u16 k = 0; k < COLLISION_CORNERS; ++k) {
            FloatVector p;
            ObjectPointToWorldUnchained(&o->Shape->Coords[k], o, &p);
            out("%d,%d,%d\t; Point %d\n", (int)TruncateToInt(p.X), (int)TruncateToInt(p.Y),
                (int)TruncateToInt(p.Z), (int)k);
        }
        out("\n");
    }
    return FileClose(file) == 0 ? out.Result : -1;
}
