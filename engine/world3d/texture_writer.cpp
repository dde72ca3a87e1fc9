// The texture writer: each texture as the texture reader takes it, the lines
// after its type chosen by the type's flags just as the reader chooses them,
// so that every type reads back into the same lines.
#include "engine/core/file.h"
#include "engine/display2d/bitmap.h"
#include "engine/world3d/object_writers.h"
#include "engine/world3d/text_writer.h"
#include "engine/world3d/texture.h"

namespace {

void Colour(TextLines &out, const Texture &t) {
    if (IsRgbColourMode())
        out("%u,%u,%u\n", (unsigned)t.Red, (unsigned)t.Green, (unsigned)t.Blue);
    else
        out("%d\n", (int)t.Colour);
}

void BitmapLines(TextLines &out, const Texture &t) {
    const char *name = t.Pixels ? FindBitmapName(t.Pixels) : nullptr;
    out("%s\n", name && name[0] ? name : "UNKNOWN.BBM");
    out("%d\n", (int)t.PointCount);
    for (u16 k = 0; k < t.PointCount; ++k) {
        const TCoord c = t.TCoords ? t.TCoords[k] : TCoord{0.0f, 0.0f};
        out("%f,%f\n", (double)c.U, (double)c.V);
    }
}

// The reader keeps a filter value in a byte: a negative one reads back from
// its signed form, where the unsigned one would be clipped.
void Filter(TextLines &out, const Texture &t) {
    out("%d\n", (int)(i8)t.Filter[0]);
}

// All three: the reader takes the line whole.
void ShinyValues(TextLines &out, const Texture &t) {
    out("%d,%d,%d\n", (int)t.Filter[0], (int)t.Filter[1], (int)t.Filter[2]);
}

} // namespace

i16 WriteTexture(u16 file, const Texture *texture) {
    if (!texture) return -1;
    const Texture &t = *texture;
    TextLines out{file, 0};
    if ((t.Flags & TXF_LINKED) && t.Linked)
        out("%s %d %d %s\n", t.Name, (int)t.Flags, (int)t.LinkValue, t.Linked->Name);
    else
        out("%s %d\n", t.Name, (int)t.Flags);
    // The last row of the table has no keyword the reader finds: its number.
    if (t.Type < TEX_LAST)
        out("%s\n", TextureTypes[t.Type].Name);
    else
        out("%d\n", (int)t.Type);
    const u16 f = TextureTypeFlags(t.Type);
    if (f & TTF_MAPPED) {
        if (f & TTF_COLOURED_MAP) Colour(out, t);
        BitmapLines(out, t);
        if (f & TTF_SHINY_LINE) ShinyValues(out, t);
    } else if (f & TTF_FILTER_LINE) {
        Filter(out, t);
    } else if (f & TTF_SHINY_COLOUR) {
        Colour(out, t);
        if (f & TTF_SHINY_LINE)
            ShinyValues(out, t);
        else
            Filter(out, t);
    } else {
        Colour(out, t);
    }
    out("\n");
    return out.Result;
}

i16 WriteTextures(const char *fileName, u8 fileId, const char *mode) {
    if (!fileName || !mode) return -1;
    const u16 file = FileOpen(fileName, mode);
    if (file == NO_HANDLE) return -1;
    i16 result = 0;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t))
        if (t->FileId == fileId && WriteTexture(file, t) != 0) result = -1;
    return FileClose(file) == 0 ? result : -1;
}
