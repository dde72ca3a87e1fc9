// Captions of the picture screens.
#include "game/presentation/screen_captions.h"
#include <cstdio>
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"

namespace {

// The caption first + value, the value held within first..first + count - 1.
const char *Nearest(u32 first, i32 value, i32 count) {
    // With a count of 6, a value of 9 gives k = 5 and -3 gives 0, so the cast never sees a
    // negative number. The captions of one setting must have consecutive text ids.
    const i32 k = value < 0 ? 0 : value >= count ? count - 1 : value;
    return GameText(first + (u32)k);
}

}  // namespace

const char *SessionNameText() {
    // Zero and negative types are practice, and any type above 1 is a race.
    if (GameConfig.RaceType <= 0)
        return GameText((GameConfig.Flags & 0x10) ? TEXT_FREE_PRACTICE : TEXT_PRACTICE);
    return GameText(GameConfig.RaceType == 1 ? TEXT_QUALIFYING : TEXT_RACE);
}

const char *DifficultyText(i32 difficulty) { return Nearest(TEXT_DIFFICULTY_0, difficulty, 6); }
const char *GameTypeText(i32 gameType) { return Nearest(TEXT_GAME_TYPE_0, gameType, 4); }

bool LanguageShowsKilometres() {
    const u8 language = UserData.Language;
    return language < 16 && LanguageInfo.Languages[language].UseKM[0] != 0;
}

void FormatDistance(char *out, i32 value) {
    // A value of 250000 is written as 2.50 with the kilometre text or 1.55 with the miles text.
    if (LanguageShowsKilometres())
        snprintf(out, 32, "%.2f %s", value * 0.00001, GameText(TEXT_KM));
    else
        snprintf(out, 32, "%.2f %s", value * 0.0000062150402, GameText(TEXT_MILES));
}
