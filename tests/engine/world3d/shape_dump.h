// A text of everything the shape reader put in the 3D layer's tables, with
// every pointer given as an index into the table it points into, so that two
// layers that read the same shapes compare equal line by line.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include "engine/render3d/object_draw.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace shape_dump {

// The attribute makes the compiler check the arguments against the format string. It stands on a
// declaration of its own because GCC does not accept it in this place on a definition.
inline std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char *format, ...) {
    // One call gives at most 511 characters and vsnprintf cuts off the rest, so lists of any
    // length are appended piece by piece by the callers.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

inline std::string TextureIndex(const Texture *t) {
    return t ? Format("tex%d", (int)(t - Textures)) : "none";
}

// The subtraction counts elements, not bytes: a pointer five points past RomCoords gives
// "coords[5]". Null has a text of its own, so it can't be mistaken for index 0. The pointer must
// lie in the table that base starts.
template <typename T> std::string Index(const T *p, const T *base, const char *table) {
    return p ? Format("%s[%ld]", table, (long)(p - base)) : "null";
}

// A null block gives just "null" and its count is ignored. The cast makes both arguments const
// pointers, since Index deduces a single T from the two.
inline std::string TCoords(const TCoord *t, u32 count) {
    std::string s = Index(t, (const TCoord *)TCoordPool, "tcoords");
    for (u32 i = 0; t && i < count; ++i) s += Format(" %g,%g", t[i].U, t[i].V);
    return s;
}

inline std::string TextureText(const Texture *t) {
    if (!t) return "";
    // Pixel addresses may differ between two layers, so only whether Pixels equals PixelsCopy is
    // written.
    std::string s =
        Format("%s type %u colour %u flags %x points %u file %u link %s value %d "
               "rgb %u,%u,%u bitmap %d size %ux%u bits %u shift %u filter %u,%u,%u "
               "palette %u pixels %s ",
               t->Name, t->Type, t->Colour, t->Flags, t->PointCount, t->FileId,
               TextureIndex(t->Linked).c_str(), t->LinkValue, t->Red, t->Green, t->Blue, t->Bitmap,
               t->Width, t->Height, t->Bits, t->WidthShift, t->Filter[0], t->Filter[1],
               t->Filter[2], t->Palette, t->Pixels == t->PixelsCopy ? "same" : "differ");
    return s + TCoords(t->TCoords, t->TCoordCount) + "\n";
}

inline std::string Shapes() {
    std::string s;
    for (RomObject *r = NextRomObject(nullptr); r; r = NextRomObject(r)) {
        // The draw function is written as a word rather than an address; one that is neither of
        // the two known here shows as "other".
        s += Format("shape %ld %s kind %u flags %x points %u facets %u depth %d scale %d file %u "
                    "draw %s\n",
                    (long)(r - RomObjects), r->Name, r->Kind, r->Flags, r->PointCount,
                    r->FacetCount, r->DepthOffset, r->ScaleExponent, r->RomFileId,
                    r->Draw == &DrawPolygonObject ? "polygon"
                    : r->Draw == &DrawMeshObject  ? "mesh"
                                                  : "other");
        s += Format(" bounds %u %g,%g,%g %g,%g,%g\n", r->BoundsType, r->BoundsMin.X, r->BoundsMin.Y,
                    r->BoundsMin.Z, r->BoundsMax.X, r->BoundsMax.Y, r->BoundsMax.Z);
        // Normals are indexed from RomCoords too, as they share the table with the points.
        s += " coords " + Index(r->Coords, RomCoords, "coords") + " normals " +
             Index(r->Normals, RomCoords, "coords") + " facets " +
             Index(r->Facets, Facets, "facets") + "\n";
        for (u16 i = 0; r->Coords && i < r->PointCount; ++i) {
            const RomCoord &p = r->Coords[i];
            s += Format(" p %d,%d,%d,%u", p.X, p.Y, p.Z, p.Brightness);
            if (r->Normals)
                s += Format(" n %d,%d,%d", r->Normals[i].X, r->Normals[i].Y, r->Normals[i].Z);
            s += "\n";
        }
        for (u16 f = 0; r->Facets && f < r->FacetCount; ++f) {
            const Facet &x = r->Facets[f];
            s += Format(" f %u tag %x word %u flags %x widths %u,%u pairs %u :", x.PointCount,
                        x.Tag, x.Word, x.Flags, x.LineWidths[0], x.LineWidths[1], x.PairCount);
            // All MAXFACETPOINTS slots are written, also those past PointCount, so stray values in
            // unused slots make two dumps differ.
            for (u16 k = 0; k < MAXFACETPOINTS; ++k) s += Format(" %u", x.Points[k]);
            // FF_PAIRS decides which texture fields count. With it, FrontPairs leads to two
            // pointers for each pair, so a facet of 3 pairs lists six textures; without it, there
            // is one front and one back texture.
            if (x.Flags & FF_PAIRS) {
                s += " at " + Index((const Texture *const *)x.FrontPairs,
                                    (const Texture *const *)TexturePointers, "pointers");
                for (u16 k = 0; k < 2 * x.PairCount; ++k) s += " " + TextureIndex(x.FrontPairs[k]);
            } else {
                s += " " + TextureIndex(x.Front) + " " + TextureIndex(x.Back);
            }
            // Either the pointer or the flag is enough to write this part, so a flagged facet
            // without a block shows as "tc null". A block holds one entry more than the facet has
            // points: five for a square.
            if (x.TCoords || (x.Flags & FF_TCOORDS))
                s += " tc " + TCoords(x.TCoords, (u32)x.PointCount + 1);
            s += "\n";
        }
        if (r->Kind == SHAPE_MESH) {
            s += Format(" mesh %ux%u stride %u height %u cells %u,%u landscape %u\n", r->MeshAcross,
                        r->MeshDown, r->RowStride, r->GridHeight, r->CellSizeX, r->CellSizeZ,
                        r->Landscape);
            // Rows lie RowStride entries apart, which need not equal MeshAcross: with a stride of
            // 8, column 3 of row 2 is entry 19. Only the MeshAcross entries in use are written,
            // and a mesh without Info shows 0 for each cell.
            for (u16 z = 0; r->Heights && z < r->MeshDown; ++z) {
                s += " row";
                for (u16 x = 0; x < r->MeshAcross; ++x)
                    s += Format(" %u/%x", r->Heights[z * r->RowStride + x],
                                r->Info ? r->Info[z * r->RowStride + x] : 0);
                s += "\n";
            }
        } else if (r->Flags & SHF_POINT_TCOORDS) {
            // Here the coordinates belong to the points of the shape, so there is exactly one
            // entry for each point and no extra one as with facets.
            s += " point tcoords " + TCoords(r->PointTCoords, r->PointCount) + "\n";
        }
    }
    return s;
}

// Every texture in use, then every shape, then the cursors and the ROM file ids
// (with their names, or only their include lists).
inline std::string Tables(bool idNames = true) {
    std::string s;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t))
        s += Format("texture %ld ", (long)(t - Textures)) + TextureText(t);
    s += Shapes();
    // The cursors reveal table room that was taken but that no shape or texture points to.
    s += Format("cursors coords %ld facets %ld pointers %ld tcoords %ld\n",
                (long)(RomCoordNext - RomCoords), (long)(FacetNext - Facets),
                (long)(TexturePointerNext - TexturePointers), (long)(TCoordNext - TCoordPool));
    // The first id with an empty name ends the list, so ids are expected to be in use without gaps
    // from 0.
    for (u16 id = 0; id < MAXROMFILEIDS && RomFileIds[id].Name[0]; ++id) {
        s += Format("id %u %s :", id, idNames ? RomFileIds[id].Name : "");
        // 0xFFFF ends an include list; a full list has no such mark and stops at
        // MAXROMFILEINCLUDES.
        for (u16 k = 0; k < MAXROMFILEINCLUDES && RomFileIds[id].Includes[k] != 0xFFFF; ++k)
            s += Format(" %u", RomFileIds[id].Includes[k]);
        s += "\n";
    }
    return s;
}

} // namespace shape_dump
