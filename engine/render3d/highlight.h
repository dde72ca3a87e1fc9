// Highlights of shiny points and facets: each light reflected about the
// normal and compared with the viewport's line of sight.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Facet;
struct LightListNode;
struct ViewPort;

// Brightness 0..255 of a world point with its normal under the lights that are
// on: each adds (R . V) x 256 when positive, R the direction to the light
// reflected about the normal, V the viewport's forward row; the sum is held
// to 255 after each light. AmbientLight (held to 0..255) without a list. A
// light at the point or behind the surface (the normal turned from it), or a
// zero normal, adds nothing.
u8 CalcSpecularLight(const FloatVector *point, const ShapePoint *normal,
                     const LightListNode *lights, const ViewPort *viewport);
// The same for a facet, from its centre and the normal of its first three
// world points (16-byte entries, one per shape point) on its drawn side, as
// facet lighting takes it, each light adding half as much. A facet of fewer
// than three distinct points adds nothing.
u8 CalcFacetSpecular(const Facet *facet, const LightListNode *lights, const FloatVector4 *points,
                     const ViewPort *viewport);
