// Fixture of the shell's tests.
#include "tests/game/shell/shell_fixture.h"
#include <cstring>
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"

void ShellTest::SetUp() {
    QenTest::SetUp();
    // If the system does not open, the ASSERT leaves SetUp here and GameConfig is not cleared.
    ASSERT_EQ(OpenQuietSystem(), 0);
    HeadlessClearConsole();
    SetFileFault(0, false);
    SetGameConfigName(nullptr);
    strcpy(BasePath, ".\\");
    memset(&GameConfig, 0, sizeof GameConfig);
}

void ShellTest::TearDown() {
    SetFileFault(0, false);
    SetGameConfigName(nullptr);
    QenTest::TearDown();
}

// Reading uses the text up: a second call at once returns an empty string. ConsoleHas leaves the
// text in place.
std::string ShellTest::Shown() {
    std::string text = HeadlessConsoleText();
    HeadlessClearConsole();
    return text;
}

bool ShellTest::ConsoleHas(const std::string &text) {
    return HeadlessConsoleText().find(text) != std::string::npos;
}

std::string Checksummed(const std::string &data) {
    u32 crc = Crc32(data.data(), (u32)data.size());
    std::string out;
    // The lowest byte goes out first, whatever the host's byte order: 0x11223344 becomes 44 33 22
    // 11.
    for (int k = 0; k < 4; ++k) out += (char)(crc >> (8 * k));
    return out + data;
}
