// File layer: handles, tags, transfers, line reading, loads and the file log.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/file_log.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Runs the file layer on real files in the test directory: opening with tag detection, block
// transfers, line reading in plain, configuration and tagged form, packed numbers, whole-file
// loads and saves, and the file log. Reports are part of what is checked. A level-0 report would
// end the process, so tests that want the failure result set Warnings to -1, and a serious one
// waits, so a key is queued beforehand. Handles come from a table of sixteen, and tests close
// theirs before reading a written file back, because writes are buffered.
class FileTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ResetFileLogState();
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
    }
    // Gives the four bytes of a word as they lie in a file, lowest first: 0xBACF0301 becomes 01 03
    // CF BA. That is why an unrecognised word reads back with 0x01 as its first byte.
    static std::string Word(u32 w) {
        return std::string{(char)(w & 255), (char)(w >> 8 & 255), (char)(w >> 16 & 255),
                           (char)(w >> 24)};
    }
};

TEST_F(FileTest, TagDetection) {
    struct Case {
        std::string bytes;
        const char *mode;
        u8 bits;
        int firstByte;
    };
    // A file must be longer than the four tag bytes to be examined. A recognised tag is skipped,
    // so the first byte read is the one behind it; otherwise reading starts at the beginning of
    // the file. A firstByte of -1 means that no byte is read.
    const Case cases[] = {
        {Word(FILE_TAG_PLAIN), "rb", 0, 0x01},  // too short to be examined
        {Word(FILE_TAG_PLAIN) + "x", "rb", 1, 'x'},
        {Word(FILE_TAG_KEYED) + "yz", "rb", 3, 'y'},
        {Word(0xBACF0301) + "y", "rb", 0, 0x01},
        {Word(FILE_TAG_KEYED) + "yz", "ab", 0, -1},  // a mode that cannot read is not tested
    };
    for (const Case &c : cases) {
        WriteFile("t.dat", c.bytes);
        u16 h = FileOpen("t.dat", c.mode);
        ASSERT_NE(h, NO_HANDLE);
        EXPECT_EQ(FileTagBitsOf(h), c.bits) << c.bytes;
        // The tag bits differ between the two kinds, 1 and 3, but this call answers just 0 or 1.
        EXPECT_EQ(IsTaggedFile(h), c.bits ? 1 : 0);
        if (c.firstByte >= 0) {
            EXPECT_EQ(FileGetByte(h), c.firstByte);
        }
        FileClose(h);
    }
}

TEST_F(FileTest, ConfigurationModeLines) {
    // A semicolon or a star ends the text of a line, so Star=1*2 gives Star=1, and trailing blanks
    // go too. The whole comment line opens a block that its own closer does not end, so
    // StillHidden stays hidden until the next line that starts with the closer. The last line
    // counts although it has no newline.
    WriteFile("c.txt", "Key=Value ; comment\n"
                       "   \t \n"
                       "/* block opens\n"
                       "Hidden=1\n"
                       "*/ closes here\n"
                       "Star=1*2\n"
                       "/* whole comment */\n"
                       "StillHidden=1\n"
                       "*/\n"
                       "Crlf=2\r\n"
                       "Last\t ");
    u16 h = FileOpen("c.txt", "rt");
    char line[256];
    std::vector<std::string> got;
    while (FileReadLine(h, line, FRL_CONFIG, sizeof line) == 0) got.push_back(line);
    FileClose(h);
    std::vector<std::string> want = {"Key=Value", "Star=1", "Crlf=2", "Last"};
    EXPECT_EQ(got, want);
}

// Inside a block only "*/" at the very start of a line closes it: a starred
// comment line or an indented closer leaves the block open.
TEST_F(FileTest, CommentBlocksCloseOnlyOnALeadingCloser) {
    WriteFile("b.txt", "/*\n"
                       "* a starred line\n"
                       "Hidden=1\n"
                       "**\n"
                       " */\n"
                       "Hidden=2\n"
                       "*/\n"
                       "Shown=1\n");
    u16 h = FileOpen("b.txt", "rt");
    char line[64];
    std::vector<std::string> got;
    while (FileReadLine(h, line, FRL_CONFIG, sizeof line) == 0) got.push_back(line);
    FileClose(h);
    // Hidden=1 and Hidden=2 would appear here if the starred line or the indented closer had ended
    // the block.
    EXPECT_EQ(got, std::vector<std::string>{"Shown=1"});
}

