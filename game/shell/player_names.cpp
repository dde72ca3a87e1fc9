// Default names: every empty player and rider entry of the settings gets the
// first word of its message text and a number.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/shell/game_main.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"

namespace {

constexpr u32 NAME_BYTES = 32;
constexpr u32 HUMAN_NAMES = 8, RIDER_NAMES = 24;
static_assert(offsetof(GameConfigRecord, HumanPlayerName8) ==
              offsetof(GameConfigRecord, HumanPlayerName1) + (HUMAN_NAMES - 1) * NAME_BYTES);
static_assert(offsetof(GameConfigRecord, RiderNamesX) ==
              offsetof(GameConfigRecord, RiderNamesA) + (RIDER_NAMES - 1) * NAME_BYTES);

char *NameEntry(size_t first, u32 index) {
    return (char *)&GameConfig + first + (size_t)index * NAME_BYTES;
}

// "<word> <n>" within the entry: the word is cut to leave room for the number,
// and no word gives the number alone.
void MakeName(char *entry, const char *text, u32 number) {
    size_t word = strcspn(text, " ");
    char digits[12];
    int numberLength = snprintf(digits, sizeof digits, "%u", number);
    size_t room = NAME_BYTES - 1 - (size_t)numberLength - 1;
    if (word > room) word = room;
    if (word == 0)
        snprintf(entry, NAME_BYTES, "%s", digits);
    else
        snprintf(entry, NAME_BYTES, "%.*s %s", (int)word, text, digits);
    Printf("%s\n", entry);
}

} // namespace

void ParseStartupArgs() {
    const char *player = GameText(TEXT_PLAYER);
    for (u32 k = 0; k < HUMAN_NAMES; ++k) {
        char *entry = NameEntry(offsetof(GameConfigRecord, HumanPlayerName1), k);
        if (!entry[0]) MakeName(entry, player, k + 1);
    }
    // Riders are numbered odd first: entries 0..11 get 1, 3, ..., 23, the rest 2, ..., 24.
    const char *rider = GameText(TEXT_RIDER);
    for (u32 k = 0; k < RIDER_NAMES; ++k) {
        char *entry = NameEntry(offsetof(GameConfigRecord, RiderNamesA), k);
        u32 number = k < RIDER_NAMES / 2 ? 2 * k + 1 : 2 * (k - RIDER_NAMES / 2) + 2;
        if (!entry[0]) MakeName(entry, rider, number);
    }
}
