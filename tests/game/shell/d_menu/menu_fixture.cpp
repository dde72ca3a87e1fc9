// Fixture of the front end's tests.
#include "tests/game/shell/d_menu/menu_fixture.h"
#include <filesystem>
#include "engine/core/config.h"
#include "game/shell/game_cfg.h"
#include "game/shell/message_texts.h"

const std::string &MenuTest::DataDir() { return GeneratedDataSet(); }

void LinkDataSet(const std::string &dir) {
    // The front end's folder is only read: shared. The rest is copied, since
    // the game writes its settings and set-ups beside it.
    const std::string &data = MenuTest::DataDir();
    for (const auto &entry : std::filesystem::directory_iterator(data)) {
        std::string name = entry.path().filename().string();
        std::error_code ec;
        if (name == "d")
            std::filesystem::create_directory_symlink(entry.path(), dir + "/d", ec);
        else
            std::filesystem::copy(entry.path(), dir + "/" + name,
                                  std::filesystem::copy_options::recursive, ec);
    }
}

void MenuTest::SetUp() {
    ShellTest::SetUp();
    LinkDataSet(dir);
    ChooseLanguage("ENGLISH");
    strcpy(FrontEndHdPath, ".\\");
    // A key for every report that waits for one.
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    ReadTextFile(TEXT_MODULE_CLASS);
}

void MenuTest::TearDown() {
    DMenuFree();
    FreeClassText();
    ShellTest::TearDown();
}

void MenuTest::WriteMenu(const std::string &text) {
    std::filesystem::create_directories(dir + "/fx/d");
    WriteFile("fx/d/menu.mnu", text);
    strcpy(FrontEndHdPath, "fx\\");
}
