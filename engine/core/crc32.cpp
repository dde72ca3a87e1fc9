// The standard CRC-32 (reflected, polynomial 0xEDB88320) of checksummed data,
// computed by libdeflate, which folds with carry-less multiplication where the
// processor has it (a table loop managed a tenth of the speed).
#include "engine/core/crc32.h"
#include <libdeflate.h>

u32 Crc32(const void *buffer, u32 length) {
    // The engine's contract: nothing to check gives 0.
    if (length == 0) return 0;
    return libdeflate_crc32(0, buffer, length);
}

u32 Crc32Continue(u32 crc, const void *buffer, u32 length) {
    if (length == 0) return crc;
    return libdeflate_crc32(crc, buffer, length);
}
