// The instances file reader: one line state machine per record (shape, name,
// detail shapes, position or parent, angles or matrix rows) over the include
// stack; parents are found by name once every file is read.
#include "engine/world3d/instance_file.h"
#include <cmath>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/strings.h"
#include "engine/core/system.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"

namespace {

// Lines of a record; the numbers are the file format's own states.
enum InstanceState : u16 {
    IS_SHAPE = 0,    // shape name [group [depth bias]]
    IS_NAME = 1,     // instance name [flags [brightness bias]]
    IS_POSITION = 2, // x,y,z; or the parent's name, then x,y,z
    IS_ANGLES = 3,   // about X, Y, Z
    IS_ROWS = 4,     // three matrix rows
    IS_DETAIL = 5,   // four detail shapes with their switch distances
};

constexpr u32 DETAIL_STEP = 2000;    // switch distance of level i when none is given
// What a record's cache bits may say: only the reader gives a cache.
constexpr u32 CACHE_BITS = ROF_CACHED | ROF_CACHE_STALE;

struct InstanceReader {
    IncludeFile file;
    u16 list;
    u16 state;
    RamObject *object; // the record being read; null between records
    u32 flags;         // as read, with the parent bit once a parent is named
    u16 line;          // detail level or matrix row being read
    ObjectListNode *tail;
};

enum StepResult { STEP_ON, STEP_ABORT };

// A record cut short goes back to the table: it is in no list, and nothing
// else would ever free it.
void DropInstance(InstanceReader *r) {
    if (r->object) {
        ReleaseRamObject(r->object, NO_HANDLE);
        memset(r->object->Name, 0, sizeof r->object->Name);
    }
    r->object = nullptr;
    r->state = IS_SHAPE;
}

// The first shape in use of that name; reported when there is none.
RomObject *ShapeNamed(const InstanceReader *r, const char *name) {
    RomObject *shape = FindRomObject(name);
    if (!shape) {
        ErrorMessage("No such object- ", name, 1, 5);
        ErrorMessage("In file- ", r->file.Name, 1, 5);
    }
    return shape;
}

StepResult ReadShape(InstanceReader *r) {
    char name[INCLUDE_LINE_BYTES];
    int group = 0, bias = 0;
    if (ScanIncludeLine(&r->file, "%255s %d %d", name, &group, &bias) < 1) name[0] = 0;
    RamObject *o = AllocRamObject();
    if (!o) {
        ErrorMessage("No more RAM objects. Increase MaxRObjects.", "", 0, 4);
        return STEP_ABORT;
    }
    r->object = o;
    // Taken in use but in no list: nothing of the record's last use is kept.
    memset(o->Name, 0, sizeof o->Name);
    o->Position = FloatVector{};
    o->Angles[0] = o->Angles[1] = o->Angles[2] = 0;
    o->Flags = 0;
    o->Parent = nullptr;
    o->RotationCount = 0;
    o->BrightnessBias = 0;
    SetIdentityMatrix(&o->Matrix);
    o->Shape = ShapeNamed(r, name);
    o->Group = (u16)group;
    o->DepthBias = (i16)bias;
    r->state = IS_NAME;
    return STEP_ON;
}

StepResult ReadName(InstanceReader *r) {
    RamObject *o = r->object;
    char name[INCLUDE_LINE_BYTES];
    int flags = ROF_VISIBLE, bias = 0;
    if (ScanIncludeLine(&r->file, "%255s %d %d", name, &flags, &bias) < 1) name[0] = 0;
    if (strlen(name) >= NAMECHARS) {
        ErrorMessage("RAM object name too long. Increase NAMECHARS.", name, 0, 4);
        return STEP_ABORT;
    }
    strcpy(o->Name, name);
    memset(o->ParentName, 0, sizeof o->ParentName);
    o->BrightnessBias = (i8)bias;
    r->flags = (u32)flags;
    r->line = 0;
    r->state = (r->flags & ROF_DETAIL_LEVELS) ? IS_DETAIL : IS_POSITION;
    return STEP_ON;
}

void ReadDetail(InstanceReader *r) {
    RamObject *o = r->object;
    char name[INCLUDE_LINE_BYTES];
    int distance = (int)(r->line * DETAIL_STEP);
    if (ScanIncludeLine(&r->file, "%255s %d", name, &distance) < 1) name[0] = 0;
    o->DetailShapes[r->line] = CompareNoCase(name, "NULL") == 0 ? nullptr : ShapeNamed(r, name);
    o->DetailDistances[r->line] = (u32)distance;
    if (++r->line == DETAIL_LEVELS) r->state = IS_POSITION;
}

StepResult ReadPosition(InstanceReader *r) {
    RamObject *o = r->object;
    int v[3] = {0, 0, 0};
    const i32 n = ScanIncludeLine(&r->file, "%d,%d,%d", &v[0], &v[1], &v[2]);
    if (n == 3) {
        o->Position = FloatVector{(float)v[0], (float)v[1], (float)v[2]};
        r->line = 0;
        r->state = (r->flags & ROF_ROWS_GIVEN) ? IS_ROWS : IS_ANGLES;
        return STEP_ON;
    }
    char word[INCLUDE_LINE_BYTES];
    if (n == 0 && ScanIncludeLine(&r->file, "%255s", word) == 1) {
        if (strlen(word) >= NAMECHARS) {
            ErrorMessage("Parent RAM object name too long.", word, 0, 4);
            return STEP_ABORT;
        }
        // A later parent replaces the one named before, after the report; the
        // parents are checked for loops once every file is read.
        if (o->ParentName[0])
            ErrorMessage("Object cannot have more than one parent.", o->Name, 1, 5);
        strcpy(o->ParentName, word);
        r->flags |= ROF_PARENTED;
        return STEP_ON;
    }
    Printf("%d\n", n < 0 ? 0 : n);
    ErrorMessage("Error scanning for RAM object position :", r->file.Line, 1, 5);
    return STEP_ON;
}

// Links the finished record at the tail of the list, then gives it a cache
// when it asks for one and the pool has room. A record that has no cache
// keeps no cache bit: the renderer would read or fill a cache that is not
// there.
StepResult Complete(InstanceReader *r) {
    RamObject *o = r->object;
    RefitBrights(o);
    ObjectListNode *node = TakeObjectListNode();
    if (!node) {
        ErrorMessage("No more RAM object list nodes. Increase MaxRObjects.", "", 0, 4);
        return STEP_ABORT;
    }
    node->Object = o;
    node->Prev = r->tail;
    if (r->tail)
        r->tail->Next = node;
    else
        ObjectLists[r->list] = node;
    r->tail = node;
    o->Flags &= ~CACHE_BITS;
    if (r->flags & ROF_CACHED) {
        o->Cache = TakeCacheCoords(o->Shape ? o->Shape->PointCount : 0);
        if (o->Cache) o->Flags |= ROF_CACHED | ROF_CACHE_STALE;
    }
    r->object = nullptr;
    r->state = IS_SHAPE;
    return STEP_ON;
}

StepResult ReadAngles(InstanceReader *r) {
    RamObject *o = r->object;
    int a[3] = {0, 0, 0};
    if (ScanIncludeLine(&r->file, "%d,%d,%d", &a[0], &a[1], &a[2]) != 3)
        ErrorMessage("Error scanning for RAM object pitch, roll, yaw :", r->file.Line, 1, 5);
    for (u16 k = 0; k < 3; ++k) o->Angles[k] = (u16)a[k];
    o->Flags = (r->flags & ~(u32)ROF_FREE) | ROF_ROWS_GIVEN;
    o->Parent = nullptr;
    o->RotationCount = 0;
    SetIdentityMatrix(&o->Matrix);
    if (a[0] || a[1] || a[2]) {
        MakeRotationMatrix(o->Angles[0], o->Angles[1], o->Angles[2], &o->Matrix);
        o->Flags |= ROF_ROTATED;
    }
    return Complete(r);
}

StepResult ReadRow(InstanceReader *r) {
    RamObject *o = r->object;
    int v[3] = {0, 0, 0};
    if (ScanIncludeLine(&r->file, "%d,%d,%d", &v[0], &v[1], &v[2]) != 3)
        ErrorMessage("Error scanning for RAM object vector :", r->file.Line, 1, 5);
    const double length =
        std::sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
    float *row = o->Matrix.Row[r->line];
    for (u16 k = 0; k < 3; ++k) row[k] = length > 0 ? (float)(v[k] / length) : 0.0f;
    row[3] = 0.0f;
    if (++r->line < 3) return STEP_ON;
    o->Flags = (r->flags & ~(u32)ROF_FREE) | ROF_ROTATED;
    o->Parent = nullptr;
    o->RotationCount = 0;
    return Complete(r);
}

StepResult Step(InstanceReader *r) {
    switch (r->state) {
    case IS_SHAPE:
        return ReadShape(r);
    case IS_NAME:
        return ReadName(r);
    case IS_DETAIL:
        ReadDetail(r);
        return STEP_ON;
    case IS_POSITION:
        return ReadPosition(r);
    case IS_ANGLES:
        return ReadAngles(r);
    default:
        return ReadRow(r);
    }
}

i16 ReadFiles(InstanceReader *r) {
    i16 opened;
    while ((opened = OpenNextIncludeFile(&r->file)) > 0) {
        r->state = IS_SHAPE;
        i16 kind;
        while ((kind = ReadIncludeLine(&r->file, 0)) != INCLUDE_LINE_END) {
            if (kind != INCLUDE_LINE_RECORD) continue;
            if (Step(r) == STEP_ABORT) return -1;
        }
        if (r->state != IS_SHAPE) {
            ErrorMessage("Incomplete structure in RAM objects file.", "", 1, 5);
            DropInstance(r);
        }
    }
    if (opened < 0) {
        ErrorMessage("Error opening : ", r->file.Name, 1, 7);
        return -1;
    }
    return (i16)r->list;
}

// The parent would carry the instance itself somewhere up its chain.
bool WouldCarryItself(const RamObject *o, const RamObject *parent) {
    const RamObject *a = parent;
    for (i32 steps = 0; a && steps <= MaxRObjects; ++steps) {
        if (a == o) return true;
        a = (a->Flags & ROF_PARENTED) ? a->Parent : nullptr;
    }
    return false;
}

// Parents of the records this read made, in list order, found anywhere in
// the list; then their parent-name bytes become frame slots, all zero.
void FindParents(InstanceReader *r, ObjectListNode *first) {
    for (ObjectListNode *n = first; n; n = n->Next) {
        RamObject *o = n->Object;
        if (!o || (o->Flags & ROF_FREE)) continue;
        if (o->Flags & ROF_PARENTED) {
            RamObject *parent = FindRamObject(o->ParentName, r->list);
            if (!parent) {
                ErrorMessage("Couldn't find parent object.", o->ParentName, 1, 5);
                o->Flags &= ~ROF_PARENTED;
                o->Parent = nullptr;
            } else if (WouldCarryItself(o, parent)) {
                ErrorMessage("Object cannot be its own parent.", "", 1, 5);
                o->Flags &= ~ROF_PARENTED;
                o->Parent = nullptr;
            } else {
                o->Parent = parent;
            }
        }
        memset(o->ParentName, 0, sizeof o->ParentName);
    }
}

} // namespace

i16 ReadRamObjects(const char *file, i16 list) {
    if (!(SystemFlags & SF_3D_OPEN) || !RamObjects || !ObjectListNodes) {
        ErrorMessage("Need to call Open3d() before reading RAM objects.", "", 0, 2);
        return -1;
    }
    if (list == -1) {
        list = OpenObjectList();
        if (list < 0) {
            ErrorMessage("No more object handles.", "", 0, 5);
            return -1;
        }
    }
    if (list < 0 || list >= (i16)MAXOBJECTLISTS) return -1;
    CurrentObjectList = (u16)list;
    InstanceReader r{};
    r.list = (u16)list;
    r.tail = ObjectLists[list];
    while (r.tail && r.tail->Next) r.tail = r.tail->Next;
    ObjectListNode *before = r.tail;
    if (OpenObjectFile(file, &r.file) != 0) return -1;
    i16 result = ReadFiles(&r);
    DropInstance(&r);
    CloseIncludeStack(&r.file);
    FindParents(&r, before ? before->Next : ObjectLists[list]);
    return result;
}
