// The general pseudo-random numbers: a linear congruential generator over a
// wrapping 32-bit state, seeded once at start-up.
#include "game/shell/game_main.h"

namespace {
struct RandomState {
    u32 state;
};
RandomState R;
} // namespace

void SeedGeneralRandom(u32 seed) { R.state = seed; }

u16 GeneralRandom() {
    R.state = R.state * 214013u + 2531011u;
    return (u16)((R.state >> 16) & 0x7FFF);
}
