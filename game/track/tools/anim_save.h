// Writing the track's user animations back out in the ".ani" text form.
#pragma once
#include "engine/core/qtypes.h"

// Every record not flagged DONTSAVEOUT, in the reader's line order with its
// comments, to path through a safe save (the old file stays on failure): the
// count written, or -1.
i16 WriteAnimationFile(const char *path);
// "test.ani" in the track's folder, the outcome shown to player 1's camera
// car: the count written, or -1.
i16 SaveAnimationFile();
