// The texture file reader: one line state machine per texture record, over the
// include stack, and the checks of a mapped texture's bitmap.
#include <cmath>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

// Lines of a record, in the order they may come.
enum TextureState : u16 {
    ST_NAME,         // name [flags [link value, linked name]]
    ST_TYPE,         // keyword or number
    ST_COLOUR,       // index, or r,g,b
    ST_BITMAP,       // bitmap file name
    ST_POINT_COUNT,  // number of texture coordinates
    ST_POINTS,       // one u,v line per point
    ST_FILTER,       // filter value
    ST_SHINY_COLOUR, // index, or r,g,b
    ST_SHINY_VALUES, // up to three shiny parameters
    ST_SKIP,         // after a bitmap that did not load: only includes count
};

constexpr u16 MAXTEXTUREPOINTS = 14; // what the renderer copies of a polygon
constexpr i32 MINFILTER = -15;
constexpr i32 MAXFILTER = 15;
// Bits of the name line that only the layer itself may set.
constexpr u16 TEXTURE_STATE_BITS = TXF_TEMPORARY | TXF_FREE | TXF_LINKED;

struct TextureReader {
    IncludeFile file;
    u16 state;
    Texture *texture; // the record being read; null between records
    u16 nameFlags;    // the name line's flags as the record will keep them
    u16 typeFlags;
    u16 point; // the next texture coordinate to read
    u8 fileId;
    u16 keepPalette;
    i16 result;
};

enum StepResult { STEP_ON, STEP_ABORT };

// A record cut short leaves nothing half made in the table.
void DropTexture(TextureReader *r) {
    if (r->texture) FreeTexture(r->texture);
    r->texture = nullptr;
}

void Done(TextureReader *r) {
    r->texture->Flags = r->nameFlags;
    r->texture->FileId = r->fileId;
    r->texture = nullptr;
    r->state = ST_NAME;
}

// The line's first word, or "" (word holds INCLUDE_LINE_BYTES).
void ScanWord(TextureReader *r, char *word) {
    if (ScanIncludeLine(&r->file, "%255s", word) != 1) word[0] = 0;
}

StepResult ReadName(TextureReader *r) {
    char name[INCLUDE_LINE_BYTES], linkName[INCLUDE_LINE_BYTES];
    int flags = 0, link = 0;
    i32 n = ScanIncludeLine(&r->file, "%255s %d %d %255s", name, &flags, &link, linkName);
    Texture *t = AllocTexture();
    if (!t) {
        ErrorMessage("No more room for textures. Increase MaxTextures.", "", 0, 4);
        return STEP_ABORT;
    }
    r->texture = t;
    t->Palette = NO_PALETTE;
    r->nameFlags = n >= 2 ? (u16)flags & ~TEXTURE_STATE_BITS : 0;
    if (n >= 4) {
        t->Linked = FindTexture(linkName);
        if (t->Linked) r->nameFlags |= TXF_LINKED;
        t->LinkValue = (i16)link;
    }
    if (strlen(name) >= NAMECHARS) {
        ErrorMessage("Texture name too long. Increase NAMECHARS.", name, 0, 4);
        return STEP_ABORT;
    }
    strcpy(t->Name, name);
    if (MakeTextureNameUnique(t) && (RenderFlags & RENDER_DUPLICATE_NAMES))
        ErrorMessage("Duplicate texture name found. Renamed. ", name, 2, 7);
    CacheTextureName(name, t);
    r->state = ST_TYPE;
    return STEP_ON;
}

// A keyword (a word beginning with 't') names one of the types before TEX_LAST;
// a number may name any type of the table.
u16 TypeOf(TextureReader *r) {
    char word[INCLUDE_LINE_BYTES];
    ScanWord(r, word);
    if (word[0] == 't' || word[0] == 'T') {
        for (u16 type = 0; type < TEX_LAST; ++type)
            if (CompareNoCase(word, TextureTypes[type].Name) == 0) return type;
    } else {
        int number = 0;
        if (ScanIncludeLine(&r->file, "%d", &number) == 1 && number >= 0 && number < TEXTURE_TYPES)
            return (u16)number;
    }
    ErrorMessage("Unknown texture type.", word, 1, 5);
    return TEX_FLAT;
}

void ReadType(TextureReader *r) {
    Texture *t = r->texture;
    t->Type = TypeOf(r);
    memset(t->Filter, 0, sizeof t->Filter);
    const u16 f = r->typeFlags = TextureTypes[t->Type].Flags;
    if (f & TTF_MAPPED)
        r->state = (f & TTF_COLOURED_MAP) ? ST_COLOUR : ST_BITMAP;
    else if (f & TTF_FILTER_LINE)
        r->state = ST_FILTER;
    else if (f & TTF_SHINY_COLOUR)
        r->state = ST_SHINY_COLOUR;
    else
        r->state = ST_COLOUR;
}

