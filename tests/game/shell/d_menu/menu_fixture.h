// Fixture of the front end's tests: one generated data set per test program,
// whose "d" folder every test sees in its own directory, module 1 read, and
// fixture menus written under "fx\d\".
#pragma once
#include <string>
#include "game/shell/d_menu/menu_items.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/game/shell/text_fixture.h"

class MenuTest : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "fx/d/menu.mnu" and points the front-end path at it.
    void WriteMenu(const std::string &text);

  public:
    // The generated data set's directory.
    static const std::string &DataDir();
};

// The generated data set in the directory (its "d" folder shared, the rest copied).
void LinkDataSet(const std::string &dir);

// A level-0 or level-1 report in a death test's child: the key wait answered
// with Q for level 1 so the program ends there with the report's code.
#define EXPECT_SERIOUS_REPORT(statement, code, pattern)                                    \
    EXPECT_EXIT(                                                                           \
        {                                                                                  \
            dup2(2, 1);                                                                    \
            HeadlessSetEcho(true);                                                         \
            HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_Q); });       \
            statement;                                                                     \
        },                                                                                 \
        ::testing::ExitedWithCode(code), pattern)
