// The ROM file id table: one entry per shape file read (its name and the ids of
// the files it included), so a whole file's shapes can be found and freed.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/shape.h"

// Every entry's name emptied and its include list ended at once; 0.
i16 ClearRomFileIds();
i16 ResetRomFileIds();
// Appends an id to an entry's include list: 0, -1 when the list is full (or
// either id is not an entry).
i16 AddIncludeId(u16 fileId, u16 includedId);
// The first entry with an empty name, or 0xFFFF.
u16 FreeRomFileId();
// Names an entry; a name longer than an entry holds is cut. 0, -1 for no entry.
i16 SetRomFileName(u16 fileId, const char *name);
// The entry whose name equals name byte for byte, or 0xFFFF (also for "").
u16 FindRomFileId(const char *name);

// The shape reader's two ways of taking an id: a file being read takes the
// entry of its name when there is one, an include line always a new entry.
// When every entry is named: "No more ROM File Ids. Increase MAXROMFILEIDS."
// (fatal) and 0xFFFF.
u16 TakeRomFileId(const char *name);
u16 NewRomFileId(const char *name);
