// The fast test that sorts screen polygons into wholly inside (drawn as they
// are), certainly outside (dropped) and the rest (clipped).
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/screen_vertex.h"

i16 ClipTestPolygon(u16 count, const ScreenVertex *vertices, float farDepth, float nearDepth) {
    if (count == 0 || !vertices) return 1;
    const float left = (float)ClipLeft(), top = (float)ClipTop();
    const float right = (float)ClipRight, bottom = (float)ClipBottom;
    auto code = [&](const ScreenVertex &v) -> u8 {
        return (u8)((v.X < left ? CLIP_LEFT : 0) | (v.X > right ? CLIP_RIGHT : 0) |
                    (v.Y > bottom ? CLIP_BOTTOM : 0) | (v.Y < top ? CLIP_TOP : 0) |
                    (v.Z < nearDepth ? CLIP_NEAR : 0) | (v.Z > farDepth ? CLIP_FAR : 0));
    };
    // An edge between an inside and an outside vertex, or between two outside
    // ones that no single boundary has both beyond, may cross the view.
    u8 previous = code(vertices[count - 1]);
    u8 all = 0;
    for (u16 i = 0; i < count; ++i) {
        const u8 c = code(vertices[i]);
        if (c ? !(c & previous) : previous != 0) return 0;
        all |= c;
        previous = c;
    }
    if (!all) return 1;
    // Outside vertices all round the screen may still surround it.
    const u8 edges = CLIP_LEFT | CLIP_RIGHT | CLIP_BOTTOM | CLIP_TOP;
    return (all & edges) == edges ? 0 : -1;
}
