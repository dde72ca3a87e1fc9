// Highlights: the light each lamp reflects off shiny points and facets
// towards the eye.
#include "engine/render3d/highlight.h"
#include <cmath>
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/shape.h"

namespace {

// Unit length in place; false for a vector without a direction (zero, or too
// large or small to measure), which must add no light.
bool Normalise(FloatVector *v) {
    const float length = FloatVectorLength(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    v->X = v->X / length;
    v->Y = v->Y / length;
    v->Z = v->Z / length;
    return true;
}

float Dot(const FloatVector &a, const FloatVector &b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

u8 Ambient() {
    return (u8)(AmbientLight < 0 ? 0 : AmbientLight > 255 ? 255 : AmbientLight);
}

// The lights' sum at a point with normal n; each light's term times weight.
u8 Highlight(const FloatVector &point, FloatVector n, const LightListNode *lights,
             const ViewPort *vp, float weight) {
    if (!Normalise(&n)) return 0;
    const FloatVector sight{vp->ViewMatrix.Row[2][0], vp->ViewMatrix.Row[2][1],
                            vp->ViewMatrix.Row[2][2]};
    float sum = 0.0f;
    for (const LightListNode *node = lights; node; node = node->Next) {
        const Light *light = node->Light;
        if (!light || !(light->Flags & LF_ON)) continue;
        FloatVector position, target;
        ShapePoint direction;
        CalcLightVector(light, &position, &target, &direction);
        FloatVector l{point.X - position.X, point.Y - position.Y, point.Z - position.Z};
        if (!Normalise(&l)) continue;
        // The reflection is the same for either side of the surface; a light
        // behind it (on the side the normal turns from) shines on nothing.
        const float facing = Dot(n, l);
        if (!(facing < 0.0f)) continue;
        const float twice = 2.0f * facing;
        FloatVector r{n.X * twice - l.X, n.Y * twice - l.Y, n.Z * twice - l.Z};
        if (!Normalise(&r)) continue;
        const float s = Dot(r, sight) * 256.0f * weight;
        if (s > 0.0f) sum = sum + s;
        if (sum > 255.0f) sum = 255.0f;
    }
    return (u8)sum;
}

} // namespace

u8 CalcSpecularLight(const FloatVector *point, const ShapePoint *normal,
                     const LightListNode *lights, const ViewPort *viewport) {
    if (!lights) return Ambient();
    const FloatVector n{(float)normal->X, (float)normal->Y, (float)normal->Z};
    return Highlight(*point, n, lights, viewport, 1.0f);
}

u8 CalcFacetSpecular(const Facet *facet, const LightListNode *lights, const FloatVector4 *points,
                     const ViewPort *viewport) {
    if (!lights) return Ambient();
    const u32 count = facet->PointCount < MAXFACETPOINTS ? facet->PointCount : MAXFACETPOINTS;
    if (count < 3) return 0;
    FloatVector centre{0.0f, 0.0f, 0.0f};
    for (u32 k = 0; k < count; ++k) {
        const FloatVector4 &p = points[facet->Points[k]];
        centre = FloatVector{centre.X + p.X, centre.Y + p.Y, centre.Z + p.Z};
    }
    centre = FloatVector{centre.X / (float)count, centre.Y / (float)count, centre.Z / (float)count};
    // Taken as facet lighting takes it, to the side that is drawn.
    FloatVector n;
    CalcFloatNormal(&points[facet->Points[2]], &points[facet->Points[1]], &points[facet->Points[0]],
                    &n);
    return Highlight(centre, n, lights, viewport, 0.5f);
}
