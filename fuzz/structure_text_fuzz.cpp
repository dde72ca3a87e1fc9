// Fuzz target: any text as a structure file over a table with every kind of
// field, or over one of the game's tables; whatever was read must then survive
// a write and a read of the text form unchanged.
// Seeds: info/*.txt UserData.txt game.cfg
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "fuzz/fuzz_support.h"
#include "game/shell/championship.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/structure_file.h"

namespace {

const FieldRow EVERY_KIND[] = {
    {"Byte", 1, 1}, {"Pair", 1, 2},  {"Text", 1, 9}, {"Word", 2, 1},
    {"Words", 2, 5}, {"Long", 4, 1}, {"Longs", 4, 4}, {"", 0, 0},
};
const FieldRow *const TABLES[] = {EVERY_KIND,         GameConfigFields,   GlobalInfoFields,
                                  UserDataFields,     LanguageInfoFields, ChampionshipFields,
                                  RaceResultsFields};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const FieldRow *table = TABLES[data[0] % (sizeof TABLES / sizeof TABLES[0])];
    if (!WriteScratchFile("f.txt", data + 1, size - 1)) return 0;
    u32 bytes = TextStructureSize(table);
    std::vector<u8> record(bytes, 0), back(bytes, 0xFF);
    ReadTextStructure(table, record.data(), "f.txt");
    if (WriteTextStructure(table, record.data(), "w.txt") != 0) abort();
    if (ReadTextStructure(table, back.data(), "w.txt") != 0) abort();
    if (memcmp(record.data(), back.data(), bytes) != 0) abort();
    ResetFuzzEngine();
    return 0;
}