// A configuration line longer than the buffer is cut: what does not fit is
// dropped up to the line's end, never read as a line of its own. Cutting a
// comment loses nothing and goes unreported; cutting a setting is reported.
TEST_F(FileTest, OverlongConfigurationLinesAreCutNotContinued) {
    // The 16-byte buffer holds 15 characters and a terminator, so the first line is cut to
    // Key=0123456789a. Fifteen=1234567 is exactly 15 characters and fits. The Crlf line also has
    // 15 before its line ending, so nothing but the ending falls away and no cut is reported.
    WriteFile("long.txt", "Key=0123456789abcdefConsole=0\n"
                          ";0123456789abcdefConsole=0\n"
                          "/*0123456789abcdefConsole=0\n"
                          "Hidden=1\n"
                          "*/0123456789abcdefConsole=0\n"
                          "Fifteen=1234567\n"
                          "Crlf=0123456789\r\n"
                          "Last=1");
    u16 h = FileOpen("long.txt", "rt");
    char line[16];
    std::vector<std::string> got;
    while (FileReadLine(h, line, FRL_CONFIG, sizeof line) == 0) got.push_back(line);
    FileClose(h);
    std::vector<std::string> want = {"Key=0123456789a", "Fifteen=1234567", "Crlf=0123456789",
                                     "Last=1"};
    EXPECT_EQ(got, want);
    // The comparison is exact, so one report in all is allowed, for the Key line.
    EXPECT_EQ(HeadlessConsoleText(), "Error : Line too long. Cut to fit :  long.txt\n");
}

TEST_F(FileTest, PlainLinesKeepTheirNewlineAndTextModeDropsCarriageReturns) {
    WriteFile("p.txt", "a\r\nb\n");
    char line[16];
    u16 h = FileOpen("p.txt", "rt");
    // Without FRL_CONFIG the newline stays in the buffer, so a caller can tell an empty line from
    // the end of the file.
    FileReadLine(h, line, 0, sizeof line);
    EXPECT_STREQ(line, "a\n");
    FileReadLine(h, line, 0, sizeof line);
    EXPECT_STREQ(line, "b\n");
    EXPECT_EQ(FileReadLine(h, line, 0, sizeof line), 0xFFFF);
    FileClose(h);
}

TEST_F(FileTest, ShortBlockReadReportsAndReturnsWhatMoved) {
    WriteFile("big.dat", std::string(20000, 'q'));
    std::vector<u8> buffer(40000);
    u16 h = FileOpen("big.dat", "rb");
    // The short read raises a report that waits for a key, and FileRead returns only after that.
    HeadlessPressKey(SC_SPACE);
    // The first piece of 16384 is whole. The second brings 3616 while 23616 bytes were still
    // wanted, more than one piece, so it is reported.
    EXPECT_EQ(FileRead(h, buffer.data(), 40000), 20000u);
    EXPECT_NE(HeadlessConsoleText().find("Error : Reading from file.. \n"), std::string::npos);
    FileClose(h);
}

// Only a short piece with more than a piece still to come is reported; the last
// piece, up to a whole 16384 bytes, is moved without a check.
TEST_F(FileTest, TheLastPieceOfABlockReadIsNotChecked) {
    struct Case {
        u32 fileBytes, asked, moved;
        bool reported;
    };
    // Asking for 32768 of 20000 bytes leaves exactly 16384 after the first piece; that is the last
    // piece, and its 3616 bytes pass unreported. Asking for 32769 of 16000 fails in the first
    // piece, with more than a piece to come, and is reported.
    const Case cases[] = {
        {100, 16384, 100, false},     {16384, 16384, 16384, false}, {20000, 32768, 20000, false},
        {40000, 32769, 32769, false}, {16000, 32769, 16000, true},
    };
    std::vector<u8> buffer(40000);
    // A report waits for a key: answer any that comes.
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    for (const Case &c : cases) {
        WriteFile("piece.dat", std::string(c.fileBytes, 'p'));
        HeadlessClearConsole();
        u16 h = FileOpen("piece.dat", "rb");
        EXPECT_EQ(FileRead(h, buffer.data(), c.asked), c.moved) << c.fileBytes << " " << c.asked;
        FileClose(h);
        EXPECT_EQ(HeadlessConsoleText().find("Reading from file..") != std::string::npos,
                  c.reported)
            << c.fileBytes << " " << c.asked;
    }
    // Taken off again so that later tests do not receive keys they never pressed.
    HeadlessSetStarvedHandler(nullptr);
}

