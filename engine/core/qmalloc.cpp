// Tagged block allocator: a fixed table of registered blocks, each ending in a
// four-byte guard, with an optional log that names every block by its tag.
#include "engine/core/qmalloc.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/host_fs.h"

namespace {

// Hands out malloc blocks with four guard bytes appended and enters each in the first empty slot
// of a fixed table. Freeing looks the address up there, checks the guard and empties the slot. The
// slot number ties everything together: it indexes address and size and starts each log line. The
// tables must be opened before the first allocation, because without them no slot is found and
// QMalloc reports an overflow. The leak reports release whatever is still registered and then the
// tables themselves.
struct AllocatorState {
    void **blocks;   // QMallocArray
    u32 *sizes;      // QMallocArraySize: requested + 4
    void **lBlocks;  // LMallocArray (nothing in the engine fills it)
    u32 *lSizes;
    u16 *lIds;
    u16 logStarted;
    u64 calls;       // QMalloc calls, never reset
    char logPath[4096];  // absolute path of malloc.log, fixed at its first write
};
AllocatorState A;

const char GUARD[4] = {'A', 'B', 'C', 'D'};
const char *const KIND = "Extended Memory.";
const char *const FREED_KIND = "[Extended Memory.]";

// The first successful call truncates the log and writes its heading. Later calls append through
// the stored absolute path, so a change of working directory does not split the log. The caller
// closes the file.
FILE *OpenMallocLog() {
    if (!A.logStarted) {
        FILE *log = HostFopen("malloc.log", "wt");
        if (!log) return nullptr;
        char cwd[4000];
        if (getcwd(cwd, sizeof cwd))
            snprintf(A.logPath, sizeof A.logPath, "%s/malloc.log", cwd);
        A.logStarted = 1;
        fputs("\n *** Latest Mallocs ***\n\n", log);
        return log;
    }
    return fopen(A.logPath, "a");
}

// Null is refused before the scan because empty slots hold null and would match it.
i32 FindSlot(void *block) {
    if (!A.blocks || !block) return -1;
    for (u32 i = 0; i < QMallocArrayCount; ++i)
        if (A.blocks[i] == block) return (i32)i;
    return -1;
}

// The second text of a guard or leak report: the block's allocation line when the
// log is on, otherwise its slot number.
void BuildHint(i32 slot, const char *prefix, char *hint) {
    // hint must hold 256 bytes, since a log line of up to that length, terminator included, is
    // copied into it. A line that cannot be found leaves the hint empty.
    if (SystemFlags & SF_MALLOC_LOG) {
        if (FindMallocLogLine(prefix, slot, hint) != 0) hint[0] = 0;
    } else {
        snprintf(hint, 256, "[Index : %d]", slot);
    }
}

// Like the configuration-mode line reader: the line ends at ";", "*" or the
// newline and loses its trailing blanks.
void TrimLogLine(char *line) {
    // Without any of these characters strcspn gives the full length, and the write merely repeats
    // the terminator.
    line[strcspn(line, ";*\n\r")] = 0;
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) line[--n] = 0;
}

} // namespace

i32 OpenQMallocTables() {
    // calloc matters here: a null address marks a slot as free, and a zero size adds nothing to
    // the usage total.
    A.blocks = (void **)calloc(QMallocArrayCount, sizeof(void *));
    if (!A.blocks) ErrorMessage("Error in Malloc :", "Memory for QMallocArray.", 0, 7);
    A.sizes = (u32 *)calloc(QMallocArrayCount, sizeof(u32));
    if (!A.sizes) ErrorMessage("Error in Malloc :", "Memory for QMallocArraySize.", 0, 7);
    return A.blocks && A.sizes ? 0 : -1;
}

i32 OpenLMallocTables() {
    A.lBlocks = (void **)calloc(LMallocArrayCount, sizeof(void *));
    if (!A.lBlocks) ErrorMessage("Error in Malloc :", "Memory for LMallocArray.", 0, 7);
    A.lSizes = (u32 *)calloc(LMallocArrayCount, sizeof(u32));
    if (!A.lSizes) ErrorMessage("Error in Malloc :", "Memory for LMallocArraySize.", 0, 7);
    A.lIds = (u16 *)calloc(LMallocArrayCount, sizeof(u16));
    if (!A.lIds) ErrorMessage("Error in Malloc :", "Memory for LMallocId.", 0, 7);
    return A.lBlocks && A.lSizes && A.lIds ? 0 : -1;
}