// An index takes its palette entry with 8 bits a component whatever the
// palette holds; without a palette the colour stays as it was. An index outside
// the palette is no colour at all.
void ReadColour(TextureReader *r, bool shiny) {
    Texture *t = r->texture;
    int c[3] = {0, 0, 0};
    i32 n = ScanIncludeLine(&r->file, "%d,%d,%d", &c[0], &c[1], &c[2]);
    if (n == 1 && c[0] >= 0 && c[0] <= 255) {
        t->Colour = (u16)c[0];
        u8 rgb[3];
        if (PaletteColour8(t->Colour, &rgb[0], &rgb[1], &rgb[2])) {
            t->Red = rgb[0];
            t->Green = rgb[1];
            t->Blue = rgb[2];
        }
    } else if (n == 3) {
        t->Red = (u8)c[0];
        t->Green = (u8)c[1];
        t->Blue = (u8)c[2];
        const u8 rgb[3] = {t->Red, t->Green, t->Blue};
        t->Colour = NearestPaletteColour(rgb);
    } else {
        ErrorMessage("Colour for texture should be index or r,g,b. ", r->file.Line, 1, 5);
        if (shiny && n >= 1 && c[0] >= 0 && c[0] <= 255) t->Colour = (u16)c[0];
    }
}

void ReadBitmap(TextureReader *r) {
    Texture *t = r->texture;
    char name[INCLUDE_LINE_BYTES];
    ScanWord(r, name);
    u8 *pixels = nullptr;
    u16 width = 0, height = 0, bits = 0;
    u16 n = LoadBitmap(name, &pixels, &width, &height, &bits, r->fileId, r->keepPalette);
    if (n == NO_HANDLE) {
        Error(2, 0, "Error opening bitmap : %s\n", name);
        DropTexture(r);
        r->state = ST_SKIP;
        return;
    }
    const Bitmap &b = Bitmaps[n];
    t->Palette = r->keepPalette ? (u16)BitmapPaletteNumber(n) : NO_PALETTE;
    t->Colour = b.MainIndex;
    if (!(r->typeFlags & TTF_COLOURED_MAP)) {
        t->Red = b.AverageColour[0];
        t->Green = b.AverageColour[1];
        t->Blue = b.AverageColour[2];
    }
    t->Pixels = t->PixelsCopy = pixels;
    t->Width = width;
    t->Height = height;
    t->Bits = bits;
    t->WidthShift = width ? (u16)std::ilogb((double)width) : 0xFFFF;
    t->Bitmap = (i16)n;
    r->state = ST_POINT_COUNT;
}

// The first coordinate is copied to close the polygon only after the checks
// have put it in range, so the closing edge never leaves the bitmap either.
void FinishPoints(TextureReader *r) {
    Texture *t = r->texture;
    t->Flags = r->nameFlags;
    CheckTextureBitmap(t);
    t->TCoords[t->PointCount] = t->TCoords[0];
    if (r->typeFlags & TTF_SHINY_LINE)
        r->state = ST_SHINY_VALUES;
    else
        Done(r);
}

StepResult ReadPointCount(TextureReader *r) {
    Texture *t = r->texture;
    int count = 0;
    if (ScanIncludeLine(&r->file, "%d", &count) != 1 || count < 0 || count > MAXTEXTUREPOINTS) {
        ErrorMessage("Error scanning #points :", r->file.Line, 1, 5);
        count = count < 0 ? 0 : count > MAXTEXTUREPOINTS ? MAXTEXTUREPOINTS : count;
    }
    TCoord *tcoords = AllocTCoords((i16)(count + 1));
    if (!tcoords) return STEP_ABORT;
    for (i32 k = 0; k <= count; ++k) tcoords[k] = TCoord{0.0f, 0.0f};
    t->TCoords = tcoords;
    t->PointCount = (u8)count;
    t->TCoordCount = (u8)(count + 1);
    r->point = 0;
    r->state = ST_POINTS;
    if (count == 0) FinishPoints(r);
    return STEP_ON;
}

// Pixel x of a bitmap size wide: x / size; a negative x gives 1 / -x.
float PixelFraction(i32 p, u16 size) {
    if (p < 0) return 1.0f / -(float)p;
    return size ? (float)p / (float)size : NAN;
}

void ReadPoint(TextureReader *r) {
    Texture *t = r->texture;
    TCoord &tc = t->TCoords[r->point];
    if (r->file.Tagged || strchr(r->file.Line, '.')) {
        float u = 0.0f, v = 0.0f;
        ScanIncludeLine(&r->file, "%f,%f", &u, &v);
        tc = TCoord{u, v};
    } else {
        int x = 0, y = 0;
        ScanIncludeLine(&r->file, "%d,%d", &x, &y);
        tc = TCoord{PixelFraction(x, t->Width), PixelFraction(y, t->Height)};
    }
    if (++r->point == t->PointCount) FinishPoints(r);
}

