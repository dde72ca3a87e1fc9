// Structure files, text form: reading hand-written files over a record.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/shell/structure_file.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// One field of every kind: a byte, a text, words, longs and a two-byte text.
const FieldRow SAMPLE[] = {
    {"Byte", 1, 1}, {"Text", 1, 8}, {"Words", 2, 6}, {"Longs", 4, 3}, {"Pair", 1, 2}, {"", 0, 0},
};
// The offsets add up the table without padding: 1 + 8 = 9, then 6 words to 21, 3 longs to 33 and 2
// bytes to 35. They must change together with SAMPLE.
constexpr u32 BYTE = 0, TEXT = 1, WORDS = 9, LONGS = 21, PAIR = 33, SIZE = 35;

class StructureTextTest : public ShellTest {
  protected:
    // Reads the text over a record filled with 0xAA.
    std::vector<u8> Read(const std::string &text, u8 *result = nullptr) {
        // The 0xAA filling tells a field that was zeroed from one that was not touched, which a
        // cleared record could not do.
        WriteFile("s.txt", text);
        std::vector<u8> record(SIZE, 0xAA);
        u8 r = ReadTextStructure(SAMPLE, record.data(), "s.txt");
        if (result) *result = r;
        return record;
    }
    static i16 Word(const std::vector<u8> &r, u32 k) {
        i16 v;
        // The words start at offset 9 and the longs at 21, both odd, so the values are copied out
        // instead of being read through a pointer.
        memcpy(&v, &r[WORDS + 2 * k], 2);
        return v;
    }
    static i32 Long(const std::vector<u8> &r, u32 k) {
        i32 v;
        memcpy(&v, &r[LONGS + 4 * k], 4);
        return v;
    }
    static std::string Text(const std::vector<u8> &r) {
        // The length is given as 8, so the NULs and whatever follows them take part in the
        // comparison.
        return std::string((const char *)&r[TEXT], 8);
    }
};

TEST_F(StructureTextTest, TwoValuesForSixElementsZeroTheOtherFour) {
    // The four missing elements become 0 and do not keep 0xAAAA: a line that names a field
    // replaces the whole field.
    std::vector<u8> r = Read("Words=7,-8\n");
    std::vector<i16> got;
    for (u32 k = 0; k < 6; ++k) got.push_back(Word(r, k));
    EXPECT_EQ(got, (std::vector<i16>{7, -8, 0, 0, 0, 0}));
}

TEST_F(StructureTextTest, LongTextKeepsCountLessOneCharactersAndANul) {
    // Eleven characters meet an 8-byte field: seven are kept and the last byte is the NUL. The
    // shorter text has the rest of its field zeroed.
    EXPECT_EQ(Text(Read("Text=\"abcdefghijk\"\n")), std::string("abcdefg\0", 8));
    EXPECT_EQ(Text(Read("Text=\"ab\"\n")), std::string("ab\0\0\0\0\0\0", 8));
}

TEST_F(StructureTextTest, NothingAfterTheEqualsZeroesANumericField) {
    std::vector<u8> r = Read("Longs=\nByte=\n");
    EXPECT_EQ(Long(r, 0), 0);
    EXPECT_EQ(Long(r, 2), 0);
    EXPECT_EQ(r[BYTE], 0);
}

TEST_F(StructureTextTest, BlankCommentAndEmptyLinesAreSkippedAndCrLfReads) {
    u8 result = 1;
    std::vector<u8> r = Read("\r\n"
                             "\n"
                             " Byte=1\r\n"
                             ";Byte=2\r\n"
                             "Byte=3\r\n"
                             "Words=4,5\r\n"
                             "Text=\"cr\"\r\n",
                             &result);
    EXPECT_EQ(result, 0);
    // Three lines name Byte. The first starts with a blank and the second with a semicolon, so
    // both are skipped and the 3 stands.
    EXPECT_EQ(r[BYTE], 3);
    EXPECT_EQ(Word(r, 1), 5);
    EXPECT_EQ(Word(r, 2), 0);
    EXPECT_EQ(Text(r), std::string("cr\0\0\0\0\0\0", 8));
    EXPECT_EQ(Shown(), "");
}