void *QMalloc(u32 size, const char *tag) {
    ++A.calls;
    // The test keeps size + 4 from wrapping in 32 bits. The largest request let through is
    // 0xFFFFFFFB, stored as 0xFFFFFFFF.
    u8 *block = size <= 0xFFFFFFFFu - 4 ? (u8 *)malloc((size_t)size + 4) : nullptr;
    if (!block) {
        // In this mode the caller must test for null, as nothing is reported.
        if (SystemFlags & SF_MALLOC_NOT_FATAL) return nullptr;
        ErrorMessage("Error in Malloc :", tag, 0, 1);
        return nullptr;  // the report was dropped
    }
    i32 slot = -1;
    if (A.blocks)
        for (u32 i = 0; i < QMallocArrayCount && slot < 0; ++i)
            if (!A.blocks[i]) slot = (i32)i;
    // The block is released before the report, so it is not lost whether or not ErrorMessage
    // returns.
    if (slot < 0) {
        free(block);
        ErrorMessage("QMallocArray overflow", "", 0, 1);
        return nullptr;  // the report was dropped: nothing half-made is kept
    }
    A.blocks[slot] = block;
    A.sizes[slot] = size + 4;
    if (SystemFlags & SF_MALLOC_LOG) WriteMallocLogLine(slot, size, tag, KIND);
    // The guard directly follows the caller's bytes: a request for 10 bytes has it at offsets 10
    // to 13 and a stored size of 14. memcpy is used because that offset need not be aligned.
    memcpy(block + size, GUARD, 4);
    return block;
}

void *QMallocAlt(u32 size, const char *tag) { return QMalloc(size, tag); }

// Null and unregistered addresses are reported and left alone with -1. A damaged guard is reported
// too, but the block is still released.
i32 QFree(void *block) {
    if (!block) {
        ErrorMessage("Trying to free a NULL pointer.", "", 1, 1);
        return -1;
    }
    i32 slot = FindSlot(block);
    if (slot < 0) {
        ErrorMessage("Trying to free something not QMalloced", "", 1, 1);
        return -1;
    }
    u32 stored = A.sizes[slot];
    // Taking 4 from the stored size gives the requested size, which is the guard's offset: 14
    // leads to offset 10.
    if (memcmp((u8 *)block + stored - 4, GUARD, 4) != 0) {
        char hint[256];
        BuildHint(slot, "[Ext", hint);
        ErrorMessage("QMalloced area has been corrupted.", hint, 2, 1);
    }
    // This logs the size with the guard, while the allocation line shows the request: 10 when
    // made, 14 when freed.
    if (SystemFlags & SF_MALLOC_LOG) WriteMallocLogFree(slot, stored, FREED_KIND);
    A.blocks[slot] = nullptr;
    A.sizes[slot] = 0;
    free(block);
    return 0;
}

// Answers -1 whatever QFree returned. Null is passed on and gets QFree's report.
i32 QFreeIfSet(void *block) {
    QFree(block);
    return -1;
}

// The size includes the guard, so a block requested with 10 bytes answers 14, of which the caller
// may use 10.
u32 QMallocSize(void *block) {
    i32 slot = FindSlot(block);
    if (slot < 0) {
        ErrorMessage("Cannot determine size of an address not QMalloc'd", "", 1, 1);
        return 0;
    }
    return A.sizes[slot];
}

u32 LMallocSize(void *block) {
    if (A.lBlocks && block)
        for (u32 i = 0; i < LMallocArrayCount; ++i)
            if (A.lBlocks[i] == block) return A.lSizes[i];
    ErrorMessage("Cannot determine size of an address not LMalloc'd", "", 1, 1);
    return 0;
}

// 0 means registered and -1 means not, so the result must not be tested as a truth value.
i32 IsQMalloced(void *block) { return FindSlot(block) >= 0 ? 0 : -1; }

i32 IsLMalloced(void *block) {
    if (A.lBlocks && block)
        for (u32 i = 0; i < LMallocArrayCount; ++i)
            if (A.lBlocks[i] == block) return 0;
    return -1;
}

