// Common test fixture: temporary directory, fresh platform, closed engine.
#include "tests/support/fixture.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "engine/core/config.h"
#include "engine/core/file_log.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "game/shell/game_cfg.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tools/datagen/datagen.h"

namespace {
// A test whose process ends inside it (a death test's child, which runs its
// own SetUp, or a fatal error) never reaches TearDown; its directory is
// removed at exit instead. Only the process that made it removes it.
struct MadeDir {
    std::string path;
    pid_t owner = 0;
};
MadeDir Made;
// The data set most tests start from: generating it takes far longer than
// copying it, so a process makes it once.
MadeDir Generated;

// Settings kept for the whole run that tests change: the base path of the
// data files, the front end's paths, game.cfg's record, and the engine's
// report levels (a closing fixture silences reports; a config file may set
// them). Each test starts and ends with them as the program starts, so no
// test reads another's.
struct StartSettings {
    char base[GAME_CFG_TEXT_BYTES];
    char frontEndHd[GAME_CFG_TEXT_BYTES];
    char frontEndCd[GAME_CFG_TEXT_BYTES];
    GameCfgRecord cfg;
    i32 warnings, minorCount;
};

StartSettings TakeStartSettings() {
    StartSettings s;
    memcpy(s.base, BasePath, sizeof s.base);
    memcpy(s.frontEndHd, FrontEndHdPath, sizeof s.frontEndHd);
    memcpy(s.frontEndCd, FrontEndCdPath, sizeof s.frontEndCd);
    s.cfg = GameCfg;
    s.warnings = Warnings;
    s.minorCount = MinorCount;
    return s;
}

// Taken while the program's statics are set up, before any test runs.
const StartSettings AtStart = TakeStartSettings();

void RestoreStartSettings() {
    memcpy(BasePath, AtStart.base, sizeof BasePath);
    memcpy(FrontEndHdPath, AtStart.frontEndHd, sizeof FrontEndHdPath);
    memcpy(FrontEndCdPath, AtStart.frontEndCd, sizeof FrontEndCdPath);
    GameCfg = AtStart.cfg;
    Warnings = AtStart.warnings;
    MinorCount = AtStart.minorCount;
}

void RemoveMadeDir() {
    if (Made.path.empty() || Made.owner != getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(Made.path, ec);
}

void RemoveGenerated() {
    if (Generated.path.empty() || Generated.owner != getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(Generated.path, ec);
}
} // namespace

void QenTest::SetUp() {
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
    char templ[] = "/tmp/qentest.XXXXXX";
    char *made = mkdtemp(templ);
    ASSERT_NE(made, nullptr);
    dir = made;
    static const bool registered = atexit(RemoveMadeDir) == 0;
    (void)registered;
    Made.path = dir;
    Made.owner = getpid();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    unsetenv("errorfile");
    RestoreStartSettings();
    HeadlessReset();
    PlatformResetState();
    SystemFlags = 0;
    ResetMallocLogState();
    ResetFileLogState();
}

void QenTest::TearDown() {
    if (SystemFlags & SF_SYSTEM_OPEN) {
        Warnings = -1;  // leaks already failed the test; don't wait for keys on them
        CloseSystem();
    }
    SystemFlags = 0;
    RestoreStartSettings();
    if (chdir(previous.c_str()) != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Made.path.clear();
}

std::string QenTest::WriteFile(const std::string &name, const std::string &bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
    return name;
}

std::string QenTest::ReadFile(const std::string &name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool QenTest::Exists(const std::string &name) {
    return std::filesystem::exists(dir + "/" + name);
}

std::string TestSourceFolder(const char *file) {
    std::string path = file;
    path = path.substr(0, path.find_last_of('/') + 1);
    // Everything after the last "tests/" names the folder inside the tests tree.
    const std::size_t at = path.rfind("tests/");
    if (at == std::string::npos) return path;
    return std::string(QEN_TESTS_SOURCE_DIR) + "/" + path.substr(at + 6);
}

i32 OpenQuietSystem(u32 flags) { return OpenSystem(flags); }

namespace {
// The set of the process with this id.
std::string DataSetOf(pid_t process) { return "/tmp/qendata." + std::to_string((long)process); }
} // namespace

const std::string &GeneratedDataSet() {
    if (!Generated.path.empty()) return Generated.path;
    std::error_code ec;
    // A death test's child (the program run again for one statement) reads
    // the set of the test run that started it, which waits for it.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
        const std::string parent = DataSetOf(getppid());
        if (std::filesystem::is_directory(parent, ec)) {
            Generated.path = parent;
            Generated.owner = 0;
            return Generated.path;
        }
    }
    // Made under another name and renamed whole, so the set's name is only
    // ever seen complete. A folder under this process's id is left from an
    // ended process.
    const std::string path = DataSetOf(getpid()), part = path + ".part";
    std::filesystem::remove_all(path, ec);
    std::filesystem::remove_all(part, ec);
    if (!std::filesystem::create_directory(part, ec) || !GenerateDataSet(part) ||
        rename(part.c_str(), path.c_str()) != 0) {
        std::filesystem::remove_all(part, ec);
        return Generated.path;
    }
    static const bool registered = atexit(RemoveGenerated) == 0;
    (void)registered;
    Generated.owner = getpid();
    Generated.path = path;
    return Generated.path;
}

bool CopyGeneratedDataSet(const std::string &directory) {
    const std::string &made = GeneratedDataSet();
    if (made.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    std::filesystem::copy(made, directory,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}
