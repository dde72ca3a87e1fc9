// The reference copy of the facet and point brightness (reference_brightness.cpp).
#pragma once
#include "engine/world3d/light.h"

namespace reference_light {

u8 FacetBrightness(const Facet *facet, const LightListNode *lights, const FloatVector4 *worldPoints);
u8 PointBrightness(const FloatVector *point, const ShapePoint *normal, const LightListNode *lights);

} // namespace reference_light
