// Block allocation for the 3D layer's tables: sizes worked out in 64 bits, so a
// count that would wrap QMalloc's 32-bit size to a small block fails instead.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/core/qmalloc.h"

// count x size bytes under the tag; null (after QMalloc's own report, unless
// that is switched off) when the block cannot be made. A negative count is none.
void *AllocTable3d(i64 count, u64 size, const char *tag);

template <typename T> T *AllocRecords3d(i64 count, const char *tag) {
    return (T *)AllocTable3d(count, sizeof(T), tag);
}

// Frees a block if there is one and forgets it.
template <typename T> void Release3d(T *&block) {
    if (block) QFree((void *)block);
    block = nullptr;
}
