// The load callback through which the file readers animate a loading screen.
#pragma once
#include "engine/core/qtypes.h"

typedef void (*LoadCallbackRoutine)(u32 counter);

i32 SetLoadCallback(LoadCallbackRoutine routine);
// Calls the routine with the counter, then counts; -1 when none is set.
i32 CallLoadCallback();
i32 ResetLoadCallbackCount();