TEST_F(FileTest, WriteSeekTellRoundTrip) {
    u16 h = FileOpen("w.dat", "wb+");
    std::string data(50000, 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)(i * 7);
    EXPECT_EQ(FileWrite(h, data.data(), (u32)data.size()), 50000u);
    EXPECT_EQ(FileTell(h), 50000);
    // Origin 2 counts from the end, so -3 lands on byte 50000 - 3 = 49997.
    EXPECT_EQ(FileSeek(h, -3, 2), 0);
    // The cast matters where char is signed: FileGetByte returns the byte as an unsigned value.
    EXPECT_EQ(FileGetByte(h), (u8)data[49997]);
    // 7 is no valid origin, so the seek is refused.
    EXPECT_EQ(FileSeek(h, 0, 7), -1);
    FileClose(h);
    EXPECT_EQ(ReadFile("w.dat"), data);
    EXPECT_EQ(FileSize("w.dat"), 50000u);
    EXPECT_EQ(FileSize("missing.dat"), 0u);
}

TEST_F(FileTest, PModeReadsAndWritesWithoutTruncating) {
    WriteFile("p.dat", "abcdef");
    // The p mode is not one of the C library's own. It opens an existing file for reading and
    // writing and keeps its contents, so the X replaces the c at offset 2 and the rest stays.
    u16 h = FileOpen("p.dat", "p+b");
    ASSERT_NE(h, NO_HANDLE);
    FileSeek(h, 2, 0);
    FilePutByte(h, 'X');
    FileClose(h);
    EXPECT_EQ(ReadFile("p.dat"), "abXdef");
}

TEST_F(FileTest, ClosedHandlesAreReportedNotUsed) {
    Warnings = -1;  // level-0 reports dropped: the caller sees the results
    u8 buffer[4];
    char line[8];
    // The failure value depends on the call: all bits set from a block read, 0 from a block write,
    // 0xFFFF from the byte calls and line reads, and -1 from the others.
    EXPECT_EQ(FileRead(3, buffer, 4), 0xFFFFFFFFu);
    EXPECT_EQ(FileWrite(3, buffer, 4), 0u);
    // 99 lies outside the handle table, whereas 3 is a valid number that is not open; both must be
    // refused.
    EXPECT_EQ(FileGetByte(99), 0xFFFF);
    EXPECT_EQ(FilePutByte(3, 1), 0xFFFF);
    EXPECT_EQ(FileSeek(3, 0, 0), -1);
    EXPECT_EQ(FileTell(3), -1);
    EXPECT_EQ(FileReadLine(NO_HANDLE, line, 0, 8), 0xFFFF);
    EXPECT_EQ(FileWriteLine(3, "x"), -1);
    EXPECT_EQ(FileClose(3), -1);
    EXPECT_EQ(ReadTaggedLine(3, line, 8), 0xFFFF);
}

TEST_F(FileTest, TaggedLinesRoundTripInBothKinds) {
    for (u32 tag : {FILE_TAG_PLAIN, FILE_TAG_KEYED}) {
        u16 h = FileOpen("tag.dat", "wb");
        // The tag has to be the first thing in the file, because that is where FileOpen looks for
        // it.
        WriteTaggedHeader(h, tag);
        WriteTaggedLine(h, "first line");
        // An empty line must come back as a line, not as the end of the file.
        WriteTaggedLine(h, "");
        WriteTaggedLine(h, "3,4,5");
        FileClose(h);
        EXPECT_EQ(ReadFile("tag.dat").find("first"), std::string::npos);  // stored scrambled
        // The reader is not told which kind of tag was written; it is recognised when the file is
        // opened.
        h = FileOpen("tag.dat", "rb");
        EXPECT_EQ(IsTaggedFile(h), 1);
        char line[256];
        std::vector<std::string> got;
        while (ReadTaggedLine(h, line, sizeof line) == 0) got.push_back(line);
        FileClose(h);
        std::vector<std::string> want = {"first line", "", "3,4,5"};
        EXPECT_EQ(got, want);
        int a, b, c;
        EXPECT_EQ(ScanTaggedLine(got[2].c_str(), "%d,%d,%d", &a, &b, &c), 3);
    }
}

