// Drawing an effect: each live particle a flat quad or triangle facing the
// camera, added whole to the viewport's polygon list. Particles are never
// clipped: one that touches the port's edge, or comes nearer than Near, is
// left out for the frame.
#include "engine/core/random.h"
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

// The area of the port's pixels, as the clippers cut polygons to it.
struct ClipArea {
    float Left, Right, Top, Bottom; // right and bottom exclusive
    bool Holds(const ScreenVertex &v) const {
        return v.X >= Left && v.X < Right && v.Y >= Top && v.Y < Bottom;
    }
};

u8 FadeShade(float fade) {
    return fade <= 0.0f ? 0 : fade >= 1.0f ? 255 : (u8)(fade * 255.0f);
}

} // namespace

i16 DrawEffect(RamObject *object, LightListNode *, ViewPort *viewport) {
    const RomObject *shape = object ? object->Shape : nullptr;
    const Effect *e = shape && shape->Kind == SHAPE_EFFECT ? shape->EffectData : nullptr;
    if (!e || (e->Flags & EFF_FREE) || !viewport || !viewport->AddPolygon) return 0;
    const ClipArea area{(float)ClipLeft(), (float)ClipRight + 1.0f, (float)ClipTop(),
                        (float)ClipBottom + 1.0f};
    const float nearDepth = viewport->Near;
    const u32 mask = e->Mask;
    const bool triangles = mask & EFM_TRIANGLES;
    const u16 corners = triangles ? 3 : 4;
    const i16 bias = (i16)(shape->DepthOffset + object->DepthBias);
    const FloatVector offset = mask & EFM_RELATIVE ? object->Position : FloatVector{};

    for (const Particle *p = e->Particles; p < e->Particles + e->ParticleCount; ++p) {
        if (!(p->Flags & PTF_LIVE)) continue;
        Texture *texture =
            p->TextureIndex < EFFECT_TEXTURES ? e->Textures[p->TextureIndex] : nullptr;
        if (!texture) continue;
        const FloatVector world{p->Position.X + offset.X, p->Position.Y + offset.Y,
                                p->Position.Z + offset.Z};
        ScreenVertex centre{};
        WorldToView(viewport, &world, &centre);
        // Behind the eye or nearer than Near the projection would be held at
        // Near and put the particle in front of everything.
        if (centre.Z < nearDepth) continue;
        float s = p->Size;
        if (p->Flags & PTF_FLICKER)
            s += (e->SizeMax - e->Size) * ((float)RandomNumber(10000) * 0.0001f);
        const float h = mask & EFM_ASPECT ? s * e->Aspect : s;
        const float x = centre.X, y = centre.Y;
        const float quad[4][2] = {{x - s, y - h}, {x + s, y - h}, {x + s, y + h}, {x - s, y + h}};
        const float triangle[3][2] = {{x, y - h}, {x + s, y - 2 * h}, {x - s, y - 2 * h}};
        const float(*at)[2] = triangles ? triangle : quad;

        if (CoordListRoom(corners) != 0) return -1;
        ScreenVertex *out = CoordListNext;
        bool inside = true;
        for (u16 k = 0; k < corners && inside; ++k) {
            ScreenVertex view = centre;
            view.X = at[k][0], view.Y = at[k][1];
            view.Intensity = FadeShade(p->Fade);
            view.Shine = 0;
            ProjectPoint(viewport, &view, &out[k]);
            inside = area.Holds(out[k]);
        }
        if (!inside) continue;
        PolygonVertexCount = corners;
        PolygonTexture = texture;
        PolygonShade = 255;
        PolygonTag = 0;
        PolygonFacet = nullptr;
        PolygonExtraA = PolygonExtraB = 0;
        PolygonExtraByte = 0;
        viewport->AddPolygon(bias, 0);
        CoordListNext += corners;
    }
    return 0;
}
