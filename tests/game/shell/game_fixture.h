// Fixture of the game's start-up tests: a generated data set in the test's
// directory, the shell's module state back at its start, key waits answered.
#pragma once
#include <string>
#include "game/shell/game_settings.h"
#include "tests/game/shell/text_fixture.h"
#include "tests/support/fixture.h"

class GameTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the console has shown since the last call.
    std::string Shown();
    // The settings file as the game saved it.
    GameConfigRecord SavedConfig();
    // The settings file changed by the routine (the game then reads it so).
    template <typename F> void EditSavedConfig(F change) {
        GameConfigRecord record = SavedConfig();
        change(record);
        WriteSavedConfig(record);
    }
    void WriteSavedConfig(GameConfigRecord record);
};