void ReadFilter(TextureReader *r) {
    Texture *t = r->texture;
    int value = 0;
    ScanIncludeLine(&r->file, "%d", &value);
    if (t->Type == TEX_FILTER) {
        if (value < MINFILTER) {
            ErrorMessage("Filter value too small. Value clipped. Decrease MINFILTER.", "", 1, 4);
            value = MINFILTER;
        } else if (value > MAXFILTER) {
            ErrorMessage("Filter value too large. Value clipped. Increase MAXFILTER.", "", 1, 4);
            value = MAXFILTER;
        }
    }
    t->Filter[0] = (u8)value;
    Done(r);
}

void ReadShinyValues(TextureReader *r) {
    int v[3] = {0, 0, 0};
    ScanIncludeLine(&r->file, "%d,%d,%d", &v[0], &v[1], &v[2]);
    for (u16 k = 0; k < 3; ++k) r->texture->Filter[k] = (u8)v[k];
    Done(r);
}

StepResult Step(TextureReader *r) {
    switch (r->state) {
    case ST_NAME:
        return ReadName(r);
    case ST_TYPE:
        ReadType(r);
        break;
    case ST_COLOUR:
        ReadColour(r, false);
        if (r->typeFlags & TTF_COLOURED_MAP)
            r->state = ST_BITMAP;
        else
            Done(r);
        break;
    case ST_BITMAP:
        ReadBitmap(r);
        break;
    case ST_POINT_COUNT:
        return ReadPointCount(r);
    case ST_POINTS:
        ReadPoint(r);
        break;
    case ST_FILTER:
        ReadFilter(r);
        break;
    case ST_SHINY_COLOUR:
        ReadColour(r, true);
        r->state = (r->typeFlags & TTF_SHINY_LINE) ? ST_SHINY_VALUES : ST_FILTER;
        break;
    case ST_SHINY_VALUES:
        ReadShinyValues(r);
        break;
    default:
        break; // skipping
    }
    return STEP_ON;
}

i16 ReadTextureFiles(TextureReader *r) {
    i16 opened;
    while ((opened = OpenNextIncludeFile(&r->file)) > 0) {
        i16 kind;
        while ((kind = ReadIncludeLine(&r->file, 0)) != INCLUDE_LINE_END) {
            if (kind != INCLUDE_LINE_RECORD) continue;
            if (Step(r) == STEP_ABORT) {
                DropTexture(r);
                return -1;
            }
        }
        // A file cut short fails the read, but the files it named are read.
        if (r->state != ST_NAME) {
            ErrorMessage("Incomplete structure in textures file.", "", 1, 5);
            DropTexture(r);
            r->state = ST_NAME;
            r->result = -1;
        }
    }
    return opened < 0 ? -1 : r->result;
}

} // namespace

i16 ReadTextures(const char *file, u16 fileId, u16 keepPalette) {
    if (!(SystemFlags & SF_3D_OPEN) || !Textures) {
        ErrorMessage("Need to call Open3d() before reading textures.", "", 0, 2);
        return -1;
    }
    TextureReader r{};
    r.fileId = (u8)fileId;
    r.keepPalette = keepPalette;
    if (OpenObjectFile(file, &r.file) != 0) return -1;
    i16 result = ReadTextureFiles(&r);
    CloseIncludeStack(&r.file);
    return result;
}

i16 CheckTextureBitmap(Texture *texture) {
    if (!texture) return 0;
    const u16 flags = TextureTypeFlags(texture->Type);
    if (!(flags & TTF_MAPPED)) return 0;
    if (flags & TTF_POWER_HIGH) {
        i32 mask = texture->Height ? (1 << std::ilogb((double)texture->Height)) - 1 : 0;
        if (texture->Height & mask) {
            Printf("%d %d\n", mask, (i32)texture->Height);
            ErrorMessage("Bitmap is not a power of two high. In texture : ", texture->Name, 1, 5);
        }
    }
    if (texture->WidthShift < 16 && (texture->Width & ((1u << texture->WidthShift) - 1)))
        ErrorMessage("Bitmap is not a power of two wide. In texture : ", texture->Name, 1, 5);
    for (u16 k = 0; texture->TCoords && k < texture->PointCount; ++k) {
        TCoord &tc = texture->TCoords[k];
        if (!(tc.U >= 0.0f && tc.U <= 1.0f)) {
            ErrorMessage("Texture X coordinate out of range. In texture : ", texture->Name, 1, 5);
            tc.U = 1.0f;
        }
        if (!(tc.V >= 0.0f && tc.V <= 1.0f)) {
            ErrorMessage("Texture Y coordinate out of range. In texture : ", texture->Name, 1, 5);
            tc.V = 1.0f;
        }
    }
    return 0;
}
