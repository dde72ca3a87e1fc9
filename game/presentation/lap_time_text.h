// Lap times and gaps as the HUD and messages print them.
#pragma once
#include "engine/core/qtypes.h"

// "2:03.45", "45.12" (no minutes under one); signed: "- " or "+ " first, the
// magnitude after it. out holds 16 bytes.
void FormatLapTime(i32 time, char *out, bool signedForm = false);
