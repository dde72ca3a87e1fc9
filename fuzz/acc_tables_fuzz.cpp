// Fuzz target: any bytes as the computer drivers' acceleration and
// deceleration tables, the first half of the input as "acctab.dat" and the
// rest as "dcctab.dat" (a file of another size is the loader's report, which
// the quiet engine drops), then a race of six computer cars for 60 passes on
// the loaded circuit, their speeds stepped by those tables.
// Seeds: z/OW/model/acctab.dat z/OW/model/dcctab.dat
#include <cstdint>
#include <cstring>
#include "game/race/model_files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/shell/game_settings.h"

namespace {

GameConfigRecord Base;
i16 KeptAcc[ACC_TABLE_ENTRIES], KeptDcc[ACC_TABLE_ENTRIES];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzTrack(&Base);
    EnterFuzzData();
    LoadAccDccTables();
    LeaveFuzzData();
    memcpy(KeptAcc, AccTable, sizeof KeptAcc);
    memcpy(KeptDcc, DccTable, sizeof KeptDcc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    // One seed file gives both tables their data set's size.
    const size_t half = size == 400 ? 400 : size / 2;
    const uint8_t *second = size == 400 ? data : data + half;
    const size_t rest = size == 400 ? 400 : size - half;
    if (!WriteDataFile("z/OW/model/acctab.dat", data, half) || !WriteDataFile("z/OW/model/dcctab.dat", second, rest))
        return FuzzInputDone();
    // A table the loader refuses keeps the data set's, not the last input's.
    memcpy(AccTable, KeptAcc, sizeof KeptAcc);
    memcpy(DccTable, KeptDcc, sizeof KeptDcc);
    RaceFuzzPasses(Base, 6, 60, 100000);
    ClearFuzzRecords();
    return FuzzInputDone();
}