TEST_F(FileTest, PackedNumbersWithZeroBytesTravelThroughTaggedLines) {
    const u8 packed[] = {3, 0x31, 0, 7, 0};  // three unsigned bytes: 0, 7, 0
    u16 h = FileOpen("packed.dat", "wb");
    WriteTaggedHeader(h, FILE_TAG_KEYED);
    // The length is passed because the data contains zero bytes, at which a string write would
    // stop.
    WriteTaggedBytes(h, packed, sizeof packed);
    WriteTaggedBytes(h, packed, 2);  // a line cut short: its values end with it
    FileClose(h);
    h = FileOpen("packed.dat", "rb");
    char line[TAGGED_LINE_BYTES];
    // Fills the buffer with nonzero bytes, so values taken from beyond the line would show up as
    // something other than 0.
    memset(line, 0x55, sizeof line);
    ASSERT_EQ(ReadTaggedLine(h, line), 0);
    // Starting from 9 shows that the zeros below were really stored.
    u32 out[3] = {9, 9, 9};
    EXPECT_EQ(ReadLongWords(SCAN_PACKED, line, 3, out), 3);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 7u);
    EXPECT_EQ(out[2], 0u);
    memset(line, 0x55, sizeof line);
    ASSERT_EQ(ReadTaggedLine(h, line), 0);
    u32 cut[3] = {9, 9, 9};
    ReadLongWords(SCAN_PACKED, line, 3, cut);
    EXPECT_EQ(cut[0], 0u);  // the stale bytes of the buffer were cleared
    FileClose(h);
}

TEST_F(FileTest, UnpackNumbersStopsAtLengthCapacityAndUnknownTypes) {
    // The first byte announces five values, but the data ends after four. They come out as -1 and
    // 1 from single bytes, 0x8234 widened with its sign, and a 32-bit value stored lowest byte
    // first.
    const u8 packed[] = {5, 0x20, 0xFF, 0x01, 0x12, 0x34, 0x82, 0x14, 0x78, 0x56, 0x34, 0x12};
    u32 out[8] = {};
    EXPECT_EQ(UnpackNumbers(packed, sizeof packed, out, 8), 4);  // the line ends after 4
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 1u);
    EXPECT_EQ(out[2], 0xFFFF8234u);
    EXPECT_EQ(out[3], 0x12345678u);
    u32 two[2] = {};
    // The capacity limits the count to two although the line holds more.
    EXPECT_EQ(UnpackNumbers(packed, sizeof packed, two, 2), 2);
    const u8 unknown[] = {3, 0x11, 7, 0x16, 9, 9};
    // The 7 is read, then the unknown type ends the line, since the size of its values is not
    // known.
    EXPECT_EQ(UnpackNumbers(unknown, sizeof unknown, out, 8), 1);
}

TEST_F(FileTest, ReadLongWordsStoresZeroForMissingValues) {
    u32 out[4] = {9, 9, 9, 9};
    HeadlessTypeKeys({SC_SPACE});
    // The result is the number asked for, not the two values found, so a caller cannot detect a
    // short line from it.
    EXPECT_EQ(ReadLongWords(SCAN_TEXT, "10, -2", 4, out), 4);
    EXPECT_EQ(out[0], 10u);
    EXPECT_EQ(out[1], (u32)-2);
    EXPECT_EQ(out[2], 0u);
    EXPECT_EQ(out[3], 0u);
    EXPECT_NE(HeadlessConsoleText().find("Error : Not enough long words. 10, -2\n"),
              std::string::npos);
}

