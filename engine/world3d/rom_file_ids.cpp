// The ROM file id table's upkeep.
#include "engine/world3d/rom_file_ids.h"
#include <cstring>
#include "engine/core/error.h"

// Keeps a fixed table of shape files, in which an entry's index is its id and an empty name marks
// it free. Reading a file looks its name up and takes a free entry if there is none; AddIncludeId
// then extends that entry's list, which ends at 0xFFFF or at its full length.
i16 ClearRomFileIds() {
    for (RomFileIdEntry &e : RomFileIds) {
        e.Name[0] = 0;
        e.Includes[0] = 0xFFFF;
    }
    return 0;
}

i16 ResetRomFileIds() {
    return ClearRomFileIds();
}

i16 AddIncludeId(u16 fileId, u16 includedId) {
    if (fileId >= MAXROMFILEIDS || includedId >= MAXROMFILEIDS) return -1;
    u16 *list = RomFileIds[fileId].Includes;
    u16 at = 0;
    while (at < MAXROMFILEINCLUDES && list[at] != 0xFFFF) ++at;
    if (at == MAXROMFILEINCLUDES) return -1;
    list[at] = includedId;
    // A list filled to its last place has no end mark, so readers must also stop at
    // MAXROMFILEINCLUDES.
    if (at + 1 < MAXROMFILEINCLUDES) list[at + 1] = 0xFFFF;
    return 0;
}

u16 FreeRomFileId() {
    for (u16 id = 0; id < MAXROMFILEIDS; ++id)
        if (!RomFileIds[id].Name[0]) return id;
    return 0xFFFF;
}

i16 SetRomFileName(u16 fileId, const char *name) {
    if (fileId >= MAXROMFILEIDS || !name) return -1;
    char *to = RomFileIds[fileId].Name;
    size_t n = strnlen(name, ROMFILEID_NAMECHARS - 1);
    memcpy(to, name, n);
    to[n] = 0;
    return 0;
}

u16 FindRomFileId(const char *name) {
    // An empty name would otherwise match the first free entry.
    if (!name || !name[0]) return 0xFFFF;
    for (u16 id = 0; id < MAXROMFILEIDS; ++id)
        if (strcmp(RomFileIds[id].Name, name) == 0) return id;
    return 0xFFFF;
}

u16 NewRomFileId(const char *name) {
    u16 id = FreeRomFileId();
    if (id == 0xFFFF) {
        ErrorMessage("No more ROM File Ids. Increase MAXROMFILEIDS.", "", 0, 4);
        return 0xFFFF;
    }
    SetRomFileName(id, name);
    // A free entry is known by its name alone and may still hold an old include list.
    RomFileIds[id].Includes[0] = 0xFFFF;
    return id;
}

u16 TakeRomFileId(const char *name) {
    u16 id = FindRomFileId(name);
    return id != 0xFFFF ? id : NewRomFileId(name);
}
