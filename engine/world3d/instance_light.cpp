// The light of a lit instance's points, every frame it is drawn: lit now from
// the light list, left as the transform gave it, or taken from the brights
// the instance keeps, so that static scenery need not be relit.
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/highlight.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/light.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"

namespace {

u8 Biased(i32 brightness, i32 bias) {
    const i32 b = brightness + bias;
    return (u8)(b < 0 ? 0 : b > 255 ? 255 : b);
}

} // namespace

void LightRamObjectPoints(RamObject *object, const LightListNode *lights, const FloatVector4 *world,
                          ScreenVertex *view, NormalRotateRoutine rotate,
                          const ViewPort *viewport) {
    if (!object || !object->Shape || !view) return;
    const RomObject *shape = object->Shape;
    const u32 count = shape->PointCount;
    const i32 bias = 2 * (i32)object->BrightnessBias;
    u8 *kept = object->NBrights;

    // Frozen without a run to read from, the points are lit as usual.
    if ((object->Flags & ROF_BRIGHTS_FROZEN) && kept) {
        for (u32 i = 0; i < count; ++i) view[i].Intensity = Biased(kept[i], bias);
        return;
    }
    if (object->Flags & ROF_NOT_RELIT) {
        if (bias)
            for (u32 i = 0; i < count; ++i) view[i].Intensity = Biased(view[i].Intensity, bias);
        return;
    }
    if (!world || !rotate) return;
    const bool shiny = shape->Flags & SHF_SHINY;
    for (u32 i = 0; i < count; ++i) {
        ShapePoint normal{0, 0, 0};
        if (shape->Normals) rotate(&shape->Normals[i], object, &normal);
        // The run keeps the light alone: frozen, the bias is added on reading,
        // so a frozen instance looks as it did when it was last lit.
        const u8 b = CalcPointBrightness(&world[i], &normal, lights);
        view[i].Intensity = Biased(b, bias);
        if (kept) kept[i] = b;
        if (shiny) view[i].Shine = CalcSpecularLight(&world[i], &normal, lights, viewport);
    }
}