// A packed line that holds fewer values than asked for leaves none unset: the
// missing ones read as 0, with one report, as on a text line.
TEST_F(FileTest, PackedLongWordsStoreZeroPastTheValuesTheLineHolds) {
    struct Case {
        std::vector<u8> line;
        std::vector<u32> want; // as many as are asked for
        bool reported;
    };
    const Case cases[] = {
        {{3, 0x11, 5}, {5, 0, 0}, true},        // the line ends after one value
        {{1, 0x11, 7}, {7, 0, 0}, true},        // the line says it holds one
        {{3, 0x16, 1, 2, 3}, {0, 0, 0}, true},  // no such type: nothing to read
        {{}, {0, 0}, true},                     // an empty line
        {{3, 0x31, 1, 2, 3}, {1, 2, 3}, false}, // all there
        {{4, 0x41, 1, 2, 3, 4}, {1, 2}, false}, // more than asked for
    };
    for (const Case &c : cases) {
        HeadlessClearConsole();
        if (c.reported) HeadlessPressKey(SC_SPACE); // the serious report waits for it
        std::vector<u32> out(c.want.size(), 9);
        // The size goes along because the bytes are not a terminated string. The result is again
        // the count asked for, even for an empty line.
        EXPECT_EQ(ReadLongWords(SCAN_PACKED, (const char *)c.line.data(), (i16)out.size(),
                                out.data(), (u32)c.line.size()),
                  (i16)out.size());
        EXPECT_EQ(out, c.want) << "line of " << c.line.size() << " bytes";
        std::string text = HeadlessConsoleText();
        size_t reports = 0;
        // Counts the reports by searching on from one place past each match, so that a report per
        // missing value would be noticed.
        for (size_t at = text.find("Error : Not enough long words."); at != std::string::npos;
             at = text.find("Error : Not enough long words.", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.reported ? 1u : 0u) << text;
    }
}

TEST_F(FileTest, LoadFileTagsItsBlockAndHonoursCapacity) {
    MallocLogOn();
    WriteFile("load.dat", "0123456789");
    u32 size = 0;
    // With no destination LoadFile allocates the block itself, and the caller frees it with QFree.
    // The size comes back through the last argument.
    char *block = (char *)LoadFile("load.dat", nullptr, "rb", 0xFFFFFFFF, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10u);
    // The file's bytes are compared by length, since the check does not count on a terminator
    // behind them.
    EXPECT_EQ(memcmp(block, "0123456789", 10), 0);
    EXPECT_NE(ReadFile("malloc.log").find("[Load file : load.dat]"), std::string::npos);
    QFree(block);
    MallocLogOff();

    // One byte more than the capacity of 4, zeroed, so the loaded text ends properly when it is
    // read as a string.
    char small[5] = {};
    HeadlessPressKey(SC_SPACE);
    // A file that does not fit is loaded up to the capacity, and the buffer is still returned; the
    // report is the sign of the cut.
    EXPECT_EQ(LoadFile("load.dat", small, "rb", 4), small);
    EXPECT_EQ(std::string(small), "0123");
    EXPECT_NE(HeadlessConsoleText().find("Error : Can't read all of the file :  load.dat\n"),
              std::string::npos);

    HeadlessPressKey(SC_SPACE);
    // A missing file gives a null pointer once the key has answered the report.
    EXPECT_EQ(LoadFile("missing.dat", nullptr, "rb"), nullptr);
    EXPECT_NE(HeadlessConsoleText().find("Error : Can't open file :  missing.dat\n"),
              std::string::npos);
}

TEST_F(FileTest, SaveFileWritesAtTheOffset) {
    WriteFile("s.dat", "..........");
    // Two bytes go to offset 4 and the dots around them stay, because this mode does not empty the
    // file as wb does below.
    SaveFile("s.dat", "AB", 2, 4, "p+b");
    EXPECT_EQ(ReadFile("s.dat"), "....AB....");
    SaveFile("n.dat", "xyz", 3, 0, "wb");
    EXPECT_EQ(ReadFile("n.dat"), "xyz");
    EXPECT_EQ(FileRename("n.dat", "m.dat"), 0);
    EXPECT_EQ(FileDelete("m.dat"), 0);
    // The file is already gone, so the second delete fails.
    EXPECT_EQ(FileDelete("m.dat"), -1);
}

TEST_F(FileTest, FileLogEntriesArePaddedTo40) {
    FileLogOn();
    WriteFile("a.dat", "x");
    FileClose(FileOpen("a.dat", "rb"));
    FileClose(FileOpen("a_rather_long_file_name_for_the_log.dat", "wb"));
    // A name too long for the padding is written in full with one blank behind it. The file made
    // by WriteFile has no entry of its own, because that helper does not go through FileOpen.
    EXPECT_EQ(ReadFile("files.log"), "\n; Log file :\n"
                                     "\nOpening a.dat                           Mode : rb"
                                     "\nOpening a_rather_long_file_name_for_the_log.dat Mode : wb");
}

TEST_F(FileTest, DosNamesWithMixedCaseReachTheFile) {
    ASSERT_EQ(mkdir("Data", 0755), 0);
    WriteFile("Data/Car.DAT", "car");
    // Builds an absolute name with a drive letter, the wrong case and, after the loop,
    // backslashes. For a directory /tmp/t it is C:\tmp\t\DATA\car.dat, which must lead to
    // /tmp/t/Data/Car.DAT.
    std::string dos = "C:" + dir + "/DATA/car.dat";
    for (char &c : dos)
        if (c == '/') c = '\\';
    EXPECT_EQ(FileExists(dos.c_str()), 1) << dos;
    EXPECT_EQ(FileExists("dAtA\\Car.Dat"), 1);
    // Three bytes are loaded into four, so the string built from the buffer is given its length.
    char buffer[4] = {};
    EXPECT_EQ(LoadFile("data\\CAR.dat", buffer, "rb", 3), buffer);
    EXPECT_EQ(std::string(buffer, 3), "car");
}

// What a name stands for is told without opening it: a pipe with no writer
// would hold an open for ever.
TEST_F(FileTest, FileKindTellsRegularFilesFromOthersWithoutOpeningThem) {
    ASSERT_EQ(mkdir("Data", 0755), 0);
    WriteFile("Data/Car.DAT", "car");
    ASSERT_EQ(mkfifo("Data/pipe", 0644), 0);
    // A relative link target is resolved from the link's own directory, so this points to
    // Data/Car.DAT.
    ASSERT_EQ(symlink("Car.DAT", "Data/link"), 0);
    // A link is judged by what it leads to, hence regular. A directory and a pipe exist but are
    // not regular files, and an empty name counts as no file.
    const struct {
        const char *name;
        i16 kind;
    } cases[] = {
        {"data\\car.dat", FILE_KIND_REGULAR}, {"Data\\link", FILE_KIND_REGULAR}, {"Data", FILE_KIND_OTHER},
        {"Data\\pipe", FILE_KIND_OTHER},      {"Data\\none.dat", FILE_KIND_NONE}, {"", FILE_KIND_NONE},
    };
    for (const auto &c : cases) EXPECT_EQ(FileKind(c.name), c.kind) << c.name;
}

using FileDeathTest = FileTest;

TEST_F(FileDeathTest, The17thOpenAndAMissingFileAreFatal) {
    Console = 0;
    WriteFile("x.dat", "x");
    // Sixteen opens succeed and the next one exits with code 2. This happens in a child process,
    // so the test's own handle table stays empty.
    EXPECT_EXIT(
        {
            for (int n = 0; n < 17; ++n) FileOpen("x.dat", "rb");
        },
        ::testing::ExitedWithCode(2), "");
    EXPECT_EXIT(FileOpen("missing.dat", "rb"), ::testing::ExitedWithCode(2), "");
}

TEST_F(FileTest, The17thOpenReportsTooManyOpenFiles) {
    WriteFile("x.dat", "x");
    std::vector<u16> handles;
    for (int n = 0; n < 16; ++n) handles.push_back(FileOpen("x.dat", "rb"));
    // Handles are given out from 0 upwards, so the sixteenth is 15.
    EXPECT_EQ(handles.back(), 15);
    // Drops the fatal report, so the failed open returns NO_HANDLE and does not end the process.
    Warnings = -1;
    EXPECT_EQ(FileOpen("x.dat", "rb"), NO_HANDLE);
    Warnings = 2;
    for (u16 h : handles) FileClose(h);
}

TEST_F(FileTest, FilesLeftOpenAreClosedAtCloseSystem) {
    WriteFile("x.dat", "x");
    // The handle is dropped on purpose, so that CloseSystem finds the file still open.
    FileOpen("x.dat", "rb");
    // The report about the open file waits for a key, so one must be queued before CloseSystem is
    // called.
    HeadlessPressKey(SC_SPACE);
    CloseSystem();
    EXPECT_NE(HeadlessConsoleText().find("Error : File left open.  Attempting to close it now.\n"),
              std::string::npos);
}

} // namespace
