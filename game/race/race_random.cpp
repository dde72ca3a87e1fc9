// The race's random table and its draws.
#include "game/race/race_random.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/random.h"

namespace {

struct RaceRandomState {
    u32 entries[RACE_RANDOM_ENTRIES];
    u16 index;
    u32 tableCrc;
    bool notSetUp = true;
};
RaceRandomState R;

} // namespace

// The order of the seeding and the draws fixes the table: the same seed gives the same entries,
// and the checksum lets tables be compared without going through them.
i16 InitRandom(u32 seed) {
    R.notSetUp = false;
    SeedRandomNumber(seed);
    for (u32 &entry : R.entries) entry = RandomNumber(0xFFFFFFFFu);
    R.index = 0;
    R.tableCrc = Crc32(R.entries, sizeof R.entries);
    return 1;
}

u32 Random(i32 n) {
    if (R.notSetUp) {
        Error(ERR_MINOR, EC_TABLES, "Random not set up\n");
        return 0;
    }
    // Moved before the n <= 0 test, so such a draw still uses up an entry.
    if (++R.index >= RACE_RANDOM_ENTRIES) R.index = 0;
    if (n <= 0) return 0;
    return R.entries[R.index] % (u32)n;
}

// The mask works as a remainder because 1024 is a power of two: 1030 gives 6, and the next draw
// reads entry 7.
void SetRandomIndex(u32 value) { R.index = (u16)(value & (RACE_RANDOM_ENTRIES - 1)); }

bool PercentChance(i32 percent) { return (i32)Random(100) < percent; }

u32 RandomEntry(u32 index) { return R.entries[index % RACE_RANDOM_ENTRIES]; }
u16 RandomIndex() { return R.index; }
u32 RandomTableCrc() { return R.tableCrc; }
void ResetRandom() { R = RaceRandomState{}; }
