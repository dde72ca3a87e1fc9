// BZIP archives of pictures: reading an archive's pictures into the bitmap table
// and building an archive that announces its pictures' memory.
#pragma once
#include "engine/core/qtypes.h"

struct BzipResults {
    u32 Pictures;      // pictures registered
    u8 *PictureBlock;  // the block holding their pixels (picture-block mode), or null
    u32 PictureMemory; // the header's picture-memory word; the block's size when there is one
    u32 PeakBytes;     // most bytes of blocks the reader held at once, pictures included
};

// Every entry matching the pattern becomes a bitmap with the tag and the palette
// choice flags. 0, or -1 when the file is not an archive.
i16 ReadBzipArchive(const char *archive, const char *pattern, u8 tag, BzipResults *results,
                    u16 flags);

// Builds the archive from the files of every pattern, in the archive's own
// directory under a temporary name that replaces the archive only once it is
// complete. 0; 0xFFFF when asked and the user keeps the existing archive, or when
// the build fails (reported; the old archive is left as it was).
u16 BuildBzipArchive(const char *archive, const char *const *patterns, i16 count, i16 ask);
