// The instance writer: placed instances as the instance file reader takes
// them, the current object list's in list order.
#include "engine/core/file.h"
#include "engine/core/wildcard.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/object_writers.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/text_writer.h"

namespace {

// What of an instance's flags the file keeps.
constexpr u32 WRITTEN_FLAGS = ROF_CACHED | ROF_ROWS_GIVEN | ROF_SCREEN_FACING | ROF_VISIBLE;
// Matrix rows are written as whole numbers of this many parts of a unit.
constexpr float ROW_SCALE = 10000.0f;

bool InUse(const RamObject *o) {
    return o && !(o->Flags & ROF_FREE);
}

} // namespace

i16 WriteRamObject(u16 file, const RamObject *object, const char *name) {
    if (!InUse(object)) return -1;
    const RamObject &o = *object;
    TextLines out{file, 0};
    if (o.Flags & ROF_VISIBLE) out("; ON\n");
    // A record the reader found no shape for is written as one it will find
    // none for either.
    const char *shape = o.Shape ? o.Shape->Name : "NULL";
    if (o.DepthBias != 0)
        out("%s %d %d\n", shape, (int)o.Group, (int)o.DepthBias);
    else if (o.Group != 0)
        out("%s %d\n", shape, (int)o.Group);
    else
        out("%s\n", shape);
    // Rows are written for a turned matrix, angles for an unturned one; the
    // instance itself is left as it is.
    u32 flags = o.Flags;
    if (flags & (ROF_ROWS_GIVEN | ROF_ROTATED)) {
        if (IsIdentityMatrix(&o.Matrix) == 0)
            flags &= ~(u32)ROF_ROWS_GIVEN;
        else
            flags |= ROF_ROWS_GIVEN;
    }
    // A bare name reads back visible: any other flags are written out.
    const char *own = name ? name : o.Name;
    if ((flags & WRITTEN_FLAGS) != ROF_VISIBLE || o.BrightnessBias != 0)
        out("%s %d %d\n", own, (int)(flags & WRITTEN_FLAGS), (int)o.BrightnessBias);
    else
        out("%s\n", own);
    if ((o.Flags & ROF_PARENTED) && o.Parent) out("%s\n", o.Parent->Name);
    out("%d,%d,%d\n", (int)TruncateToInt(o.Position.X), (int)TruncateToInt(o.Position.Y),
        (int)TruncateToInt(o.Position.Z));
    if (flags & ROF_ROWS_GIVEN) {
        for (u16 r = 0; r < 3; ++r)
            out("%d,%d,%d\n", (int)TruncateToInt(o.Matrix.Row[r][0] * ROW_SCALE),
                (int)TruncateToInt(o.Matrix.Row[r][1] * ROW_SCALE),
                (int)TruncateToInt(o.Matrix.Row[r][2] * ROW_SCALE));
    } else {
        out("%d,%d,%d\n", (int)o.Angles[0], (int)o.Angles[1], (int)o.Angles[2]);
    }
    out("\n");
    return out.Result;
}

i16 WriteRamObjects(const char *fileName, const char *const *include, const char *const *exclude,
                    const char *mode) {
    if (!fileName || !mode || CurrentObjectList >= MAXOBJECTLISTS) return -1;
    const u16 file = FileOpen(fileName, mode);
    if (file == NO_HANDLE) return -1;
    i16 result = 0;
    for (const ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
        if (InUse(n->Object) && MatchPatternList(n->Object->Name, include, exclude) &&
            WriteRamObject(file, n->Object, nullptr) != 0)
            result = -1;
    return FileClose(file) == 0 ? result : -1;
}
