// The heading of a placed track instance, for objects that take its place.
#include "engine/core/qtypes.h"
#include "engine/core/trig.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/ram_object.h"
#include "game/track/track_geometry.h"

u16 RamObjectHeading(const char *name) {
    const RamObject *object = AddressRamObject(name, NO_HANDLE);
    if (!object) return 0xFFFF;
    // The transpose's rows are the rotation's columns: only row 2 meets (0, 0, -100).
    const Matrix &m = object->Matrix;
    i32 x = TruncateToInt(-100.0f * m.Row[2][0]);
    i32 z = TruncateToInt(-100.0f * m.Row[2][2]);
    return ArcTan2(x, z);
}
