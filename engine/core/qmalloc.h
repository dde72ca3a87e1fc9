// Tagged block allocator: every block is registered, tagged and guarded.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 QMallocArrayCount = 800;
constexpr u32 LMallocArrayCount = 50;

void *QMalloc(u32 size, const char *tag);
void *QMallocAlt(u32 size, const char *tag);
i32 QFree(void *block);
i32 QFreeIfSet(void *block);
u32 QMallocSize(void *block);
u32 LMallocSize(void *block);
i32 IsQMalloced(void *block);
i32 IsLMalloced(void *block);
u64 QMallocUsage();
// Calls of QMalloc since the program started, successful or not: per-frame
// paths are checked to make none.
u64 QMallocCalls();
u32 QMallocNotFatal();
u32 QMallocFatal();
i32 QMallocIsFatal();
i32 WriteMallocLogLine(i32 slot, u32 size, const char *tag, const char *kind);
i32 WriteMallocLogFree(i32 slot, u32 size, const char *kind);
i32 FindMallocLogLine(const char *prefix, i32 slot, char *line);
i32 OpenQMallocTables();
i32 OpenLMallocTables();
i32 ReportQMallocLeaks();
i32 ReportLMallocLeaks();
// Forgets the log's first write of the run (tests start a fresh run).
void ResetMallocLogState();
