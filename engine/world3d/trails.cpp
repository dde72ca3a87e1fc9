// Trails: the pool of ribbon points, making and ending trails, and the ring
// of points each keeps, the newest replacing the oldest once it is full.
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"

namespace {

constexpr i16 TRAIL_DEPTH_BIAS = (i16)63536; // 2000 nearer: over the road it lies on

struct TrailState {
    u16 Number; // of the next trail's instance name
};
TrailState State;

// The shape of the trail a RAM object handle reaches.
RomObject *TrailShape(i16 handle) {
    if (handle < 0 || handle >= (i16)MAXRAMOBJECTHANDLES) return nullptr;
    const RamObject *o = RamObjectHandles[handle];
    if (!o || (o->Flags & ROF_FREE)) return nullptr;
    RomObject *shape = o->Shape;
    if (!shape || (shape->Flags & SHF_FREE) || shape->Kind != SHAPE_TRAIL || !shape->TrailRing)
        return nullptr;
    return shape;
}

// The points back in the pool, the instance destroyed through its own list
// while it still shows the trail, the shape released.
void DestroyTrailShape(RomObject *shape) {
    for (u16 k = 0; k < shape->RingSize; ++k) {
        shape->TrailRing[k].Texture = nullptr;
        shape->TrailRing[k].Flags = TRF_FREE;
    }
    RamObject *o = shape->TrailObject;
    if (o && !(o->Flags & ROF_FREE) && o->Shape == shape)
        DestroyRamObjectInList(o, shape->TrailList);
    ReleaseMadeShape(shape);
}

void DestroyLiveTrails() {
    for (i32 i = 0; RomObjects && i < MaxObjects; ++i) {
        RomObject &s = RomObjects[i];
        if (!(s.Flags & SHF_FREE) && s.Kind == SHAPE_TRAIL && s.TrailRing) DestroyTrailShape(&s);
    }
}

Texture *TextureOf(u16 handle) {
    return handle < MAXTEXTUREHANDLES ? TextureHandles[handle] : nullptr;
}

void SetPoint(TrailPoint &at, const float left[4], const float right[4], Texture *texture) {
    at.Left = FloatVector4{{left[0], left[1], left[2]}, left[3]};
    at.Right = FloatVector4{{right[0], right[1], right[2]}, right[3]};
    at.Texture = texture;
}

} // namespace

// Only the open layer keeps a pool: its close is what gives it back.
i16 OpenTrails() {
    if (!(SystemFlags & SF_3D_OPEN)) return -1;
    if (Trails) {
        DestroyLiveTrails();
    } else {
        Trails = AllocRecords3d<TrailPoint>(MaxTrails, "Memory for trails..\n");
        if (!Trails && MaxTrails > 0) return -1;
    }
    for (i32 i = 0; i < MaxTrails; ++i) Trails[i] = TrailPoint{{}, {}, nullptr, TRF_FREE};
    return 0;
}

void FreeTrails() {
    if (!Trails) return;
    DestroyLiveTrails();
    Release3d(Trails);
}

TrailPoint *AllocTrailPoints(i32 count) {
    if (!Trails || count <= 0 || count > MaxTrails) return nullptr;
    i32 run = 0;
    for (i32 i = 0; i < MaxTrails; ++i) {
        run = (Trails[i].Flags & TRF_FREE) ? run + 1 : 0;
        if (run < count) continue;
        TrailPoint *first = &Trails[i - count + 1];
        for (i32 k = 0; k < count; ++k) first[k] = TrailPoint{};
        return first;
    }
    return nullptr;
}

i16 CreateTrail(i16 segments) {
    RomObject *shape = AllocRomObject();
    if (!shape) return NO_TRAIL;
    shape->Kind = SHAPE_TRAIL;
    shape->Draw = DrawTrail;
    shape->Flags = 0;
    shape->DepthOffset = 0;
    strncpy(shape->Name, "_QENTRROM", NAMECHARS - 1);
    const i32 size = (i32)segments + 1;
    shape->TrailRing = AllocTrailPoints(size);
    if (!shape->TrailRing) {
        Printf("Error allocating trails...\n");
        ReleaseMadeShape(shape);
        return NO_TRAIL;
    }
    shape->RingSize = (u16)size;
    shape->RingStart = shape->RingUsed = 0;

    char name[32];
    snprintf(name, sizeof name, "_QENTR%u", (unsigned)State.Number);
    RamObject *o = PlaceMadeInstance(shape, name);
    if (!o) {
        DestroyTrailShape(shape);
        return NO_TRAIL;
    }
    ++State.Number;
    o->DepthBias = TRAIL_DEPTH_BIAS;
    shape->TrailObject = o;
    shape->TrailList = CurrentObjectList;

    u16 slot = 0;
    while (slot < MAXRAMOBJECTHANDLES && RamObjectHandles[slot]) ++slot;
    if (slot == MAXRAMOBJECTHANDLES) {
        ErrorMessage("No more RAM object handles. Increase MAXRAMOBJECTHANDLES.", "", 0, 4);
        // Should the report return, a trail no handle reaches is not kept.
        State.Number = 0xFFFF;
        DestroyTrailShape(shape);
        return NO_TRAIL;
    }
    // The slot holds the instance itself: a lookup by name would find an older
    // trail that happens to share the name.
    RamObjectHandles[slot] = o;
    State.Number = slot;
    return (i16)slot;
}

i16 DestroyTrail(i16 handle) {
    RomObject *shape = TrailShape(handle);
    if (!shape) return -1;
    DestroyTrailShape(shape);
    return 0;
}

i16 AddTrailPoint(i16 handle, const float left[][4], const float right[][4], u16 texture,
                  i16 count) {
    RomObject *shape = TrailShape(handle);
    if (!shape || (count > 0 && (!left || !right))) return -1;
    Texture *t = TextureOf(texture);
    for (i16 k = 0; k < count; ++k) {
        TrailPoint *at;
        if (shape->RingUsed == shape->RingSize) {
            at = &shape->TrailRing[shape->RingStart];
            shape->RingStart = (u16)((shape->RingStart + 1) % shape->RingSize);
        } else {
            at = &shape->TrailRing[shape->RingUsed++];
        }
        SetPoint(*at, left[k], right[k], t);
    }
    return 0;
}

i16 UpdateTrailPoint(i16 handle, const float left[4], const float right[4], u16 texture) {
    RomObject *shape = TrailShape(handle);
    if (!shape || shape->RingUsed == 0 || !left || !right) return -1;
    u16 newest;
    if (shape->RingUsed == shape->RingSize)
        newest = shape->RingStart ? (u16)(shape->RingStart - 1) : (u16)(shape->RingSize - 1);
    else
        newest = (u16)(shape->RingUsed - 1);
    SetPoint(shape->TrailRing[newest], left, right, TextureOf(texture));
    return 0;
}
