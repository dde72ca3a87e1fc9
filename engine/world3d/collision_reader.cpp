// The collision file reader: boxes of a header line ("id" or "id,second id")
// and eight corner lines, filed under a free handle, newest first, and a search
// tree built over them. A read that cannot finish keeps nothing.
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/include_stack.h"

namespace {

struct BoxReader {
    u16 handle;
    u16 makeCubes;
    RomObject *model;      // the shape visible boxes copy, or null
    CollisionVolume *open; // the box being read, not yet filed
    u16 corner;            // corners read of the open box
    u16 boxes;             // boxes made visible so far
    CollisionCorner corners[COLLISION_CORNERS];
};

bool StartBox(BoxReader &r, const IncludeFile &file) {
    CollisionVolume *v = AllocCollisionVolume();
    if (!v) {
        ErrorMessage("No more room for collisions. Increase MaxCollisionVols.", "", 0, 4);
        return false;
    }
    v->Flags = (u16)((v->Flags & ~CVF_FREE) | CVF_ENABLED);
    int id = 0, second = NO_SECOND_ID;
    if (ScanIncludeLine(&file, "%d,%d", &id, &second) < 2) second = NO_SECOND_ID;
    v->Id = (i16)id;
    v->SecondId = (u16)second;
    r.open = v;
    r.corner = 0;
    return true;
}

bool AddCorner(BoxReader &r, const IncludeFile &file) {
    int x = 0, y = 0, z = 0;
    ScanIncludeLine(&file, "%d,%d,%d", &x, &y, &z);
    r.corners[r.corner++] = CollisionCorner{x, y, z};
    if (r.corner < COLLISION_CORNERS) return true;
    if (r.makeCubes) Printf("%d\n", r.boxes++);
    BuildCollisionPlanes(r.open, r.corners);
    if (r.makeCubes && r.model) MakeCollisionCube(r.model, r.corners, r.open->Id, r.boxes);
    if (AddCollisionToList(r.open, r.handle) != 0) return false;
    r.open = nullptr;
    return true;
}

// Every file of the read, each of which must end between boxes.
bool ReadBoxes(BoxReader &r, IncludeFile &file) {
    i16 opened;
    while ((opened = OpenNextIncludeFile(&file)) > 0) {
        i16 kind;
        while ((kind = ReadIncludeLine(&file, 0)) != INCLUDE_LINE_END) {
            if (kind != INCLUDE_LINE_RECORD) continue;
            if (!(r.open ? AddCorner(r, file) : StartBox(r, file))) return false;
        }
        if (r.open) {
            ErrorMessage("Incomplete structure in Collision file.", "", 1, 5);
            return false;
        }
    }
    return opened == 0;
}

} // namespace

u16 ReadCollisions(const char *name, u16 makeCubes) {
    if (!(SystemFlags & SF_3D_OPEN)) {
        ErrorMessage("Need to call Open3d() before reading collisions.", "", 0, 2);
        return 0xFFFF;
    }
    BoxReader r{};
    r.makeCubes = makeCubes;
    r.model = makeCubes ? FindCollisionCubeModel() : nullptr;
    r.handle = 0;
    while (r.handle < MAXCOLLISIONHANDLES && CollisionLists[r.handle]) ++r.handle;
    if (r.handle == MAXCOLLISIONHANDLES) {
        ErrorMessage("No more collision handles.", "", 0, 5);
        return 0xFFFF;
    }
    IncludeFile file;
    if (OpenObjectFile(name, &file) != 0) return 0xFFFF;
    const bool read = ReadBoxes(r, file);
    CloseIncludeStack(&file);
    if (!read) {
        // The boxes filed so far and a box cut short go back, so that the
        // handle is free again and nothing is left for nobody to release.
        if (r.open) r.open->Flags |= CVF_FREE;
        FreeCollisions(r.handle);
        return 0xFFFF;
    }
    if (!CollisionTreeRoots[r.handle]) BuildCollisionTree(r.handle);
    return r.handle;
}
