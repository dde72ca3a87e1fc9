// Fuzz target: any bytes as the picture the pause menu keeps of the race
// window while it is shown ("temp0.tmp"), put back into the window and
// presented. An input whose length is not a multiple of four is repeated to
// the window's size (what the menu reads); the others are written as they
// are, files of any other size.
// Seeds: pictures/*.raw
#include <cstdint>
#include <vector>
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/shell/game_settings.h"
#include "game/shell/pause_menu.h"
#include "game/race/race_state.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static GameConfigRecord base;
    OpenFuzzTrack(&base);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    Window *w = WindowPointer(RaceWindow);
    if (!w || !size) return FuzzInputDone();
    std::vector<u8> bytes(data, data + size);
    if (size % 4) {
        bytes.resize((size_t)w->Width * w->PixelBytes * w->Height);
        for (size_t k = size; k < bytes.size(); ++k) bytes[k] = data[k % size];
    }
    if (!WriteDataFile("temp0.tmp", bytes.data(), bytes.size())) return FuzzInputDone();
    RestoreScreenFromTemp(RaceWindow);
    DumpWindow(RaceWindow);
    SaveScreenToTemp(RaceWindow);
    ClearFuzzRecords();
    return FuzzInputDone();
}
