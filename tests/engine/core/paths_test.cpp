// Path splitting and joining, unique names, the overwrite question, directory
// changes and creation, and the directory search.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/paths.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Drives the path calls from plain string work up to real files in the fixture's directory.
// Splitting, joining and changing an extension run without an open system; the other tests call
// Open first, with flags that decide whether answers come from the key ring or the console. Files
// are made through the fixture or std::filesystem, then reached through the engine's own calls.
// The directory tests share the current directory, and the search tests share one open search,
// shown by SF_SEARCH_OPEN.
struct Parts {
    std::string drive, directory, name, extension;
};

Parts Split(const char *path) {
    char drive[256], directory[256], name[256], extension[256];
    SplitPath(path, drive, directory, name, extension);
    return {drive, directory, name, extension};
}

TEST(Paths, SplitPathParts) {
    struct Case {
        const char *path;
        Parts parts;
    };
    const Case cases[] = {
        {"C:\\games\\data\\car.dat", {"C:", "\\games\\data\\", "car", ".dat"}},
        {"readme", {"", "", "readme", ""}},
        {"archive.bzp", {"", "", "archive", ".bzp"}},
        {"C:car.dat", {"C:", "", "car", ".dat"}},
        {"data\\tracks\\", {"", "data\\tracks\\", "", ""}},
        {"C:\\", {"C:", "\\", "", ""}},
        {"C:\\dir.d\\a", {"C:", "\\dir.d\\", "a", ""}}, // a dot before a separator
        {"C:\\dir.d\\", {"C:", "\\dir.d\\", "", ""}},
        {"notes.text", {"", "", "notes.text", ""}}, // dot five characters from the end
        {"notes.tx", {"", "", "notes", ".tx"}},
        {"notes.longer", {"", "", "notes.longer", ""}},
        {"a.b.c", {"", "", "a.b", ".c"}},
        {"name.", {"", "", "name", "."}},
        {"data/cars/car.dat", {"", "data/cars/", "car", ".dat"}},
        {"", {"", "", "", ""}},
    };
    // Joining the four parts must give back the input exactly, so the colon, the separators and
    // the dot have to stay inside the parts. "C:car.dat" splits into "C:", "", "car" and ".dat".
    for (const Case &c : cases) {
        Parts got = Split(c.path);
        EXPECT_EQ(got.drive, c.parts.drive) << c.path;
        EXPECT_EQ(got.directory, c.parts.directory) << c.path;
        EXPECT_EQ(got.name, c.parts.name) << c.path;
        EXPECT_EQ(got.extension, c.parts.extension) << c.path;
        char joined[256];
        MakePath(joined, got.drive.c_str(), got.directory.c_str(), got.name.c_str(),
                 got.extension.c_str());
        EXPECT_STREQ(joined, c.path);
    }
}

