// Saves that replace their file only once the new contents are wholly on disc:
// written to "<name>.tmp" beside it, flushed, closed and renamed over it.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/structure_file.h"

struct SafeSave {
    u16 handle;
    bool failed;
    char name[SHELL_NAME_BYTES];
    char temporary[SHELL_NAME_BYTES];
};

// 0 / -1 (nothing left behind on -1).
i16 SafeSaveOpen(SafeSave *save, const char *name, const char *mode);
// Failures are remembered for SafeSaveClose; -1 once anything has failed.
i16 SafeSaveWrite(SafeSave *save, const void *data, u32 count);
// 0 when the file now holds everything written; -1 when the old file stays
// (the temporary is removed).
i16 SafeSaveClose(SafeSave *save);
