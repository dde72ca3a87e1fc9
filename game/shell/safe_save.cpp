// Saves through a temporary beside the file, renamed over it only when whole.
#include "game/shell/safe_save.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"

i16 SafeSaveOpen(SafeSave *save, const char *name, const char *mode) {
    save->handle = NO_HANDLE;
    save->failed = true;
    if (MakeShellFileName(save->name, "%s", name) != 0) return -1;
    if (MakeShellFileName(save->temporary, "%s.tmp", name) != 0) return -1;
    save->handle = FileOpen(save->temporary, mode);
    if (save->handle == NO_HANDLE) {
        // The open may have made the file before finding no free handle.
        FileDelete(save->temporary);
        return -1;
    }
    save->failed = false;
    return 0;
}

i16 SafeSaveWrite(SafeSave *save, const void *data, u32 count) {
    if (save->failed) return -1;
    if (FileWrite(save->handle, data, count) != count) save->failed = true;
    return save->failed ? -1 : 0;
}

i16 SafeSaveClose(SafeSave *save) {
    if (save->handle == NO_HANDLE) return -1;
    bool ok = !save->failed;
    if (ok && FileFlush(save->handle) != 0) ok = false;
    if (FileClose(save->handle) != 0) ok = false;
    save->handle = NO_HANDLE;
    if (ok && FileRename(save->temporary, save->name) != 0) ok = false;
    if (ok) return 0;
    FileDelete(save->temporary);
    Error(ERR_MINOR, EC_FILES, "Can't save file %s. The old file is kept.\n", save->name);
    return -1;
}
