// Message-text fixtures: a language list and user data naming the language, the
// text file written beside them, and fatal reports seen by death tests.
#pragma once
#include <unistd.h>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "game/shell/info_records.h"
#include "platform/host/headless/headless.h"
#include "tests/game/shell/shell_fixture.h"

// The statement runs in a death test's child whose console goes to stderr, where
// the test's pattern reads it; a fatal report's key wait gets a key.
#define EXPECT_FATAL_REPORT(statement, code, pattern)                                      \
    EXPECT_EXIT(                                                                           \
        {                                                                                  \
            dup2(2, 1);                                                                    \
            HeadlessSetEcho(true);                                                         \
            HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });   \
            statement;                                                                     \
        },                                                                                 \
        ::testing::ExitedWithCode(code), pattern)

inline void ChooseLanguage(const char *name, u8 index = 0) {
    memset(&LanguageInfo, 0, sizeof LanguageInfo);
    memset(&UserData, 0, sizeof UserData);
    strncpy(LanguageInfo.Languages[index < 16 ? index : 0].Language, name,
            sizeof LanguageInfo.Languages[0].Language);
    UserData.Language = index;
}

// The texts appear in this order in the console text, other text between them.
inline ::testing::AssertionResult ShownInOrder(const std::string &shown,
                                               std::initializer_list<std::string> texts) {
    size_t at = 0;
    for (const std::string &text : texts) {
        size_t found = shown.find(text, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << text << "\" not found in order in:\n" << shown;
        at = found + text.size();
    }
    return ::testing::AssertionSuccess();
}
