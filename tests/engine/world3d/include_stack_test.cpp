// The include stack and line readers the 3D text readers share, driven here by
// a small reader that records what it is given and takes ROM file ids the way
// the shape reader does.
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/load_callback.h"
#include "engine/core/tagged_file.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/rom_file_ids.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/tagged_writer.h"

namespace {

struct FileSeen {
    std::string name;
    std::vector<std::string> records;
};

struct ReadResult {
    i16 result = 0;
    std::vector<FileSeen> files;
    std::string cwdDuringRead;
};

std::string Cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// A reader whose every line is a record, except those rowLines names (by
// position in the file) which it takes as rows. With ids, each file takes its
// ROM file id and each include a new one, added to the file's list.
i16 ReadFiles(IncludeFile *file, ReadResult *out, bool ids, const std::vector<u32> &rowLines) {
    i16 opened;
    while ((opened = OpenNextIncludeFile(file)) > 0) {
        out->files.push_back({file->Name, {}});
        out->cwdDuringRead = Cwd();
        u16 id = ids ? TakeRomFileId(file->Name) : 0;
        u32 line = 0;
        for (;;) {
            bool row = false;
            for (u32 r : rowLines) row = row || r == line;
            i16 kind = ReadIncludeLine(file, row ? INCLUDE_ROW : 0);
            if (kind == INCLUDE_LINE_END) break;
            ++line;
            if (kind == INCLUDE_LINE_PUSHED) {
                if (ids) AddIncludeId(id, NewRomFileId(file->Include));
                continue;
            }
            if (row) {
                u32 values[4];
                ReadIncludeLongWords(file, 4, values);
                out->files.back().records.push_back("row " + std::to_string(values[0]) + "," +
                                                    std::to_string(values[3]));
            } else {
                out->files.back().records.push_back(file->Line);
            }
        }
    }
    return opened < 0 ? -1 : 0;
}

ReadResult Read(const char *name, bool ids = false, const std::vector<u32> &rowLines = {}) {
    ReadResult out;
    IncludeFile file;
    if (OpenObjectFile(name, &file) != 0) {
        out.result = -1;
        return out;
    }
    out.result = ReadFiles(&file, &out, ids, rowLines);
    CloseIncludeStack(&file);
    return out;
}

std::vector<std::string> Names(const ReadResult &r) {
    std::vector<std::string> names;
    for (const FileSeen &f : r.files) names.push_back(f.name);
    return names;
}

std::vector<u16> IncludeList(u16 id) {
    std::vector<u16> list;
    for (u16 k = 0; k < MAXROMFILEINCLUDES; ++k) {
        list.push_back(RomFileIds[id].Includes[k]);
        if (RomFileIds[id].Includes[k] == 0xFFFF) break;
    }
    return list;
}

u32 Count(const std::string &text, const std::string &what) {
    u32 n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class IncludeStackTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        HeadlessClearConsole();
    }
    void TearDown() override {
        SystemFlags &= ~SF_DATA_DIRECTORY;
        World3dTest::TearDown();
    }
    void WriteTree() {
        WriteFile("main.txt", "m1\n#include a.txt\nm2\n#include b.txt\n");
        WriteFile("a.txt", "a1\n#include c.txt\n");
        WriteFile("b.txt", "b1\n");
        WriteFile("c.txt", "c1\n");
    }
};

TEST_F(IncludeStackTest, IncludedFilesAreTakenFromTheLowestEntryAfterTheFileThatNamedThem) {
    WriteTree();
    ReadResult r = Read("main.txt", true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"main.txt", "a.txt", "c.txt", "b.txt"}));
    EXPECT_EQ(r.files[0].records, (std::vector<std::string>{"m1", "m2"}));
    const char *const byId[] = {"main.txt", "a.txt", "b.txt", "c.txt"};
    for (u16 id = 0; id < 4; ++id) EXPECT_STREQ(RomFileIds[id].Name, byId[id]);
    EXPECT_EQ(IncludeList(0), (std::vector<u16>{1, 2, 0xFFFF}));
    EXPECT_EQ(IncludeList(1), (std::vector<u16>{3, 0xFFFF}));
    EXPECT_EQ(IncludeList(3), (std::vector<u16>{0xFFFF}));
    EXPECT_EQ(FreeRomFileId(), 4);
    EXPECT_EQ(IncludeStackEntries(), 0);
    EXPECT_EQ(Console(), "");

    // Read again: the top file finds its entry, every include line takes a new
    // one, and an included file being read finds the first entry of its name.
    ReadResult again = Read("main.txt", true);
    EXPECT_EQ(Names(again), Names(r));
    EXPECT_EQ(IncludeList(0), (std::vector<u16>{1, 2, 4, 5, 0xFFFF}));
    EXPECT_EQ(IncludeList(1), (std::vector<u16>{3, 6, 0xFFFF}));
    EXPECT_STREQ(RomFileIds[4].Name, "a.txt");
    EXPECT_EQ(TakeRomFileId("a.txt"), 1);
}

