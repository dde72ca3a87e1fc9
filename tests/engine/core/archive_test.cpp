// BZIP archives: the writers' layout, the scan's choice of entries, what is not
// an archive, long names and damaged entries.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/archive.h"
#include "engine/core/crc32.h"
#include "engine/core/lzhuf.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Builds small archives with the engine's writers, then takes them apart with a reader of its own
// (Parse and Unpack), so that writers and scan are checked against the layout and not against each
// other. The fixture writes three files, which MakeArchive packs as entries 0 alpha, 1 empty and 2
// note. The damage tests patch or cut a copy of the archive at computed byte offsets and hand it
// to the scan.
struct Entry {
    u32 packed, unpacked, crc;
    u8 zero[3];
    std::string name, stream;
};

// Names of any length shift the entries, so a word may lie unaligned and is copied out bytewise.
// The caller keeps at + 4 within the string.
u32 Word(const std::string &s, size_t at) {
    u32 w;
    memcpy(&w, s.data() + at, 4);
    return w;
}

void PutWord(std::string &s, size_t at, u32 w) {
    memcpy(&s[at], &w, 4);
}

// Splits an archive file into its entries, as the format describes it.
std::vector<Entry> Parse(const std::string &file) {
    std::vector<Entry> entries;
    // Entries follow the 32-byte header. Each has a 16-byte head (three words, three zero bytes,
    // the name's length), then the name and the packed stream. The 14 characters of
    // "pics\alpha.bif" put the first stream at 32 + 16 + 14 = 62.
    size_t at = 32;
    while (at + 16 <= file.size()) {
        Entry e;
        e.packed = Word(file, at);
        e.unpacked = Word(file, at + 4);
        e.crc = Word(file, at + 8);
        memcpy(e.zero, file.data() + at + 12, 3);
        // Without the cast a length of 255 would turn negative where char is signed; the long-name
        // test stores just such a name.
        u8 n = (u8)file[at + 15];
        e.name = file.substr(at + 16, n);
        e.stream = file.substr(at + 16 + n, e.packed);
        at += 16 + n + e.packed;
        entries.push_back(e);
    }
    return entries;
}

std::string Unpack(const Entry &e) {
    std::string out(e.unpacked, '\0');
    // An empty entry has no stream, so the unpacker is not called for it. The failure text matches
    // no expected content and shows up in the comparison.
    if (e.unpacked &&
        UnpackBuffer(e.stream.data(), out.data(), e.unpacked, (u32)e.stream.size()) != 0)
        return "<unpack failed>";
    return out;
}

// A fixed seed gives the same bytes on each run. They are taken from bit 16 up because the low
// bits of such a generator repeat after a few steps.
std::string Noise(size_t n, u32 seed) {
    std::string s(n, '\0');
    for (char &c : s) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 16);
    }
    return s;
}

class ArchiveTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        std::filesystem::create_directory(dir + "/pics");
        // 5000 bytes that mix a part that hardly packs with a long run that packs well.
        alpha = Noise(3000, 1) + std::string(2000, 'x');
        note = "Lights out and away we go.\n";
        // The capitals matter: the archive is expected to store this name in lower case.
        WriteFile("pics/Alpha.BIF", alpha);
        WriteFile("pics/note.txt", note);
        WriteFile("pics/empty.dat", "");
    }
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // archive is closed before it is read back.
    std::string MakeArchive(const char *name = "out.bzp") {
        u16 h = CreateBzipArchive(name);
        EXPECT_NE(h, NO_HANDLE);
        EXPECT_EQ(AddFilesToBzip(h, "pics\\*.*"), 0);
        EXPECT_EQ(CloseBzipArchive(h), 0);
        return ReadFile(name);
    }
    std::string alpha, note;
};

TEST_F(ArchiveTest, WritersLayOutHeaderAndEntries) {
    std::string file = MakeArchive();
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(file.substr(0, 4), "BZIP");
    EXPECT_EQ(Word(file, 4), BZIP_NOT_GIVEN);
    // Six filler words, 0x33333333 up to 0x88888888, complete the header: 4 + 4 + 6 * 4 = 32
    // bytes.
    for (u32 k = 0; k < 6; k++) EXPECT_EQ(Word(file, 8 + 4 * k), 0x33333333u + k * 0x11111111u);

    std::vector<Entry> entries = Parse(file);
    ASSERT_EQ(entries.size(), 3u);
    // Entries are expected in name order, though the fixture wrote note before empty.
    const std::string names[] = {"pics\\alpha.bif", "pics\\empty.dat", "pics\\note.txt"};
    const std::string contents[] = {alpha, "", note};
    for (int k = 0; k < 3; k++) {
        const Entry &e = entries[k];
        EXPECT_EQ(e.name, names[k]);
        EXPECT_EQ(e.unpacked, contents[k].size()) << e.name;
        // substr stops at the end of the file, so equal sizes prove that the whole stream is
        // there.
        EXPECT_EQ(e.packed, e.stream.size()) << e.name;
        // The checksum covers the packed stream, not the unpacked content.
        EXPECT_EQ(e.crc, Crc32(e.stream.data(), (u32)e.stream.size())) << e.name;
        EXPECT_EQ(e.zero[0] | e.zero[1] | e.zero[2], 0) << e.name;
        EXPECT_EQ(Unpack(e), contents[k]) << e.name;
    }
    EXPECT_EQ(entries[1].packed, 0u); // an empty file has no stream
}