TEST_F(StructureTextTest, AnUnterminatedQuoteEndsAtTheLineEnd) {
    // The text ends before the CR LF, so neither character gets into the field. In the second text
    // the end of the file closes the quote.
    EXPECT_EQ(Text(Read("Text=\"abc\r\nByte=1\n")), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(Text(Read("Text=\"ab")), std::string("ab\0\0\0\0\0\0", 8));
}

TEST_F(StructureTextTest, NumbersStopAtTheFirstCharacterThatIsNotADigit) {
    struct Case {
        const char *value;
        i32 first, second;
    };
    // Results keep the low 32 bits: 4294967295 has all of them set and reads as -1, while
    // 4294967296 is 2 to the power 32 and leaves 0. The thirty-digit values are built from 18 and
    // 12 digits in unsigned arithmetic, where wrapping is defined.
    const Case cases[] = {
        {"12abc,3", 12, 3},
        {"x,4", 0, 4},
        {"  -9 , +6", -9, 6},
        {"-2147483648,2147483647", INT32_MIN, INT32_MAX},
        {"4294967295,4294967296", -1, 0},  // kept to 32 bits
        // Thirty digits wrap in 64 bits without overflowing a signed value.
        {"123456789012345678901234567890,-999999999999999999999999999999",
         (i32)(u32)(123456789012345678ull * 1000000000000ull + 901234567890ull),
         (i32)(u32)(0 - (999999999999999999ull * 1000000000000ull + 999999999999ull))},
    };
    for (const Case &c : cases) {
        std::vector<u8> r = Read(std::string("Longs=") + c.value + "\n");
        EXPECT_EQ(Long(r, 0), c.first) << c.value;
        EXPECT_EQ(Long(r, 1), c.second) << c.value;
        // Two values are given for three elements, so the third must be 0 in each case.
        EXPECT_EQ(Long(r, 2), 0) << c.value;
    }
    // Values are cut to the element's size: -56 becomes 256 - 56 = 200 in a byte, -32769 becomes
    // 32767 in a word, and 300 becomes 300 - 256 = 44. Pair is a text field, yet it takes a list
    // of numbers too.
    std::vector<u8> r = Read("Byte=-56\nWords=65535,-32769\nPair=300,2\n");
    EXPECT_EQ(r[BYTE], 200);
    EXPECT_EQ(Word(r, 0), -1);
    EXPECT_EQ(Word(r, 1), 32767);
    EXPECT_EQ(r[PAIR], 44);
    EXPECT_EQ(r[PAIR + 1], 2);
}

TEST_F(StructureTextTest, NamesMatchWithoutCaseAndUnknownOnesAreReported) {
    u8 result = 1;
    i16 minors = MinorErrors(); // the system's open makes a minor report of its own
    // The whole name has to match, so ByteX and WordsAndMore do not count as Byte and Words. The
    // line with no name before its equals sign is passed over without a report, which leaves
    // three.
    std::vector<u8> r = Read("bYtE=5\nNope=1\nByteX=2\n=9\nWordsAndMore\n", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r[BYTE], 5);
    EXPECT_EQ(Shown(), "Unknown field \"Nope\" in s.txt\n"
                         "Unknown field \"ByteX\" in s.txt\n"
                         "Unknown field \"WordsAndMore\" in s.txt\n");
    // The count is compared with its value before the reading, and each unknown name adds one.
    // Unknown names do not make the reading fail.
    EXPECT_EQ(MinorErrors(), minors + 3);
}

TEST_F(StructureTextTest, FieldsNoLineNamesKeepTheirBytes) {
    std::vector<u8> r = Read("Byte=1\n");
    std::vector<u8> want(SIZE, 0xAA);
    want[BYTE] = 1;
    EXPECT_EQ(r, want);
}

TEST_F(StructureTextTest, ANameWithoutEqualsZeroesTheField) {
    // A bare name acts like a name with nothing after the equals sign, for numbers and texts
    // alike.
    std::vector<u8> r = Read("Words\nText\n");
    EXPECT_EQ(Word(r, 0), 0);
    EXPECT_EQ(Word(r, 5), 0);
    EXPECT_EQ(Text(r), std::string(8, '\0'));
}

TEST_F(StructureTextTest, AnOverlongLineIsCutAndItsRestIsNotReadAsALine) {
    // The cut falls just before "Byte=7", which must not be read.
    std::string line = "Words=1" + std::string(STRUCTURE_LINE_BYTES - 7, ' ') + "Byte=7\n";
    // The line after the long one is read normally, so the reader drops the rest only as far as
    // the next line end.
    std::vector<u8> r = Read(line + "Longs=5\n");
    EXPECT_EQ(Word(r, 0), 1);
    EXPECT_EQ(r[BYTE], 0xAA);
    EXPECT_EQ(Long(r, 0), 5);
    EXPECT_EQ(Shown(), "");
}

TEST_F(StructureTextTest, MissingFileGives255WithoutAReport) {
    std::vector<u8> record(SIZE, 0xAA);
    EXPECT_EQ(ReadTextStructure(SAMPLE, record.data(), "absent.txt"), 255);
    EXPECT_EQ(record, std::vector<u8>(SIZE, 0xAA));
    // A missing text file is silent, whereas a missing .jfg is reported. Callers can tell it only
    // by the 255.
    EXPECT_EQ(Shown(), "");
}

// A file that exists but cannot be opened is a failure, not a success.
TEST_F(StructureTextTest, APresentFileThatCannotBeOpenedGives255) {
    WriteFile("s.txt", "Byte=1\n");
    WriteFile("x.dat", "x");
    Warnings = -1;  // the 17th open is fatal when reported
    std::vector<u16> handles;
    // Taking all MAXFILES handles leaves none for the reader, so its open fails although s.txt
    // exists.
    for (int n = 0; n < MAXFILES; ++n) handles.push_back(FileOpen("x.dat", "rb"));
    std::vector<u8> record(SIZE, 0xAA);
    EXPECT_EQ(ReadTextStructure(SAMPLE, record.data(), "s.txt"), 255);
    EXPECT_EQ(record[BYTE], 0xAA);
    // The handles are given back, since files are limited across the whole system and not per
    // test.
    for (u16 h : handles) FileClose(h);
}

TEST_F(StructureTextTest, ReadConfigLineSkipsTheLinesNotWorthReading) {
    WriteFile("c.txt", "\n ab\n;cd\nef\n\ngh");
    u16 h = FileOpen("c.txt", "rt");
    char line[32];
    std::vector<std::string> got;
    while (ReadConfigLine(h, line, 0, sizeof line) == 0) got.push_back(line);
    FileClose(h);
    // The blank-led line, the comment and the empty lines are gone. A returned line keeps its
    // newline, and the last one has none because the file ends without it.
    EXPECT_EQ(got, (std::vector<std::string>{"ef\n", "gh"}));
}

TEST_F(StructureTextTest, TableQueries) {
    EXPECT_EQ(TextStructureSize(SAMPLE), SIZE);
    i16 size = 0, count = 0;
    // The name is matched without case. The result is the field's byte offset, and the size and
    // count come back through the pointers, which may be left out as in the next call.
    EXPECT_EQ(FindTextStructureField(SAMPLE, "longs", &size, &count), (i32)LONGS);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FindTextStructureField(SAMPLE, "Pair"), (i32)PAIR);
    EXPECT_EQ(FindTextStructureField(SAMPLE, "Pai"), -1);
    // An empty name must not match the row that ends the table, whose name is empty as well.
    EXPECT_EQ(FindTextStructureField(SAMPLE, ""), -1);
    // The record has one byte more than the table describes. It must keep its 0xAA, which shows
    // that clearing stops exactly at SIZE.
    std::vector<u8> record(SIZE + 1, 0xAA);
    ClearTextStructure(SAMPLE, record.data());
    std::vector<u8> want(SIZE + 1, 0);
    want[SIZE] = 0xAA;
    EXPECT_EQ(record, want);
}

} // namespace