TEST_F(IncludeStackTest, ReadingEndsAtTheFileLimitWhenFilesIncludeThemselvesOrEachOther) {
    Warnings = 2;
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
    };
    const Case cases[] = {
        {{{"self.txt", "x\n#include self.txt\n"}}},
        {{{"self.txt", "#include b.txt\n"}, {"b.txt", "#include self.txt\n"}}},
    };
    for (const Case &c : cases) {
        for (const auto &[name, text] : c.files) WriteFile(name, text);
        ClearRomFileIds();
        HeadlessClearConsole();
        ReadResult r = Read("self.txt", true);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.files.size(), (size_t)MAXREADFILES);
        // Every id taken by the read: none is left for the refused include.
        EXPECT_EQ(FreeRomFileId(), 0xFFFF);
        EXPECT_EQ(Count(Console(), "Error : Too many include files."), 1u) << Console();
        EXPECT_EQ(Console().find("No more ROM File Ids"), std::string::npos);
    }
}

TEST_F(IncludeStackTest, AFullStackRefusesTheIncludeAndReadsTheRest) {
    std::string main;
    for (u32 k = 0; k < MAXINCLUDEFILES; ++k) {
        std::string name = "f" + std::to_string(k) + ".txt";
        WriteFile(name, "in " + name + "\n");
        main += "#include " + name + "\n";
    }
    WriteFile("main.txt", main);
    ReadResult r = Read("main.txt");
    // The file being read holds an entry of its own.
    EXPECT_EQ(r.files.size(), (size_t)MAXINCLUDEFILES);
    EXPECT_EQ(Names(r).back(), "f48.txt");
    EXPECT_EQ(Console(), "Error : Too many include files. f49.txt\n");
}

TEST_F(IncludeStackTest, DirectivesCommentsAndBlankLines) {
    WriteFile("main.txt", "first ; comment\n"
                          "\n"
                          "# a comment\n"
                          "#include\n"
                          "#includes x.txt\n"
                          "#INCLUDE b.txt\n"
                          "   #include c.txt\n"
                          "last\n");
    WriteFile("b.txt", "b\n");
    WriteFile("c.txt", "c\n");
    u32 calls = 0;
    static u32 *counter;
    counter = &calls;
    SetLoadCallback([](u32) { ++*counter; });
    ReadResult r = Read("main.txt");
    SetLoadCallback(nullptr);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"main.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(r.files[0].records, (std::vector<std::string>{"first", "last"}));
    // Once per line read: blank lines never reach the reader in a plain file.
    EXPECT_EQ(calls, 7u + 1 + 1);
    EXPECT_EQ(Console(), "");
}

TEST_F(IncludeStackTest, TaggedFilesGiveTextLinesAndPackedRows) {
    // Rows whose count byte reads as '#', a blank or nothing at all would be
    // taken for a directive or an empty line if the reader did not say so.
    std::vector<i32> hash(35, 7), blank(32, 9), none;
    hash[3] = 65535;
    TaggedText main{FILE_TAG_KEYED, {}};
    AddTaggedLine(main, "name 3");
    AddTaggedRow(main, hash);
    AddTaggedRow(main, blank);
    AddTaggedRow(main, none);
    AddTaggedLine(main, "");
    AddTaggedLine(main, "#include plain.txt");
    AddTaggedLine(main, "#include row.dat");
    ASSERT_TRUE(WriteTaggedText(dir + "/main.dat", main));
    WriteFile("plain.txt", "p\n");
    TaggedText row{FILE_TAG_PLAIN, {}};
    AddTaggedLine(row, "r");
    AddTaggedRow(row, {1, -2, 3, -70000});
    ASSERT_TRUE(WriteTaggedText(dir + "/row.dat", row));

    ReadResult r = Read("main.dat", false, {1, 2, 3});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"main.dat", "plain.txt", "row.dat"}));
    EXPECT_EQ(r.files[0].records,
              (std::vector<std::string>{"name 3", "row 7,65535", "row 9,9", "row 0,0"}));
    EXPECT_EQ(r.files[1].records, (std::vector<std::string>{"p"}));
    EXPECT_EQ(r.files[2].records,
              (std::vector<std::string>{"r", "row 1," + std::to_string((u32)-70000)}));
    // The empty row is short of the four values asked for, as a text row would be.
    EXPECT_EQ(Console(), "Error : Not enough long words. \n");
}