TEST(Paths, PartResults) {
    char out[256];
    // Each call returns the length of the part it copied, as with 2 for "C:". A missing drive
    // gives -1, while the other parts give 0xFFFF.
    EXPECT_EQ(PathDrive("C:\\x", out), 2);
    EXPECT_STREQ(out, "C:");
    EXPECT_EQ(PathDrive("\\x", out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(PathExtension("readme", out), 0xFFFF);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(PathExtension("archive.bzp", out), 4);
    EXPECT_STREQ(out, ".bzp");
    // With its dot ".bzip" is five characters, one over the longest extension taken, so there is
    // none.
    EXPECT_EQ(PathExtension("archive.bzip", out), 0xFFFF);
    // "\games\data\" counts both outer separators: 1 + 5 + 1 + 4 + 1 = 12.
    EXPECT_EQ(PathDirectory("C:\\games\\data\\car.dat", out), 12);
    EXPECT_EQ(PathDirectory("car.dat", out), 0xFFFF);
    EXPECT_EQ(PathName("C:\\games\\data\\car.dat", out), 3);
    EXPECT_EQ(PathName("C:\\games\\", out), 0xFFFF);
}

TEST(Paths, MakePathTakesNullAsEmpty) {
    char out[64];
    EXPECT_EQ(MakePath(out, nullptr, "dir\\", "car", nullptr), 0);
    EXPECT_STREQ(out, "dir\\car");
}

TEST(Paths, ChangeExtension) {
    struct Case {
        const char *path, *extension, *result;
    };
    const Case cases[] = {
        {"C:\\games\\car.dat", ".bak", "C:\\games\\car.bak"},
        {"C:\\games\\car", ".bak", "C:\\games\\car.bak"},
        {"C:\\dir.d\\a", ".raw", "C:\\dir.d\\a.raw"},
        {"car.dat", "", "car"},
    };
    for (const Case &c : cases) {
        char out[256];
        EXPECT_EQ(ChangeExtension(c.path, out, c.extension), 0);
        EXPECT_STREQ(out, c.result) << c.path;
    }
}

class PathsTest : public QenTest {
  protected:
    // Left to each test rather than SetUp, because the console tests need other flags.
    void Open(u32 flags = 0x18) { ASSERT_EQ(OpenQuietSystem(flags), 0); }
};

TEST_F(PathsTest, MakeUniqueFileNameCountsFromZero) {
    Open();
    char name[256] = "snap.raw";
    EXPECT_EQ(MakeUniqueFileName(name), 0);
    EXPECT_STREQ(name, "snap.raw"); // no such file: unchanged
    WriteFile("snap.raw", "x");
    EXPECT_EQ(MakeUniqueFileName(name), 0);
    EXPECT_STREQ(name, "snap0.raw");
    WriteFile("snap0.raw", "x");
    // The name is rewritten in place and now holds "snap0.raw", so it is put back before asking
    // again.
    strcpy(name, "snap.raw");
    EXPECT_EQ(MakeUniqueFileName(name), 0);
    EXPECT_STREQ(name, "snap1.raw");
}

TEST_F(PathsTest, MakeUniqueFileNameKeepsDirectoryAndFourLetters) {
    Open();
    std::filesystem::create_directory(dir + "/sub");
    WriteFile("sub/snapshot.raw", "x");
    // The stem "snapshot" is cut to its first four letters before the number goes on, and the
    // directory in front is kept.
    char name[256] = "sub\\snapshot.raw";
    EXPECT_EQ(MakeUniqueFileName(name), 0);
    EXPECT_STREQ(name, "sub\\snap0.raw");
}

TEST_F(PathsTest, MakeUniqueFileNameRefusesANameThatWouldNotFit) {
    Open();
    WriteFile("a.raw", "x");
    // "a.raw" and its terminator fill all six bytes. On refusal the buffer must keep the old name.
    char name[6] = "a.raw"; // "a0.raw" needs one byte more
    EXPECT_EQ(MakeUniqueFileName(name, sizeof name), -1);
    EXPECT_STREQ(name, "a.raw");
}

TEST_F(PathsTest, AskOverwriteOpensANewFileWithoutAsking) {
    Open(0x18 | OS_NO_KEYBOARD);
    testing::internal::CaptureStdout();
    u16 handle = FileOpenAskOverwrite("new.dat", "wb");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(handle, 0xFFFF);
    FileClose(handle);
    EXPECT_TRUE(Exists("new.dat"));
}

TEST_F(PathsTest, AskOverwriteFromTheConsole) {
    Open(0x18 | OS_NO_KEYBOARD);
    const std::string prompt = "File exists. Continue with write operation?\n";
    struct Case {
        const char *typed;
        bool opens;
        int prompts;
    };
    // Either case of Y or N is an answer. Other characters bring the prompt again, so "qxY" shows
    // it three times, and the end of input counts as a refusal after one prompt.
    const Case cases[] = {{"y", true, 1}, {"N", false, 1}, {"qxY", true, 3}, {"", false, 1}};
    for (const Case &c : cases) {
        // Written afresh on each pass, since an accepted "wb" open empties the file.
        WriteFile("old.dat", "keep");
        HeadlessConsoleInput(c.typed);
        testing::internal::CaptureStdout();
        u16 handle = FileOpenAskOverwrite("old.dat", "wb");
        std::string shown = testing::internal::GetCapturedStdout();
        std::string want;
        for (int k = 0; k < c.prompts; k++) want += prompt;
        EXPECT_EQ(shown, want) << c.typed;
        EXPECT_EQ(handle != 0xFFFF, c.opens) << c.typed;
        if (handle != 0xFFFF) FileClose(handle);
        EXPECT_EQ(ReadFile("old.dat"), c.opens ? "" : "keep") << c.typed;
    }
}

TEST_F(PathsTest, AskOverwriteFromTheKeyRing) {
    Open();
    ASSERT_TRUE(SystemFlags & SF_KEYBOARD);
    WriteFile("old.dat", "keep");
    // Q and Enter are passed over until N refuses, and the old contents must survive.
    HeadlessTypeKeys({SC_Q, SC_ENTER, SC_N});
    testing::internal::CaptureStdout();
    EXPECT_EQ(FileOpenAskOverwrite("old.dat", "wb"), 0xFFFF);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile("old.dat"), "keep");
    HeadlessTypeKeys({SC_Y});
    testing::internal::CaptureStdout();
    u16 handle = FileOpenAskOverwrite("old.dat", "wb");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(handle, 0xFFFF);
    FileClose(handle);
}

TEST_F(PathsTest, DirectoryChanges) {
    Open();
    char start[256];
    EXPECT_EQ(GetCurrentDir(start), 0);
    ASSERT_EQ(std::string(start, 3), "C:\\");
    EXPECT_EQ(MakeDirectoryPath("one\\two\\three"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/one/two/three"));
    EXPECT_EQ(MakeDirectoryPath("one\\two\\four\\"), 0); // existing parts are left alone
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/one/two/four"));

    // Both trailing separators are dropped, as the directory read back shows.
    EXPECT_EQ(ChangeDir("one\\two\\\\"), 0);
    char here[256];
    GetCurrentDir(here);
    EXPECT_EQ(std::string(here), std::string(start) + "\\one\\two");
    EXPECT_EQ(ChangeDir("missing"), -1);

    EXPECT_EQ(SetDirectory(start), 0);
    GetCurrentDir(here);
    EXPECT_STREQ(here, start);
    std::string deeper = std::string(start) + "\\one\\two\\three\\";
    EXPECT_EQ(SetDirectory(deeper.c_str()), 0);
    GetCurrentDir(here);
    EXPECT_EQ(std::string(here), std::string(start) + "\\one\\two\\three");
    // The current directory is still one\two\three here, which holds no "one".
    EXPECT_EQ(SetDirectory(""), -1);
    EXPECT_EQ(SetDirectory("one"), -1);
    SetDirectory(start);
}

TEST_F(PathsTest, DiskFreeBytesSeesSpace) {
    Open();
    EXPECT_GT(DiskFreeBytes('C'), 0u);
}

// The pattern starts a search and null continues it until null comes back. The flag must stay set
// while names are still coming. Names are sorted because directory order is not fixed.
std::vector<std::string> FindAll(const char *pattern) {
    std::vector<std::string> names;
    for (const char *name = FindFile(pattern); name; name = FindFile(nullptr)) {
        EXPECT_TRUE(SystemFlags & SF_SEARCH_OPEN);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PathsTest, FindFileWalksOneSearch) {
    Open();
    WriteFile("Alpha.TXT", "1");
    WriteFile("beta.txt", "2");
    WriteFile("gamma.dat", "3");
    std::filesystem::create_directory(dir + "/folder.txt");

    // Matching ignores case, so "Alpha.TXT" is found, while "folder.txt" is left out because it is
    // a directory.
    EXPECT_EQ(FindAll("*.txt"), (std::vector<std::string>{"Alpha.TXT", "beta.txt"}));
    EXPECT_FALSE(SystemFlags & SF_SEARCH_OPEN);
    EXPECT_EQ(FindFile(nullptr), nullptr); // nothing open to continue
    EXPECT_EQ(FindAll("*.*"), (std::vector<std::string>{"Alpha.TXT", "beta.txt", "gamma.dat"}));
    EXPECT_EQ(FindAll("*.raw"), std::vector<std::string>{});
    EXPECT_FALSE(SystemFlags & SF_SEARCH_OPEN);

    // A new pattern abandons the open search and starts over.
    ASSERT_NE(FindFile("*.txt"), nullptr);
    // One .txt name is still unread when this search begins. The null that follows "gamma.dat"
    // shows that the old search is not taken up again.
    const char *first = FindFile("GAMMA.*");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "gamma.dat");
    EXPECT_EQ(FindFile(nullptr), nullptr);
    EXPECT_FALSE(SystemFlags & SF_SEARCH_OPEN);
}

} // namespace
