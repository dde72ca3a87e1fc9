// Saves through a temporary beside the file, renamed over it only when whole.
#include "game/shell/safe_save.h"
#include <cstdio>
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"

namespace {

// The file layer ends the program when an open fails, because its readers test
// for their files first. A save cannot know beforehand whether its temporary
// can be made, and not making it is only a failed save: the layer's report is
// held back for this open and the save makes its own.
u16 OpenTemporary(const char *name, const char *mode) {
    i32 warnings = Warnings;
    Warnings = -1;
    u16 handle = FileOpen(name, mode);
    Warnings = warnings;
    return handle;
}

i16 Fail(const SafeSave *save) {
    FileDelete(save->temporary);
    // Only a file that is there is kept; a first save leaves nothing.
    if (FileKind(save->name) == FILE_KIND_REGULAR)
        Error(ERR_MINOR, EC_FILES, "Can't save file %s. The old file is kept.\n", save->name);
    else
        Error(ERR_MINOR, EC_FILES, "Can't save file %s.\n", save->name);
    return -1;
}

} // namespace

i16 SafeSaveOpen(SafeSave *save, const char *name, const char *mode) {
    save->handle = NO_HANDLE;
    save->failed = true;
    if (MakeShellFileName(save->name, "%s", name) != 0) return -1;
    if (MakeShellFileName(save->temporary, "%s.tmp", name) != 0) return -1;
    save->handle = OpenTemporary(save->temporary, mode);
    // The open may have made the file before finding no free handle.
    if (save->handle == NO_HANDLE) return Fail(save);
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
    return ok ? 0 : Fail(save);
}
