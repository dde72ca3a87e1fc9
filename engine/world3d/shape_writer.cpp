// The shape writer: polygon shapes as the shape reader takes them, one file id
// at a time or by name patterns.
#include <cstdio>
#include "engine/core/file.h"
#include "engine/core/wildcard.h"
#include "engine/world3d/object_writers.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/text_writer.h"
#include "engine/world3d/texture.h"

namespace {

// What of a shape's flags the file keeps: the rest are the reader's own or
// worked out again when it is read.
constexpr u16 WRITTEN_SHAPE_FLAGS = 0x6d04;

// A missing texture is written as the word NULL, so each texture slot still takes up one line.
const char *TextureName(const Texture *t) {
    return t ? t->Name : "NULL";
}

// Writes one facet as a header line, its texture lines, one line of point indices and then, when
// flagged, one coordinate line per point. The point count is capped at MAXFACETPOINTS once, and
// that capped count goes into the header and drives both later loops, so the header agrees with
// what follows.
void WriteFacet(TextLines &out, const Facet &f) {
    const u16 count = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
    // Only the coordinates bit goes into the flags field. A facet with pairs shows itself by a
    // fourth header number instead.
    const u16 flags = f.Flags & FF_TCOORDS;
    if (f.Flags & FF_PAIRS) {
        out("%d,%d,%d,%d\n", (int)count, (int)f.Word, (int)flags, (int)f.PairCount);
        // Front and back entries alternate in one array, so a PairCount of 3 gives six lines.
        for (u16 k = 0; k < 2 * f.PairCount; ++k)
            out("%s\n", TextureName(f.FrontPairs ? f.FrontPairs[k] : nullptr));
    } else {
        out("%d,%d,%d\n", (int)count, (int)f.Word, (int)flags);
        // A line's two width bytes come before its front texture, as the
        // reader takes them.
        if (count == 2 && (f.Flags & FF_LINE_BYTES))
            out("%d,%d\n", (int)f.LineWidths[0], (int)f.LineWidths[1]);
        out("%s\n", TextureName(f.Front));
        out("%s\n", TextureName(f.Back));
    }
    // Seven characters cover a comma and a 16-bit index at its longest, as in ",-32768", and the
    // last byte is for the terminator.
    char indices[MAXFACETPOINTS * 7 + 1];
    size_t at = 0;
    for (u16 k = 0; k < count; ++k)
        at +=
            (size_t)snprintf(indices + at, sizeof indices - at, k ? ",%d" : "%d", (int)f.Points[k]);
    indices[at] = 0;
    out("%s\n", indices);
    if (f.Flags & FF_TCOORDS)
        for (u16 k = 0; k < count; ++k) {
            // Flagged facets without stored coordinates still get their lines, as 0, 0.
            const TCoord t = f.TCoords ? f.TCoords[k] : TCoord{0.0f, 0.0f};
            out("%f,%f\n", (double)t.U, (double)t.V);
        }
}

i16 OpenFor(const char *fileName, const char *mode, u16 *file) {
    if (!fileName || !mode) return -1;
    *file = FileOpen(fileName, mode);
    return *file == NO_HANDLE ? -1 : 0;
}

// A failed close turns a good result into -1, but a good close never hides an earlier failure.
i16 Close(u16 file, i16 result) {
    return FileClose(file) == 0 ? result : -1;
}

} // namespace

// Writes to a file the caller has opened and leaves it open, so many shapes can follow one
// another. The given name replaces the shape's own on the first line only; the second line keeps
// the own name after a semicolon.
i16 WriteRomObjectText(u16 file, const RomObject *shape, const char *name) {
    if (!shape) return -1;
    TextLines out{file, 0};
    out("%s\n", name ? name : shape->Name);
    out("; %s\n", shape->Name);
    out("%d, %d, %d, %d\t; \n", (int)shape->PointCount, (int)shape->DepthOffset,
        (int)(shape->Flags & WRITTEN_SHAPE_FLAGS), (int)shape->ScaleExponent);
    for (u16 i = 0; shape->Coords && i < shape->PointCount; ++i) {
        const RomCoord &p = shape->Coords[i];
        out("%d,%d,%d,%u\n", (int)p.X, (int)p.Y, (int)p.Z, (unsigned)p.Brightness);
    }
    // Null facets are left out of the count because they get only a semicolon line below: five
    // facets with two null ones write 3.
    u16 facets = 0;
    for (u16 i = 0; shape->Facets && i < shape->FacetCount; ++i)
        facets += !(shape->Facets[i].Flags & FF_NULL);
    out("%d\t; \n", (int)facets);
    for (u16 i = 0; shape->Facets && i < shape->FacetCount; ++i) {
        const Facet &f = shape->Facets[i];
        if (f.Flags & FF_NULL)
            out(";Null facet\n");
        else
            WriteFacet(out, f);
    }
    out("\n");
    return out.Result;
}

i16 WriteObjectFile(u16 fileId, const char *mode) {
    if (fileId >= MAXROMFILEIDS || !RomFileIds[fileId].Name[0]) return -1;
    u16 file;
    if (OpenFor(RomFileIds[fileId].Name, mode, &file) != 0) return -1;
    TextLines out{file, 0};
    const u16 *includes = RomFileIds[fileId].Includes;
    // 0xFFFF ends the include list early, while another id out of range is skipped and the list
    // goes on.
    for (u16 k = 0; k < MAXROMFILEINCLUDES && includes[k] != 0xFFFF; ++k)
        if (includes[k] < MAXROMFILEIDS) out("#include %s\n", RomFileIds[includes[k]].Name);
    // Each shape is written inside the condition, so the file id and kind tests must come first. A
    // failed shape marks the result but the remaining ones are still written.
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s))
        if (s->RomFileId == fileId && s->Kind == SHAPE_POLYGON &&
            WriteRomObjectText(file, s, nullptr) != 0)
            out.Result = -1;
    return Close(file, out.Result);
}

i16 WriteRomObjects(const char *fileName, const char *const *include, const char *const *exclude,
                    const char *mode) {
    u16 file;
    if (OpenFor(fileName, mode, &file) != 0) return -1;
    i16 result = 0;
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s))
        if (s->Kind == SHAPE_POLYGON && MatchPatternList(s->Name, include, exclude) &&
            WriteRomObjectText(file, s, nullptr) != 0)
            result = -1;
    return Close(file, result);
}
