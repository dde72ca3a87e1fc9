// Mesh shapes: a height grid drawn cell by cell. Two rows of points are kept
// at a time, each new row the lower edge of its cells and then the upper edge
// of the next; a cell is drawn only when it lies wholly inside the view and
// faces it, so a mesh needs no clipping.
#include "engine/render3d/mesh_draw.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

Texture *DefaultMeshTextures[LANDSCAPE_CELL_TEXTURES];

namespace {

constexpr char MESH_TEXTURE_PREFIX[] = "meshcol";

bool DefaultTableFilled;

// The number n of a name "meshcol<n>" (any case, n written as "%d" writes it)
// for n in 0..255, else -1.
i32 CellTextureNumber(const char *name) {
    for (const char *p = MESH_TEXTURE_PREFIX; *p; ++p, ++name) {
        const char c = *name >= 'A' && *name <= 'Z' ? (char)(*name - 'A' + 'a') : *name;
        if (c != *p) return -1;
    }
    if (name[0] < '0' || name[0] > '9' || (name[0] == '0' && name[1])) return -1;
    i32 n = 0;
    for (u32 k = 0; name[k]; ++k) {
        if (k == 3 || name[k] < '0' || name[k] > '9') return -1;
        n = n * 10 + (name[k] - '0');
    }
    return n < (i32)LANDSCAPE_CELL_TEXTURES ? n : -1;
}

// Clockwise on the screen (y grows downwards): the side of a cell that faces
// the camera.
bool FacesTheCamera(const ScreenVertex *v) {
    return (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y) > 0;
}

// The grid's world rows: heights from the grid, widened as the mesh reads
// them, shifted by the mesh height shift.
template <bool SIGNED> struct Grid {
    const RomObject *shape;
    FloatVector origin; // the instance's position
    float cellX, cellZ;
    u16 shift;

    float Height(u32 at) const {
        const u16 h = shape->Heights[at];
        const i32 wide = SIGNED ? (i32)(i16)h : (i32)h;
        return (float)((i64)wide * ((i64)1 << shift));
    }
    // Row r projected into row: each point's shade the high byte of its
    // information word.
    void Row(const ViewPort *vp, u16 r, ScreenVertex *row) const {
        const u32 at = (u32)r * shape->RowStride;
        const float z = origin.Z - (float)r * cellZ;
        for (u16 c = 0; c < shape->MeshAcross; ++c) {
            const FloatVector world{origin.X + (float)c * cellX, Height(at + c) + origin.Y, z};
            ScreenVertex view{};
            WorldToView(vp, &world, &view);
            ProjectPoint(vp, &view, &row[c]);
            row[c].Intensity = (u8)(shape->Info[at + c] >> 8);
            row[c].Shine = 0;
        }
    }
};

// One polygon of a cell, copied to the list's cursor, kept when it faces the
// camera and lies wholly inside the view.
void Emit(PolygonNode *group, ViewPort *vp, Texture *t, const ScreenVertex *a,
          const ScreenVertex *b, const ScreenVertex *c, const ScreenVertex *d) {
    const u16 count = d ? 4 : 3;
    if (CoordListRoom(count) != 0) return;
    ScreenVertex *v = CoordListNext;
    v[0] = *a, v[1] = *b, v[2] = *c;
    if (d) v[3] = *d;
    if (!FacesTheCamera(v) || ClipTestPolygon(count, v, vp->Far, vp->Near) != 1) return;
    AddPolygonToGroup(group, (i16)count, v, t, 255);
    CoordListNext += count;
}

template <bool SIGNED> i16 DrawMesh(RamObject *o, ViewPort *vp) {
    const RomObject *s = o ? o->Shape : nullptr;
    if (!s || !vp || !s->Heights || !s->Info || s->MeshAcross < 2 || s->MeshDown < 2) return 0;
    if (s->MeshAcross > MaxPoints) {
        ErrorMessage("ViewPortCoords/ScreenCoords/WorldCoords list overflow. Increase MaxPoints. ",
                     s->Name, ERR_FATAL, 4);
        return 0;
    }
    // A patch takes its landscape's cell textures (one whose landscape is
    // gone has nothing to draw); any other mesh the default ones.
    Texture *const *table;
    if (s->Landscape < MAXLANDSCAPES) {
        const Landscape *land = Landscapes[s->Landscape];
        if (!land) return 0;
        table = land->CellTextures;
    } else {
        table = FillDefaultMeshTextures();
    }

    const Grid<SIGNED> grid{s, o->Position, (float)s->CellSizeX, (float)s->CellSizeZ,
                            MeshHeightShift};
    const FloatVector centre{o->Position.X + (float)((s->MeshAcross - 1) / 2) * grid.cellX, 0.0f,
                             o->Position.Z - (float)((s->MeshDown - 1) / 2) * grid.cellZ};
    FloatVector view;
    WorldToView(vp, &centre, &view);
    PolygonNode *group = AddPolygonNode(TruncateToInt(view.Z));
    if (!group) return 0;

    ScreenVertex *upper = SparePoints0, *lower = SparePoints1;
    grid.Row(vp, 0, upper);
    for (u16 r = 0; r + 1 < s->MeshDown; ++r) {
        grid.Row(vp, (u16)(r + 1), lower);
        const u16 *info = s->Info + (u32)r * s->RowStride;
        for (u16 c = 0; c + 1 < s->MeshAcross; ++c) {
            Texture *t = table[info[c] & 255];
            if (!t) continue; // no texture of that number: the cell is left out
            if (TextureTypeFlags(t->Type) & TTF_WHOLE_CELLS) {
                Emit(group, vp, t, &upper[c], &upper[c + 1], &lower[c + 1], &lower[c]);
            } else {
                Emit(group, vp, t, &upper[c], &upper[c + 1], &lower[c + 1], nullptr);
                Emit(group, vp, t, &upper[c], &lower[c + 1], &lower[c], nullptr);
            }
        }
        ScreenVertex *done = upper;
        upper = lower;
        lower = done;
    }
    return 0;
}

} // namespace

void ForgetDefaultMeshTextures() {
    DefaultTableFilled = false;
}

// One pass over the texture table finds what a name search per number would.
Texture **FillDefaultMeshTextures() {
    if (DefaultTableFilled) return DefaultMeshTextures;
    memset(DefaultMeshTextures, 0, sizeof DefaultMeshTextures);
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) {
        const i32 n = CellTextureNumber(t->Name);
        if (n >= 0 && !DefaultMeshTextures[n]) DefaultMeshTextures[n] = t;
    }
    DefaultTableFilled = true;
    return DefaultMeshTextures;
}

i16 DrawMeshPolygons(RamObject *object, LightListNode *, ViewPort *viewport) {
    return DrawMesh<false>(object, viewport);
}

i16 DrawMeshPolygons16(RamObject *object, LightListNode *, ViewPort *viewport) {
    return DrawMesh<true>(object, viewport);
}

i16 DrawMeshObject(RamObject *object, LightListNode *lights, ViewPort *viewport) {
    const RomObject *s = object ? object->Shape : nullptr;
    if (!s || !viewport) return -1;
    if ((s->Flags & SHF_BOUNDS) && GenerateMesh(object, viewport) == GRID_OUTSIDE) return -1;
    return DrawMeshPolygons(object, lights, viewport);
}
