// Nearest-colour searches over a palette's 256 colours.
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/palette_internal.h"

// Finds the palette entry closest to an RGB colour by squared distance. Entries are first brought
// to 8-bit components, with 5-6-5 palettes shifted up, so that they compare on the same scale as
// the colour sought. The public searches all end in NearestColour, which expands the whole palette
// once and passes it to NearestIn.
void ExpandColour(const u8 *colours, u8 index, i32 *rgb) {
    const u8 *c = colours + 3 * index;
    if (SystemFlags & SF_RGB565) {
        rgb[0] = c[0] << 3;
        rgb[1] = c[1] << 2;
        rgb[2] = c[2] << 3;
    } else {
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
    }
}

void ExpandColours(const u8 *colours, Colours8 *out) {
    for (u32 i = 0; i < 256; ++i) ExpandColour(colours, (u8)i, out->c + 3 * i);
}

u8 NearestIn(const Colours8 *colours, i32 r, i32 g, i32 b) {
    u32 best = 0xFFFFFFFF;
    u8 index = 0;
    for (u32 i = 0; i < 256; ++i) {
        const i32 *c = colours->c + 3 * i;
        i32 dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
        u32 distance = (u32)(dr * dr) + (u32)(dg * dg) + (u32)(db * db);
        // Ties go to the highest index: if entries 0 and 255 are both black, a search for black
        // answers 255.
        if (distance <= best) {
            best = distance;
            index = (u8)i;
        }
    }
    return index;
}

u8 NearestColour(const u8 *colours, const u8 *rgb) {
    // A current palette is required even when the caller passes its own colours. Failure answers
    // 0, which is also a valid index.
    if (!CurrentPalette) {
        ErrorMessage("Load a palette before calling NearestColour.", "", ERR_MINOR, EC_TABLES);
        return 0;
    }
    if (!colours || !rgb) return 0;
    Colours8 expanded;
    ExpandColours(colours, &expanded);
    return NearestIn(&expanded, rgb[0], rgb[1], rgb[2]);
}

u8 NearestColourRGB(u8 r, u8 g, u8 b) {
    const u8 rgb[3] = {r, g, b};
    return NearestColour(CurrentPaletteRgb(), rgb);
}

u8 NearestPaletteColour(const u8 *rgb) {
    return NearestColour(CurrentPaletteRgb(), rgb);
}
