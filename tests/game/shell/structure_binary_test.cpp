// Structure files: the checksummed binary form, field formatting and the round
// trip of every record through both forms.
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <string>
#include <vector>
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "game/shell/championship.h"
#include "game/shell/checksummed_file.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/structure_file.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// A row holds a name, the element size and the element count, and a row of size 0 ends the table.
// The record has no padding, so A takes bytes 0 and 1, B takes bytes 2 to 4, and the record is 5
// bytes long.
const FieldRow PAIR_TABLE[] = {{"A", 2, 1}, {"B", 1, 3}, {"", 0, 0}};
// The length is given so that the string is taken as 5 raw bytes. A is 0x1234 with its low byte
// first, and "xyz" fills B without room for a NUL.
const std::string PAIR_DATA = std::string("\x34\x12xyz", 5);

using StructureBinaryTest = ShellTest;

TEST_F(StructureBinaryTest, CfgAndJfgNamesReadTheJfgTwinAndNeverTheCfg) {
    WriteFile("x.jfg", Checksummed(PAIR_DATA));
    WriteFile("x.cfg", "A=1\n");  // never opened
    // Only the lower-case x.jfg holds the checksummed data, so the names also show that letter
    // case matters neither in the extension nor in finding the file.
    for (const char *name : {"x.cfg", "X.JFG", "x.Cfg"}) {
        u8 record[5] = {};
        EXPECT_EQ(ReadTextStructure(PAIR_TABLE, record, name), 0) << name;
        EXPECT_EQ(std::string((char *)record, 5), PAIR_DATA) << name;
    }
    EXPECT_EQ(Shown(), "");
}

TEST_F(StructureBinaryTest, ADotInADirectoryNameIsNotAnExtension) {
    ASSERT_EQ(mkdir("d.cfg", 0755), 0);
    // This file is a decoy. If the dot of "d.cfg" were taken for an extension and the twin read,
    // the first byte would be 0x34 and not the 7 of the text file.
    WriteFile("d.cfg/x.jfg", Checksummed(PAIR_DATA));
    WriteFile("d.cfg/x", "A=7\n");
    u8 record[5] = {};
    EXPECT_EQ(ReadTextStructure(PAIR_TABLE, record, "d.cfg\\x"), 0);
    EXPECT_EQ(record[0], 7);
    char twin[SHELL_NAME_BYTES];
    // Only the extension of the last path part is replaced, and the directory keeps its own. The
    // result is 1 when the name has a binary twin and 0 for another extension such as .txt.
    EXPECT_EQ(BinaryTwinName("d.jfg\\x.cfg", twin), 1);
    EXPECT_STREQ(twin, "d.jfg\\x.jfg");
    EXPECT_EQ(BinaryTwinName("d.cfg\\x.txt", twin), 0);
}

