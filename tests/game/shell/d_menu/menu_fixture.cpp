// Fixture of the front end's tests.
#include "tests/game/shell/d_menu/menu_fixture.h"
#include <unistd.h>
#include <filesystem>
#include "engine/core/config.h"
#include "game/shell/game_cfg.h"
#include "game/shell/message_texts.h"
#include "tools/datagen/datagen.h"

namespace {

std::string madeDir;
pid_t madeBy;

// Only the process that made the data set removes it (death tests' children
// end through exit too).
void RemoveDataSet() {
    if (getpid() != madeBy) return;
    std::error_code ec;
    std::filesystem::remove_all(madeDir, ec);
}

} // namespace

const std::string &MenuTest::DataDir() {
    if (madeDir.empty()) {
        char templ[] = "/tmp/qenmenu.XXXXXX";
        madeDir = mkdtemp(templ);
        madeBy = getpid();
        GenerateDataSet(madeDir);
        atexit(RemoveDataSet);
    }
    return madeDir;
}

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
