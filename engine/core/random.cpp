// The engine's pseudo-random generator: two 64-word XOR-feedback tables.
#include "engine/core/random.h"

namespace {

// Steps two 64-word tables side by side: each draw XORs two earlier words of a table into its next
// place, and the answer comes from table b. Seeding must come first, since zeroed tables yield
// only zeros. Equal seeds give equal sequences.
constexpr u32 RANDOM_TABLE_SIZE = 64;
constexpr u32 RANDOM_TAP = 27;
constexpr u16 ROTATE_PERIOD = 251;
constexpr u32 SEED_MULTIPLIER = 31415821;

struct RandomState {
    u32 a[RANDOM_TABLE_SIZE];
    u32 b[RANDOM_TABLE_SIZE];
    u32 index;
    u16 countdown;
    u32 lastA, lastB;
};

RandomState Random;

} // namespace

u32 DefaultRandomSeed() {
    return 0x77073096u;
}

void SeedRandomNumber(u32 seed) {
    u32 x = seed;
    // One multiplicative sequence fills both tables alternately: seed 0 gives a[0] = 0, b[0] = 1,
    // a[1] = 31415822.
    for (u32 k = 0; k < RANDOM_TABLE_SIZE; k++) {
        Random.a[k] = x;
        x = x * SEED_MULTIPLIER + 1;
        Random.b[k] = x;
        x = x * SEED_MULTIPLIER + 1;
    }
    Random.countdown = ROTATE_PERIOD;
    Random.index = 0;
}

void RotatePair(u32 pair[2]) {
    // Both words are read first, as each needs the other's old top bit: low 0x80000000, high 0
    // becomes low 0, high 1.
    u32 low = pair[0], high = pair[1];
    pair[0] = low << 1 | high >> 31;
    pair[1] = high << 1 | low >> 31;
}

u32 RandomNumber(u32 n) {
    u32 i = Random.index;
    if (i == 0) {
        // Every 252 passes round the table the first pair is rotated, so the two
        // tables never settle into a short shared cycle.
        if (Random.countdown-- == 0) {
            u32 pair[2] = {Random.a[0], Random.b[0]};
            RotatePair(pair);
            Random.a[0] = pair[0];
            Random.b[0] = pair[1];
            Random.countdown = ROTATE_PERIOD;
        }
    }
    // The masks wrap only because the size is a power of two: i = 63 gives j = 0 and m = 26.
    u32 j = (i + 1) & (RANDOM_TABLE_SIZE - 1);
    u32 m = (i + RANDOM_TAP) & (RANDOM_TABLE_SIZE - 1);
    Random.a[j] = Random.a[m] ^ Random.a[i];
    Random.b[j] = Random.b[m] ^ Random.b[i];
    Random.index = j;
    Random.lastA = Random.a[j];
    Random.lastB = Random.b[j];
    return n ? Random.lastB % n : Random.lastB;
}