TEST_F(ArchiveTest, ScanChoosesEntriesByPattern) {
    std::vector<Entry> entries = Parse(MakeArchive());
    ASSERT_EQ(entries.size(), 3u);
    const Entry &a = entries[0], &n = entries[2];
    struct Case {
        const char *pattern;
        u32 packed, unpacked;
    };
    // The scan gives the largest packed and the largest unpacked size among the matches, 5000
    // unpacked for "*.*". No match gives 0xFFFFFFFF, which keeps it apart from a matching empty
    // file with 0.
    const Case cases[] = {
        {"*.*", std::max(a.packed, n.packed), std::max(a.unpacked, n.unpacked)},
        {"PICS\\NOTE.TXT", n.packed, n.unpacked}, // a plain name ignores case
        {"pics\\*.txt", n.packed, n.unpacked},
        {"pics\\A*", 0xFFFFFFFF, 0xFFFFFFFF}, // wildcards keep case; names are lower case
        {"pics\\empty.dat", 0, 0},
        {"pics\\note", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        // Starting at 1 exposes a scan that leaves its outputs untouched: the unpacked sizes
        // expected are 5000, 27, 0 or 0xFFFFFFFF.
        u32 packed = 1, unpacked = 1, memory = 1;
        ASSERT_EQ(ScanBzipArchive("out.bzp", c.pattern, &packed, &unpacked, &memory), 0);
        EXPECT_EQ(packed, c.packed) << c.pattern;
        EXPECT_EQ(unpacked, c.unpacked) << c.pattern;
        EXPECT_EQ(memory, BZIP_NOT_GIVEN);
    }
}

TEST_F(ArchiveTest, OnlyTheExactMagicMakesAnArchive) {
    std::string good = MakeArchive();
    EXPECT_EQ(IsBzipFile("out.bzp"), 1);
    for (int k = 0; k < 4; k++) {
        // Each magic byte is moved one down and one up, so the first gives "AZIP" and "CZIP".
        for (int delta : {-1, 1}) {
            std::string bad = good;
            bad[k] = (char)(bad[k] + delta);
            WriteFile("bad.bzp", bad);
            EXPECT_EQ(IsBzipFile("bad.bzp"), 0) << k << " " << delta;
            u32 packed, unpacked, memory;
            EXPECT_EQ(ScanBzipArchive("bad.bzp", "*.*", &packed, &unpacked, &memory), -1);
        }
    }
    WriteFile("short.bzp", "BZI");
    EXPECT_EQ(IsBzipFile("short.bzp"), 0);
    EXPECT_EQ(IsBzipFile("missing.bzp"), 0);
    WriteFile("headonly.bzp", "BZIP"); // the magic but no header
    u32 packed, unpacked, memory;
    EXPECT_EQ(ScanBzipArchive("headonly.bzp", "*.*", &packed, &unpacked, &memory), -1);
}

TEST_F(ArchiveTest, NamesLongerThanAByteCanCountAreRefused) {
    std::filesystem::create_directory(dir + "/d");
    std::string fits(253, 'f'), tooLong(254, 'g'); // with "d\" 255 and 256 characters
    WriteFile("d/" + fits, "fits");
    WriteFile("d/" + tooLong, "too long");
    u16 h = CreateBzipArchive("long.bzp");
    // One refused name makes the whole call answer -1, yet the entry that fits stays in the
    // archive.
    EXPECT_EQ(AddFilesToBzip(h, "d\\*"), -1);
    CloseBzipArchive(h);
    std::vector<Entry> entries = Parse(ReadFile("long.bzp"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "d\\" + fits);
    EXPECT_NE(HeadlessConsoleText().find("Name too long for an archive entry."), std::string::npos);
}

TEST_F(ArchiveTest, DamagedEntriesAreNotCounted) {
    std::string file = MakeArchive();
    std::vector<Entry> entries = Parse(file);
    ASSERT_EQ(entries.size(), 3u);
    // Offset of the second entry's head, which is also the end of the first entry's stream.
    size_t second = 32 + 16 + entries[0].name.size() + entries[0].packed;
    u32 packed, unpacked, memory;

    // A size no stream of that length can unpack to: passed over, the walk goes on.
    std::string bogus = file;
    // Offset 36 is the first entry's unpacked size. Its packed size stays right, so the scan can
    // still step to the next entry.
    PutWord(bogus, 32 + 4, 0xFFFFFFF0u);
    WriteFile("bogus.bzp", bogus);
    ASSERT_EQ(ScanBzipArchive("bogus.bzp", "*.*", &packed, &unpacked, &memory), 0);
    // With alpha passed over, only empty and note count, and note is the larger.
    EXPECT_EQ(packed, entries[2].packed);
    EXPECT_EQ(unpacked, entries[2].unpacked);

    // Cut inside the first entry's stream: nothing whole is left to count.
    WriteFile("cut.bzp", file.substr(0, second - 1));
    // Damage inside an entry is no error to the scan, unlike a wrong magic: it answers 0 and
    // reports no match.
    ASSERT_EQ(ScanBzipArchive("cut.bzp", "*.*", &packed, &unpacked, &memory), 0);
    EXPECT_EQ(packed, 0xFFFFFFFFu);

    // A packed size reaching past the end of the file ends the walk there.
    std::string past = file;
    // The first word of the second entry is its packed size. Alpha, before it, still counts; note,
    // behind it, is not reached.
    PutWord(past, second, 0x7FFFFFFF);
    WriteFile("past.bzp", past);
    ASSERT_EQ(ScanBzipArchive("past.bzp", "*.*", &packed, &unpacked, &memory), 0);
    EXPECT_EQ(packed, entries[0].packed);
    EXPECT_EQ(unpacked, entries[0].unpacked);
}

} // namespace
