// Block allocation for the 3D layer's tables, sized in 64 bits.
#include "engine/world3d/alloc3d.h"
#include "engine/core/error.h"
#include "engine/core/system.h"

void *AllocTable3d(i64 count, u64 size, const char *tag) {
    u64 bytes = count > 0 ? (u64)count * size : 0;
    if (size != 0 && count > 0 && bytes / size != (u64)count) bytes = ~0ull;
    if (bytes > 0xFFFFFFFFull) {
        // Beyond what QMalloc can be asked for: the same failure it reports.
        if (!(SystemFlags & SF_MALLOC_NOT_FATAL)) ErrorMessage("Error in Malloc :", tag, 0, 1);
        return nullptr;
    }
    return QMalloc((u32)bytes, tag);
}
