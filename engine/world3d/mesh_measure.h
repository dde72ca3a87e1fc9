// How large a shape made per frame would be on screen: the measure that the
// screen-size level of detail compares with its switch values.
#pragma once
#include "engine/core/qtypes.h"

struct ViewPort;
struct RamObject;
struct RomObject;

// The shape's bounds, placed as the instance is (at its shape's scale; an
// instance with parents through CurrentMatrix, which its drawer has composed),
// measured on the viewport's screen. By the bounds type: a
// point box's eight corners, or a mesh's grid box (x 0 .. points across x cell
// width, z 0 .. -(points down x cell depth), the height range), give the whole
// pixels spanned across and down and depth2, the squared length of the box's
// diagonal; a sphere (centre in the first three bounds values, radius in the
// fourth) gives its diameter in pixels at its centre's depth, no nearer than
// Near, for both, and its squared diameter. 0, or -1 without the instance or
// the shape, for a shape without valid bounds (SHF_BOUNDS) or of another
// bounds type. Sets CoordScale for a shape with a scale exponent.
i16 MeasureMeshOnScreen(const ViewPort *viewport, const RamObject *instance, const RomObject *shape,
                        i32 *width, i32 *height, float *depth2);
