// A developer's check of the 3D device: one polygon node drawn on its own as a
// fan at a fixed depth, each corner in a colour of its own, whatever its
// texture says.
#include <cmath>
#include "engine/display2d/window.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/screen_vertex.h"
#include "platform/device3d.h"

namespace {

constexpr float CHECK_DEPTH = 100.0f;
// The depth as the batch writer scales it.
constexpr float DEPTH_SCALE = 0.000005f;
constexpr u32 NO_FOG = 0xFF000000;
// The most corners drawn; a node with more is refused.
constexpr u32 MOST_CORNERS = 256;

// Corner colours in turn: white, red, green, blue, yellow, magenta, cyan, grey.
constexpr u32 CORNER_COLOURS[8] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                   0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};

} // namespace

i32 WDrawTestPolygon(Window *window, const PolygonNode *node) {
    if (!node || !node->Vertices || node->VertexCount < 3 || node->VertexCount > MOST_CORNERS)
        return -1;
    ExecuteVertex v[MOST_CORNERS];
    for (u32 i = 0; i < node->VertexCount; ++i) {
        const ScreenVertex &s = node->Vertices[i];
        if (!std::isfinite(s.X) || !std::isfinite(s.Y)) return -1;
        v[i] = ExecuteVertex{s.X,        s.Y,    CHECK_DEPTH * DEPTH_SCALE, 1.0f / CHECK_DEPTH,
                             CORNER_COLOURS[i % 8], NO_FOG, 0.0f,       0.0f};
    }
    return WExecuteFan(window, v, node->VertexCount, 0);
}