// The high word is the table's slot count, the low word the bytes held, guards included. Two
// blocks of 10 bytes give 800 and 28.
u64 QMallocUsage() {
    u64 total = 0;
    if (A.sizes)
        for (u32 i = 0; i < QMallocArrayCount; ++i) total += A.sizes[i];
    return (u64)QMallocArrayCount << 32 | (u32)total;
}

u64 QMallocCalls() { return A.calls; }

// Both switches return the whole flag word after the change, not the former mode.
u32 QMallocNotFatal() { return SystemFlags |= SF_MALLOC_NOT_FATAL; }
u32 QMallocFatal() { return SystemFlags &= ~SF_MALLOC_NOT_FATAL; }
i32 QMallocIsFatal() { return (SystemFlags & SF_MALLOC_NOT_FATAL) ? 0 : 1; }

// Answers 0 even when the log cannot be opened, so logging never makes an allocation fail.
i32 WriteMallocLogLine(i32 slot, u32 size, const char *tag, const char *kind) {
    FILE *log = OpenMallocLog();
    if (!log) return 0;
    fprintf(log, "%d [%s] Size : %d [%s]\n", slot, kind, (i32)size, tag ? tag : "");
    fclose(log);
    return 0;
}

i32 WriteMallocLogFree(i32 slot, u32 size, const char *kind) {
    FILE *log = OpenMallocLog();
    if (!log) return 0;
    fprintf(log, "%d Freed. %s Size : %d\n", slot, kind, (i32)size);
    fclose(log);
    return 0;
}

// line must hold 256 bytes; it is emptied first, so it is a valid text on failure as well.
i32 FindMallocLogLine(const char *prefix, i32 slot, char *line) {
    line[0] = 0;
    FILE *log = A.logStarted ? fopen(A.logPath, "r") : HostFopen("malloc.log", "r");
    if (!log) return -1;
    // Slots are reused, so the block's own allocation is the last line naming it.
    char buffer[256];
    bool found = false;
    while (fgets(buffer, sizeof buffer, log)) {
        TrimLogLine(buffer);
        char *end;
        long number = strtol(buffer, &end, 10);
        // Skips lines without a leading number, such as the heading, and those of other slots.
        if (end == buffer || number != slot) continue;
        while (*end == ' ' || *end == '\t') ++end;
        // Allocation lines have the bracketed kind right after the number, as in "3 [Extended
        // Memory.]". Release lines have "Freed." there and so do not match "[Ext".
        if (strncmp(end, prefix, strlen(prefix)) != 0) continue;
        memcpy(line, buffer, strlen(buffer) + 1);
        found = true;
    }
    fclose(log);
    return found ? 0 : -1;
}

i32 ReportQMallocLeaks() {
    if (A.blocks) {
        for (u32 i = 0; i < QMallocArrayCount; ++i) {
            if (!A.blocks[i]) continue;
            char hint[256];
            BuildHint((i32)i, "[Ext", hint);
            ErrorMessage("Memory left unfreed. Attempting to free it now.", hint, 1, 1);
            // Going through QFree checks the guard and logs the release as well.
            QFree(A.blocks[i]);
        }
    }
    free(A.blocks);
    free(A.sizes);
    // With the table gone, FindSlot answers -1, so a later QFree reports the address instead of
    // touching it.
    A.blocks = nullptr;
    A.sizes = nullptr;
    return 0;
}

i32 ReportLMallocLeaks() {
    if (A.lBlocks) {
        for (u32 i = 0; i < LMallocArrayCount; ++i) {
            if (!A.lBlocks[i]) continue;
            char hint[256];
            BuildHint((i32)i, "[DOS", hint);
            ErrorMessage("Memory left unfreed. Attempting to free it now.", hint, 1, 1);
            // These blocks are released with plain free: they get no guard check and no release
            // line.
            free(A.lBlocks[i]);
            A.lBlocks[i] = nullptr;
        }
    }
    free(A.lBlocks);
    free(A.lSizes);
    free(A.lIds);
    A.lBlocks = nullptr;
    A.lSizes = nullptr;
    A.lIds = nullptr;
    return 0;
}

// The next log write truncates the file again and fixes a new path.
void ResetMallocLogState() {
    A.logStarted = 0;
    A.logPath[0] = 0;
}
