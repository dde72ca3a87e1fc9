// Bitmap groups: the pictures of one archive loaded under one tag and closed together.
#include "engine/display2d/bitmap_group.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/archive_pictures.h"
#include "engine/display2d/bitmap.h"

namespace {

constexpr i16 MAX_GROUP_TAG = 127; // the tag is kept as a signed byte

struct GroupState {
    BitmapGroup groups[MAXBITMAPGROUPS];
};
GroupState G;

// Also the undo step of a failed OpenBitmapGroup: with BG_FREE set and the block pointer null, the
// record can be picked again and has nothing left to release.
void MakeFree(BitmapGroup &g) {
    g.Tag = 0;
    g.Flags = BG_FREE;
    g.GraphicsBlock = nullptr;
    g.Size = 0;
}

} // namespace

// Must run before the first OpenBitmapGroup. The records start zeroed, and Flags 0 reads as open,
// so without this call no group would be found free.
i16 InitBitmapGroups() {
    for (BitmapGroup &g : G.groups) MakeFree(g);
    return 0;
}

i16 OpenBitmapGroup(const char *archive, i16 tag, u16 flags) {
    if (tag < 0 || tag > MAX_GROUP_TAG) {
        ErrorMessage("Bitmap group tag outside 0..127 :", archive ? archive : "", 2, 7);
        return -1;
    }
    i16 group = 0;
    while (group < (i16)MAXBITMAPGROUPS && !(G.groups[group].Flags & BG_FREE)) group++;
    if (group == (i16)MAXBITMAPGROUPS) {
        ErrorMessage("No more free bitmap groups.", "Increase MAXBITMAPGROUPS.", 0, 7);
        return -1;
    }
    BitmapGroup &g = G.groups[group];
    // Clearing BG_FREE claims the record before the archive is read; a null archive or a failed
    // read hands it back through MakeFree.
    g.Flags = 0;
    g.Tag = (u16)tag;
    BzipResults results;
    // The pictures get the group's own tag, which is how CloseBitmapGroup finds them again.
    if (!archive || ReadBzipArchive(archive, "*.*", (u8)tag, &results, flags) != 0) {
        MakeFree(g);
        return -1;
    }
    g.GraphicsBlock = results.PictureBlock;
    g.Size = results.PictureBlock ? results.PictureMemory : 0;
    if (g.GraphicsBlock) g.Flags |= BG_OWNS_BLOCK;
    return group;
}

i16 CloseBitmapGroup(i16 group) {
    if (group < 0 || group >= (i16)MAXBITMAPGROUPS) return -1;
    BitmapGroup &g = G.groups[group];
    // A second close stops here, so the block is released once.
    if (g.Flags & BG_FREE) return -1;
    // The pictures point into the block: they go first.
    CloseBitmapsByTag(g.Tag);
    if ((g.Flags & BG_OWNS_BLOCK) && g.GraphicsBlock) QFree(g.GraphicsBlock);
    MakeFree(g);
    return 0;
}

i16 CloseAllBitmapGroups() {
    for (i16 k = 0; k < (i16)MAXBITMAPGROUPS; k++)
        if (!(G.groups[k].Flags & BG_FREE)) CloseBitmapGroup(k);
    return 0;
}
