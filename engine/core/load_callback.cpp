// The load callback through which the file readers animate a loading screen.
#include "engine/core/load_callback.h"

namespace {

struct LoadCallbackState {
    LoadCallbackRoutine routine;
    u32 counter;
};

LoadCallbackState LoadCallback;

} // namespace

i32 SetLoadCallback(LoadCallbackRoutine routine) {
    LoadCallback.routine = routine;
    return 0;
}

i32 CallLoadCallback() {
    if (!LoadCallback.routine) return -1;
    LoadCallback.routine(LoadCallback.counter);
    LoadCallback.counter++;
    return 0;
}

i32 ResetLoadCallbackCount() {
    LoadCallback.counter = 0;
    return 0;
}
