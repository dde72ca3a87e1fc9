// Screen-facing quads drawn as sprites: the whole texture scaled into the
// rectangle between the quad's top-left corner (the least x + y) and the
// corner opposite, by the 2D layer's scaled blits. The keyed sprites of
// TEX_MAP2 and the translucent ones of TEX_MAPFILTER differ only in the
// blit's mode.
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/primitives_wide.h"
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_edges.h"
#include "engine/render3d/method_convert.h"

using namespace scan;

namespace {

constexpr u16 TEXTURE_BLEND = 0x0010;   // TEX_MAPFILTER: blend, not light
constexpr u16 SPRITE_MIRRORED = 0x0040; // node flag handed to the blit

// Scans from 32767 with a strict comparison: the first corner of equal sums
// wins, and a quad lying wholly beyond that sum has none.
i32 TopLeftCorner(const ScreenVertex *v) {
    i32 corner = -1;
    float least = 32767.0f;
    for (i32 i = 0; i < 4; ++i) {
        float sum = v[i].X + v[i].Y;
        if (sum < least) least = sum, corner = i;
    }
    return corner;
}

// The blit with the sprite's rectangle in port coordinates, so that it lands
// on the window columns and rows the vertices name. At two and four bytes the
// blits read 8-bit texels through the current bitmap palette, which becomes
// the texture's; only the two-byte blit takes 16-bit texels.
template <u32 Bytes> void Blit(PolygonNode *node, ScaleBlitRoutine blit, u16 mode, u32 flags) {
    const Texture *t = node->Texture;
    const ScreenVertex *v = node->Vertices;
    if (node->VertexCount != 4 || !v || !HasTexels(t)) return;
    i32 corner = TopLeftCorner(v);
    if (corner < 0) return;
    const ScreenVertex &a = v[corner], &b = v[(corner + 2) & 3];
    const i32 x = Truncate16(a.X), y = Truncate16(a.Y);
    const i32 width = Truncate16(b.X - (float)x), height = Truncate16(b.Y - (float)y);
    if (Bytes != 1) SetCurrentBitmapPalette(t->Palette);
    // Texel rows lie 1 << WidthShift apart, which is the width of every
    // texture a file can give.
    const i32 rowTexels = 1 << t->WidthShift;
    blit(mode, x - PortLeft - PortOffsetX, y - PortTop - PortOffsetY, width, height, rowTexels, t->Height,
         t->PixelsCopy, nullptr, flags, Bytes == 2 && t->Bits == 16 ? 16 : 8);
}

template <u32 Bytes> void Sprite(PolygonNode *node, ScaleBlitRoutine blit) {
    Blit<Bytes>(node, blit, BLIT_SCALE_KEYED, node->PolygonFlags & SPRITE_MIRRORED ? SCALE_MIRROR : 0);
}

template <u32 Bytes> void MapFilterSprite(PolygonNode *node, ScaleBlitRoutine blit) {
    const Texture *t = node->Texture;
    if (!t) return;
    Blit<Bytes>(node, blit, t->Flags & TEXTURE_BLEND ? BLIT_SCALE_BLEND : BLIT_SCALE_REMAP, 0);
}

} // namespace

void DrawSpritePolygon(PolygonNode *node, i32) {
    Sprite<1>(node, ScaleBlit8);
}
void DrawSpritePolygon16(PolygonNode *node, i32) {
    Sprite<2>(node, ScaleBlit16);
}
void DrawSpritePolygon32(PolygonNode *node, i32) {
    Sprite<4>(node, ScaleBlit32);
}
// Through the zone's remap table (none: nothing is drawn).
void DrawSpritePolygonQueued(PolygonNode *node, i32) {
    Sprite<1>(node, RemapScaleBlit8);
}

void DrawMapFilterSprite(PolygonNode *node) {
    MapFilterSprite<1>(node, ScaleBlit8);
}
void DrawMapFilterSprite16(PolygonNode *node) {
    MapFilterSprite<2>(node, ScaleBlit16);
}
void DrawMapFilterSprite32(PolygonNode *node) {
    MapFilterSprite<4>(node, ScaleBlit32);
}

void DrawMap2Polygon(PolygonNode *node, i32 sprite) {
    if (sprite)
        DrawSpritePolygon(node, 0);
    else
        ScanKeyedPolygon(node, 0);
}
void DrawMap2Polygon16(PolygonNode *node, i32 sprite) {
    if (sprite)
        DrawSpritePolygon16(node, 0);
    else
        ScanKeyedPolygon16(node, 0);
}
void DrawMap2Polygon32(PolygonNode *node, i32 sprite) {
    if (sprite)
        DrawSpritePolygon32(node, 0);
    else
        ScanKeyedPolygon32(node, 0);
}
void DrawMap2PolygonQueued(PolygonNode *node, i32 sprite) {
    if (sprite)
        DrawSpritePolygonQueued(node, 0);
    else
        ScanKeyedPolygonQueued(node, 0);
}