TEST_F(StructureBinaryTest, MissingJfgIsReportedAndGives255) {
    // The .cfg holds perfectly good checksummed data, so the 255 shows that it does not stand in
    // for the missing .jfg. The nines show that the record is left alone.
    WriteFile("m.cfg", Checksummed(PAIR_DATA));
    u8 record[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(ReadTextStructure(PAIR_TABLE, record, "m.cfg"), 255);
    EXPECT_EQ(Shown(), "ReadTextStructure() Encrypted File not found \"m.jfg\"\n");
    EXPECT_EQ(std::vector<u8>(record, record + 5), std::vector<u8>(5, 9));
}

// Every failure of the checksummed reader leaves the record as it was.
TEST_F(StructureBinaryTest, DamagedOrWronglySizedFilesLeaveTheRecordUnchanged) {
    std::string good = Checksummed(PAIR_DATA);
    std::string flipped = good;
    // The first four bytes are the CRC, so index 6 is the third data byte, the 'x'. The other copy
    // damages the CRC and leaves the data whole.
    flipped[6] ^= 1;
    std::string badCrc = good;
    badCrc[0] ^= 0x80;
    // In order: one byte too many, one too few, damaged data, a damaged CRC, an empty file, and a
    // file too short to hold even the CRC.
    const std::string cases[] = {good + "!", good.substr(0, 8), flipped, badCrc, "", "abc"};
    for (const std::string &bytes : cases) {
        WriteFile("d.jfg", bytes);
        u8 record[5] = {1, 2, 3, 4, 5};
        EXPECT_EQ(LoadChecksummedFile("d.jfg", record, 5), -1) << bytes.size();
        EXPECT_EQ(ReadTextStructure(PAIR_TABLE, record, "d.jfg"), 255);
        EXPECT_EQ(std::vector<u8>(record, record + 5), (std::vector<u8>{1, 2, 3, 4, 5}));
    }
    u8 record[5] = {};
    EXPECT_EQ(LoadChecksummedFile("absent.bin", record, 5), -1);
    EXPECT_EQ(Shown(), "");
}

// The four bytes whose CRC-32 is the target. Over four-byte inputs the CRC is
// an invertible affine map of the 32 bits, solved here by elimination.
u32 FourBytesWithCrc(u32 target) {
    // The CRC is taken over the four bytes as they lie in memory. The test below builds its data
    // from the same bytes, so the two agree.
    auto crc = [](u32 x) { return Crc32(&x, 4); };
    u32 rows[32], picks[32];
    for (u32 i = 0; i < 32; ++i) {
        // Flipping input bit i changes the CRC by rows[i], whatever the other bits are. XOR with
        // crc(0) removes the constant part of the map. picks[i] remembers which input bits make up
        // the row.
        rows[i] = crc(1u << i) ^ crc(0);
        picks[i] = 1u << i;
    }
    u32 want = target ^ crc(0), x = 0;
    for (u32 bit = 0; bit < 32; ++bit) {
        // The search starts at the current bit because the rows before it are already used as
        // pivots. The map is invertible, so a pivot is found before p reaches 32, and the swaps
        // rely on that.
        u32 mask = 1u << bit, p = bit;
        while (p < 32 && !(rows[p] & mask)) ++p;
        std::swap(rows[bit], rows[p]);
        std::swap(picks[bit], picks[p]);
        for (u32 r = 0; r < 32; ++r)
            if (r != bit && (rows[r] & mask)) rows[r] ^= rows[bit], picks[r] ^= picks[bit];
    }
    // Each row now has just its own bit set. Combining the picks for the bits wanted gives the
    // input that produces them.
    for (u32 bit = 0; bit < 32; ++bit)
        if (want & (1u << bit)) x ^= picks[bit];
    return x;
}

// A CRC that happens to equal a tag word must not move the start of the data.
TEST_F(StructureBinaryTest, ACrcThatLooksLikeATagWordStillReads) {
    for (u32 tag : {FILE_TAG_PLAIN, FILE_TAG_KEYED}) {
        u32 x = FourBytesWithCrc(tag);
        ASSERT_EQ(Crc32(&x, 4), tag);
        std::string data((const char *)&x, 4);
        WriteFile("t.bin", Checksummed(data));
        char got[4] = {};
        EXPECT_EQ(LoadChecksummedFile("t.bin", got, 4), 0);
        EXPECT_EQ(std::string(got, 4), data);
    }
}

TEST_F(StructureBinaryTest, SavedFileIsTheCrcThenTheData) {
    EXPECT_EQ(SaveChecksummedFile("s.bin", PAIR_DATA.data(), 5), 0);
    EXPECT_EQ(ReadFile("s.bin"), Checksummed(PAIR_DATA));
    EXPECT_EQ(SaveChecksummedFile("e.bin", "", 0), 0);
    // The CRC-32 of no data is 0, so an empty record is saved as four zero bytes and loads again
    // with size 0.
    EXPECT_EQ(ReadFile("e.bin"), std::string(4, '\0'));
    u8 none = 0;
    EXPECT_EQ(LoadChecksummedFile("e.bin", &none, 0), 0);
}

// FormatTextField writes what the reader gives back.
TEST_F(StructureBinaryTest, FormatTextFieldCases) {
    // The fields lie packed at offsets 0, 8, 12, 13 and 21. The longs start at an odd offset,
    // which is why the values are put in with memcpy. X has a size that no number type uses.
    const FieldRow table[] = {{"Text", 1, 8}, {"Word", 2, 2}, {"Byte", 1, 1},
                              {"Long", 4, 2}, {"X", 3, 1},   {"", 0, 0}};
    struct Case {
        std::string text;  // the 8 bytes of Text
        const char *want;
    };
    // Quotes are used only if the text is not empty, ends in a NUL with zeros after it, and has no
    // quote or control character. Anything else is written as signed numbers, one per byte, so
    // that no byte is lost: 0xC8 becomes 200 - 256 = -56.
    const Case cases[] = {
        {std::string("abc\0\0\0\0\0", 8), "\"abc\""},
        {std::string(8, '\0'), "0,0,0,0,0,0,0,0"},
        {std::string("ab\0c\0\0\0\0", 8), "97,98,0,99,0,0,0,0"},
        {std::string("a\"b\0\0\0\0\0", 8), "97,34,98,0,0,0,0,0"},
        {std::string("abcdefgh", 8), "97,98,99,100,101,102,103,104"},  // no NUL
        {std::string("\x7F~ \0\0\0\0\0", 8), "\"\x7F~ \""},
        {std::string("a\tb\0\0\0\0\0", 8), "97,9,98,0,0,0,0,0"},
        {std::string("\xC8\0\0\0\0\0\0\0", 8), "-56,0,0,0,0,0,0,0"},
    };
    u8 record[8 + 4 + 1 + 8 + 3] = {};
    char out[128];
    for (const Case &c : cases) {
        memcpy(record, c.text.data(), 8);
        EXPECT_EQ(FormatTextField(table, record, "text", out, sizeof out), 0);
        EXPECT_STREQ(out, c.want);
    }
    // Numbers are written as signed values of their own size: the word 65535 becomes -1 and 32768
    // becomes -32768.
    u16 words[2] = {65535, 32768};
    memcpy(record + 8, words, 4);
    record[12] = 200;
    i32 longs[2] = {INT32_MIN, -1};
    memcpy(record + 13, longs, 8);
    EXPECT_EQ(FormatTextField(table, record, "Word", out, sizeof out), 0);
    EXPECT_STREQ(out, "-1,-32768");
    EXPECT_EQ(FormatTextField(table, record, "Byte", out, sizeof out), 0);
    EXPECT_STREQ(out, "-56");
    EXPECT_EQ(FormatTextField(table, record, "Long", out, sizeof out), 0);
    EXPECT_STREQ(out, "-2147483648,-1");
    EXPECT_EQ(Shown(), "");

    EXPECT_EQ(FormatTextField(table, record, "X", out, sizeof out), -1);
    EXPECT_EQ(Shown(), "Illegal size for data 3, \"X\", found while writing file.\n");
    EXPECT_EQ(FormatTextField(table, record, "Nope", out, sizeof out), -1);
    // Output that would not fit is refused, not cut.
    EXPECT_EQ(FormatTextField(table, record, "Long", out, 14), -1);
    EXPECT_STREQ(out, "");
    // "-2147483648,-1" has 14 characters, so 15 bytes are the least that hold it with its NUL.
    EXPECT_EQ(FormatTextField(table, record, "Long", out, 15), 0);
}

TEST_F(StructureBinaryTest, TheTextFormIsOneNameAndValuesLinePerRow) {
    u8 record[5] = {0x34, 0x12, 'x', 'y', 0};
    EXPECT_EQ(WriteTextStructure(PAIR_TABLE, record, "p.txt"), 0);
    // 0x1234 is 4660 in decimal. B holds "xy" and a NUL, so it can be written in quotes.
    EXPECT_EQ(ReadFile("p.txt"), "A=4660\nB=\"xy\"\n");
    EXPECT_FALSE(Exists("p.txt.tmp"));
}

// Fills a record with texts of every awkward kind and extreme numbers.
void Seed(const FieldRow *table, u8 *record, u32 salt) {
    u32 offset = 0;
    u32 n = salt;
    // The choice of content moves on by one with each row and with each salt. Over seven salts
    // every text row therefore meets both special cases below, the missing NUL and the byte after
    // it.
    for (const FieldRow *row = table; row->size; ++row, ++n) {
        u8 *at = record + offset;
        u32 bytes = (u32)row->size * (u32)row->count;
        if (row->size == 1 && row->count >= 2) {
            static const char *const texts[] = {"plain", " leading blank", "has \"quotes\"",
                                                "semi;colon,comma=eq", "", "\x01\x7F\x80\xFF"};
            const char *t = texts[n % 6];
            memset(at, 0, bytes);
            // At most bytes - 1 characters are copied into the zeroed field, so a long text is cut
            // and still ends in a NUL.
            memcpy(at, t, strnlen(t, bytes - 1));
            if (n % 7 == 3) memset(at, 'z', bytes);  // no NUL at all
            if (n % 7 == 5) at[bytes - 1] = 'q';     // a byte after the NUL
        } else {
            static const i32 values[] = {0, -1, INT32_MIN, INT32_MAX, 255, -128, 65535, 12345};
            for (u32 k = 0; k < bytes; k += (u32)row->size) {
                i32 v = values[(n + k) % 8];
                // Only the low bytes of the value are kept on a little-endian host: 65535 gives
                // 0xFFFF in a word and 0xFF in a byte.
                memcpy(at + k, &v, (size_t)row->size);
            }
        }
        offset += bytes;
    }
}

TEST_F(StructureBinaryTest, EveryRecordRoundTripsByteForByteInBothForms) {
    const FieldRow *tables[] = {GameConfigFields,   GlobalInfoFields,   UserDataFields,
                                LanguageInfoFields, ChampionshipFields, RaceResultsFields};
    for (const FieldRow *table : tables) {
        u32 size = TextStructureSize(table);
        for (u32 salt = 0; salt < 7; ++salt) {
            std::vector<u8> record(size), back(size, 0x5A);
            Seed(table, record.data(), salt);
            for (const char *name : {"r.txt", "r.jfg"}) {
                ASSERT_EQ(WriteTextStructure(table, record.data(), name), 0) << table->name;
                // The buffer is cleared before each reading. Otherwise the result of the text form
                // would still be there and the binary form could pass without reading anything.
                ClearTextStructure(table, back.data());
                ASSERT_EQ(ReadTextStructure(table, back.data(), name), 0);
                EXPECT_EQ(back, record) << table->name << " " << name << " salt " << salt;
            }
        }
    }
    EXPECT_EQ(Shown(), "");
}

} // namespace