TEST_F(IncludeStackTest, ScanningFollowsTheFilesKind) {
    TaggedText tagged{FILE_TAG_PLAIN, {}};
    AddTaggedLine(tagged, "12,-3 word");
    AddTaggedRow(tagged, {12, -3});
    ASSERT_TRUE(WriteTaggedText(dir + "/t.dat", tagged));
    WriteFile("p.txt", "12,-3 word ; comment\n12,-3\n");
    for (const char *name : {"t.dat", "p.txt"}) {
        IncludeFile file;
        ASSERT_EQ(OpenObjectFile(name, &file), 0);
        ASSERT_EQ(OpenNextIncludeFile(&file), 1);
        EXPECT_EQ(file.Tagged, name[0] == 't' ? 1 : 0);
        ASSERT_EQ(ReadIncludeLine(&file, 0), INCLUDE_LINE_RECORD);
        int a = 0, b = 0;
        char word[INCLUDE_LINE_BYTES];
        EXPECT_EQ(ScanIncludeLine(&file, "%d,%d %255s", &a, &b, word), 3);
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, -3);
        EXPECT_STREQ(word, "word");
        ASSERT_EQ(ReadIncludeLine(&file, INCLUDE_ROW), INCLUDE_LINE_RECORD);
        u32 values[3] = {5, 5, 5};
        ReadIncludeLongWords(&file, 3, values);
        EXPECT_EQ(values[0], 12u);
        EXPECT_EQ(values[1], (u32)-3);
        EXPECT_EQ(values[2], 0u);
        EXPECT_EQ(ReadIncludeLine(&file, 0), INCLUDE_LINE_END);
        CloseIncludeStack(&file);
    }
    // Both short rows are reported; the packed one's bytes are not printed.
    EXPECT_EQ(Console(), "Error : Not enough long words. \nError : Not enough long words. 12,-3\n");
}

TEST_F(IncludeStackTest, TheDataDirectoryModeReadsInTheFilesDirectoryAndAlwaysComesBack) {
    std::filesystem::create_directories(dir + "/data/sub");
    WriteFile("data/sub/main.txt", "m\n#include part.txt\n");
    WriteFile("data/sub/part.txt", "p\n");
    WriteFile("data/sub/bad.txt", "#include part.txt\n#include missing.txt\n");
    const std::string home = Cwd();
    SystemFlags |= SF_DATA_DIRECTORY;

    ReadResult r = Read("data\\sub\\main.txt");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"main.txt", "part.txt"}));
    EXPECT_EQ(r.cwdDuringRead, dir + "/data/sub");
    EXPECT_EQ(Cwd(), home);

    // A file that does not open ends the read (its report dropped here).
    Warnings = -1;
    ReadResult bad = Read("data/sub/bad.txt");
    EXPECT_EQ(bad.result, -1);
    EXPECT_EQ(Names(bad), (std::vector<std::string>{"bad.txt", "part.txt"}));
    EXPECT_EQ(Cwd(), home);
    EXPECT_EQ(IncludeStackEntries(), 0);
    EXPECT_EQ(Read("data/sub/none.txt").result, -1);
    EXPECT_EQ(Cwd(), home);

    // Without the mode, names are opened as given: the include is looked for here.
    SystemFlags &= ~SF_DATA_DIRECTORY;
    ReadResult plain = Read("data/sub/main.txt");
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"data/sub/main.txt"}));
    EXPECT_EQ(plain.result, -1);
    EXPECT_EQ(Cwd(), home);
}

TEST_F(IncludeStackTest, AnEarlyEndStillClosesTheFileAndEmptiesTheStack) {
    WriteTree();
    IncludeFile file;
    ASSERT_EQ(OpenObjectFile("main.txt", &file), 0);
    ASSERT_EQ(OpenNextIncludeFile(&file), 1);
    while (ReadIncludeLine(&file, 0) != INCLUDE_LINE_END) {
    }
    EXPECT_EQ(IncludeStackEntries(), 3);
    const u16 handle = file.Handle;
    CloseIncludeStack(&file);
    EXPECT_EQ(file.Handle, NO_HANDLE);
    EXPECT_EQ(FileStreamOf(handle), nullptr);
    EXPECT_EQ(IncludeStackEntries(), 0);
}

TEST(PackNumbersTest, RowsReadBackThroughTheEnginesUnpacker) {
    const std::vector<std::vector<i32>> rows = {
        {},
        {0, 255, 256, 65535, 65536, -1, -128, -129, -32768, -32769, INT32_MIN, INT32_MAX},
        std::vector<i32>(40, 3),
        std::vector<i32>(64, 1000),
        std::vector<i32>(255, -5),
    };
    for (const std::vector<i32> &row : rows) {
        std::string packed = PackNumbers(row);
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ((u8)packed[0], row.size());
        std::vector<u32> back(row.size() + 1, 0xDEAD);
        EXPECT_EQ(UnpackNumbers((const u8 *)packed.data(), (u32)packed.size(), back.data(),
                                (u32)back.size()),
                  (i16)row.size());
        for (size_t k = 0; k < row.size(); ++k) EXPECT_EQ(back[k], (u32)row[k]) << k;
    }
    // Every value takes the narrowest form: 64 heights below 256 fit a tagged line.
    EXPECT_EQ(PackNumbers(std::vector<i32>(64, 200)).size(), 1u + 5 + 64);
    EXPECT_EQ(PackNumbers(std::vector<i32>(256, 0)), "");
}

} // namespace
