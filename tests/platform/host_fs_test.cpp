// The DOS-name boundary: drive and separators, case-insensitive components,
// created names, directory operations and the DOS directory search.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "platform/host/host_fs.h"
#include "tests/support/fixture.h"

namespace {

using HostFsTest = QenTest;

// Reads to the end and closes the file, so the caller must not use the handle again. A null handle
// gives a marker text, which keeps a failed open distinct from an empty file.
std::string Slurp(FILE *f) {
    std::string text;
    if (!f) return "<not opened>";
    char buffer[64];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// Turns a host path into its DOS form: /tmp/a becomes C:\tmp\a.
std::string Dos(const std::string &path) {
    std::string dos = "C:" + path;
    for (char &c : dos)
        if (c == '/') c = '\\';
    return dos;
}

TEST_F(HostFsTest, DosNamesReachTheFileWhateverTheirCase) {
    std::filesystem::create_directories(dir + "/Data/Cars");
    WriteFile("Data/Cars/Red.DAT", "red");
    // The drive is dropped and components that exist take their spelling on disk. Dot components
    // stay in the result, and under a missing directory the name keeps its own spelling with just
    // the separators changed.
    struct Case {
        std::string name;
        std::string mapped;
    } cases[] = {
        {"data\\cars\\red.dat", "Data/Cars/Red.DAT"},
        {"C:DATA\\CARS\\RED.DAT", "Data/Cars/Red.DAT"},
        {"Data/Cars/Red.DAT", "Data/Cars/Red.DAT"},
        {".\\data\\..\\DATA\\cars\\red.dat", "./Data/../Data/Cars/Red.DAT"},
        {Dos(dir) + "\\DATA\\Cars\\rED.dat", dir + "/Data/Cars/Red.DAT"},
        // A file being created: existing directories matched, new name as written.
        {"DATA\\CARS\\New.Txt", "Data/Cars/New.Txt"},
        {"missing\\red.dat", "missing/red.dat"},
    };
    for (const Case &c : cases) {
        char out[512];
        EXPECT_EQ(std::string(HostMapPath(c.name.c_str(), out, sizeof out)), c.mapped) << c.name;
    }
    EXPECT_EQ(Slurp(HostFopen(Dos(dir + "/DATA/CARS/RED.DAT").c_str(), "rt")), "red");

    // Read back below as Data/Cars/Blue.Dat: the new file must land in the existing directory, not
    // in a second one spelled data/CARS.
    FILE *made = HostFopen("data\\CARS\\Blue.Dat", "wt");
    ASSERT_NE(made, nullptr);
    fputs("blue", made);
    fclose(made);
    EXPECT_EQ(ReadFile("Data/Cars/Blue.Dat"), "blue");
}

TEST_F(HostFsTest, BadNamesFailWithoutTouchingAnotherFile) {
    std::filesystem::create_directories(dir + "/Data");
    // This file exists, so the open with a null mode below fails because of the mode and not for
    // want of a file.
    WriteFile("x", "x");
    char out[8];
    // Too long for the caller's buffer, or for any host path: an empty name, never a cut one.
    EXPECT_STREQ(HostMapPath("data\\something_long", out, sizeof out), "");
    std::string huge(5000, 'x');
    EXPECT_EQ(HostFopen(huge.c_str(), "rb"), nullptr);
    EXPECT_EQ(HostFopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(HostFopen("x", nullptr), nullptr);
    // A directory is not a file.
    EXPECT_EQ(HostFopen("DATA", "rb"), nullptr);
    EXPECT_EQ(HostRemove("DATA"), -1);
    EXPECT_TRUE(Exists("Data"));
}

TEST_F(HostFsTest, DirectoryOperationsAndTheCurrentDirectory) {
    std::filesystem::create_directories(dir + "/Data");
    EXPECT_EQ(HostMkdir("DATA\\Saves"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/Data/Saves"));
    WriteFile("Data/Saves/One.sav", "1");
    // The old name is matched whatever its case; the new one keeps its spelling inside the matched
    // directory.
    EXPECT_EQ(HostRename("data\\saves\\one.SAV", "data\\saves\\Two.sav"), 0);
    EXPECT_TRUE(Exists("Data/Saves/Two.sav"));
    EXPECT_EQ(HostRemove("DATA\\SAVES\\TWO.SAV"), 0);
    EXPECT_FALSE(Exists("Data/Saves/Two.sav"));

    char start[256];
    ASSERT_GT(HostGetCurrentDirectory(start, sizeof start), 0u);
    EXPECT_EQ(std::string(start), Dos(std::filesystem::current_path().string()));
    // The path read back afterwards shows the spelling on disk, not the one passed here.
    EXPECT_EQ(HostChdir("data\\saves"), 0);
    char now[256];
    ASSERT_GT(HostGetCurrentDirectory(now, sizeof now), 0u);
    EXPECT_EQ(std::string(now), std::string(start) + "\\Data\\Saves");
    // The recorded form leads back (as the start directory does).
    EXPECT_EQ(HostChdir(start), 0);
    char small[4];
    // A path that does not fit gives length 0 and an empty string, not a cut path.
    EXPECT_EQ(HostGetCurrentDirectory(small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    EXPECT_GT(HostDiskFreeBytes(), 0u);
}

// Both find calls return 0 while there is a match, so a pattern without one gives an empty list.
// The search is closed in either case.
std::vector<std::string> Search(const char *pattern) {
    std::vector<std::string> names;
    HostFindData found;
    for (i32 r = HostFindFirst(pattern, &found); r == 0; r = HostFindNext(&found))
        names.push_back(found.name);
    HostFindClose();
    return names;
}

// The pattern *.* also takes README, which has no dot, while *.dat leaves out x.dAt.bak because a
// pattern must match to the end of the name. The lists are compared in order.
TEST_F(HostFsTest, DirectorySearchFollowsDosRules) {
    // The name sub.dat fits several patterns, yet it must not appear in the results because it is
    // a directory.
    std::filesystem::create_directories(dir + "/Data/sub.dat");
    WriteFile("Data/Car.DAT", "12345");
    WriteFile("Data/track.dat", "");
    WriteFile("Data/README", "");
    WriteFile("Data/x.dAt.bak", "");
    struct Case {
        const char *pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"data\\*.dat", {"Car.DAT", "track.dat"}},
        {"DATA\\*.*", {"Car.DAT", "README", "track.dat", "x.dAt.bak"}},
        {"data\\?AR.*", {"Car.DAT"}},
        {"data\\readme.*", {"README"}},
        {"data\\*.DAT*", {"Car.DAT", "track.dat", "x.dAt.bak"}},
        {"data\\TRACK.DAT", {"track.dat"}},
        {"data\\*.exe", {}},
        {"nowhere\\*.*", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(Search(c.pattern), c.names) << c.pattern;

    HostFindData found;
    ASSERT_EQ(HostFindFirst("C:data\\car.dat", &found), 0);
    EXPECT_EQ(found.size, 5u);
    // The one match has been returned, so the search is over, and asking again keeps giving -1.
    EXPECT_EQ(HostFindNext(&found), -1);
    EXPECT_EQ(HostFindNext(&found), -1);
}

} // namespace
