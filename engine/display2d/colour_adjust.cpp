// Colours recoloured by scale, offset or a change of hue, saturation and value,
// answered as the nearest colour of the palette.
#include "engine/display2d/palette.h"
#include "engine/display2d/palette_internal.h"

namespace {

// Changes one palette colour and answers with the index of the nearest colour in the same palette.
// The three entry points share one path: expand the colour to 8-bit components, change them, cut
// them back to 0..255 and search. Scales, saturation and hue are 16.16 fixed point, with hue in
// degrees. They return -1 without a current palette or a colour table.
constexpr i64 FULL_CIRCLE = (i64)360 << 16;
constexpr i64 SIXTH = (i64)60 << 16;

// Takes 64-bit input so that an oversized product or sum is cut before it is narrowed, not wrapped
// by the narrowing.
i32 Cut(i64 v, i64 low, i64 high) {
    return (i32)(v < low ? low : v > high ? high : v);
}

i16 NearestOf(const u8 *colours, i32 r, i32 g, i32 b) {
    Colours8 expanded;
    ExpandColours(colours, &expanded);
    return NearestIn(&expanded, r, g, b);
}

} // namespace

i16 ScaleColour(const u8 *colours, u8 index, i32 rScale, i32 gScale, i32 bScale) {
    if (!CurrentPalette || !colours) return -1;
    i32 c[3];
    ExpandColour(colours, index, c);
    const i32 scale[3] = {rScale, gScale, bScale};
    // A scale of 0x8000 turns 200 into 100. A negative scale counts as 0, so the component goes
    // black.
    for (int k = 0; k < 3; ++k) c[k] = Cut((i64)c[k] * (scale[k] < 0 ? 0 : scale[k]) >> 16, 0, 255);
    return NearestOf(colours, c[0], c[1], c[2]);
}

i16 OffsetColour(const u8 *colours, u8 index, i32 dr, i32 dg, i32 db) {
    if (!CurrentPalette || !colours) return -1;
    i32 c[3];
    ExpandColour(colours, index, c);
    const i32 offset[3] = {dr, dg, db};
    for (int k = 0; k < 3; ++k) c[k] = Cut((i64)c[k] + offset[k], 0, 255);
    return NearestOf(colours, c[0], c[1], c[2]);
}

i16 ShiftColourHsv(const u8 *colours, u8 index, i32 hueShift, i32 satScale, i32 valueScale) {
    if (!CurrentPalette || !colours) return -1;
    i32 c[3];
    ExpandColour(colours, index, c);
    const u8 rgb[3] = {(u8)Cut(c[0], 0, 255), (u8)Cut(c[1], 0, 255), (u8)Cut(c[2], 0, 255)};
    i32 hue, saturation, value;
    RgbToHsv(rgb, &hue, &saturation, &value);
    // Any shift, negative or many turns, lands the hue back on the circle.
    i64 turned = ((i64)hue + hueShift) % FULL_CIRCLE;
    if (turned < 0) turned += FULL_CIRCLE;
    saturation = Cut((i64)saturation * satScale >> 16, 0, 0x10000);
    value = Cut((i64)value * valueScale >> 16, 0, 0x10000);
    u8 out[3];
    HsvToRgb((i32)turned, saturation, value, out);
    return NearestOf(colours, out[0], out[1], out[2]);
}

// Components are widened to 8.8, so value runs from 0 to 0xFF00 while saturation runs from 0 to
// 0x10000.
void RgbToHsv(const u8 *rgb, i32 *hue, i32 *saturation, i32 *value) {
    const i64 r = (i64)rgb[0] << 8, g = (i64)rgb[1] << 8, b = (i64)rgb[2] << 8;
    i64 largest = r > g ? r : g;
    if (b > largest) largest = b;
    i64 smallest = r < g ? r : g;
    if (b < smallest) smallest = b;
    *value = (i32)largest;
    *saturation = largest ? (i32)(((largest - smallest) << 16) / largest) : 0;
    // Saturation is 0 only when all three components are equal. Leaving here keeps the divisions
    // by range below from dividing by zero.
    if (*saturation == 0) {
        *hue = 0;
        return;
    }
    const i64 range = largest - smallest;
    const i64 rc = ((largest - r) << 16) / range;
    const i64 gc = ((largest - g) << 16) / range;
    const i64 bc = ((largest - b) << 16) / range;
    i64 sixths;
    // The largest component picks a pair of sixths and the smallest picks one of the two. For
    // (255, 0, 255) blue is tested first, red is not the smallest and rc is 0, so sixths is
    // 0x50000 and the hue 300 degrees.
    if (b == largest)
        sixths = r != smallest ? 0x50000 - rc : 0x30000 + gc;
    else if (g == largest)
        sixths = b == smallest ? 0x10000 + rc : 0x30000 - bc;
    else
        sixths = g != smallest ? 0x10000 - gc : 0x50000 + bc;
    *hue = (i32)(sixths * 60);
}

void HsvToRgb(i32 hue, i32 saturation, i32 value, u8 *rgb) {
    i64 h = (i64)hue % FULL_CIRCLE; // 360 is 0, and so is every further turn
    if (h < 0) h += FULL_CIRCLE;
    const i64 sector = h / SIXTH;
    const i64 f = (h % SIXTH) / 60; // fraction of the sector, 16.16
    const i64 s = saturation, v = value;
    // At full saturation, value 0xFF00 and f 0x8000, p is 0 while q and t are both 0x7F80, which
    // rounds to 128 in the output.
    const i64 p = v * (0x10000 - s) >> 16;
    const i64 q = v * (0x10000 - (s * f >> 16)) >> 16;
    const i64 t = v * (0x10000 - (s * (0x10000 - f) >> 16)) >> 16;
    i64 c[3];
    switch (sector) {
    case 0:
        c[0] = v, c[1] = t, c[2] = p;
        break;
    case 1:
        c[0] = q, c[1] = v, c[2] = p;
        break;
    case 2:
        c[0] = p, c[1] = v, c[2] = t;
        break;
    case 3:
        c[0] = p, c[1] = q, c[2] = v;
        break;
    case 4:
        c[0] = t, c[1] = p, c[2] = v;
        break;
    // Sector 5: h is below a full circle, so no higher sector can occur.
    default:
        c[0] = v, c[1] = p, c[2] = q;
        break;
    }
    // A value scaled up to 0x10000 would round to 256: keep it a byte.
    for (int k = 0; k < 3; ++k) rgb[k] = (u8)Cut((c[k] + 128) >> 8, 0, 255);
}
