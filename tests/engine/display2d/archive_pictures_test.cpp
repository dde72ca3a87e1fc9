// Archives of pictures: separate blocks and one picture block, damaged archives,
// the builder's safe replace, and bitmap groups.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/archive.h"
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/archive_pictures.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_group.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"
#include "tools/datagen/picture_files.h"

namespace {

// Packs three small pictures into archives, reads them back and compares the bitmap table with the
// source pixels kept in memory. The fixture writes the picture files and fills sources; a test
// then builds an archive, may damage its bytes, loads it under a tag and lets CheckRegistered look
// the pictures up by entry name. Pixels lie either in one block shared by the pictures or in
// blocks the bitmaps own, and the ownership flag tells the two apart. The shared block from
// ReadBzipArchive is the caller's to free, after the bitmaps that point into it are closed.
struct Source {
    std::string file;  // below the test directory
    std::string entry; // the entry name the pattern "pics\*.*" gives it
    u16 width, height, bits;
    std::vector<u8> pixels;
};

// Repeatable bytes without runs: for k = 5 and seed 1 the sum is 35 + 31 + 3 = 69. Different seeds
// keep two pictures from matching by accident.
std::vector<u8> Pattern(size_t n, u32 seed) {
    std::vector<u8> v(n);
    for (size_t k = 0; k < n; k++) v[k] = (u8)((k * 7 + seed * 31 + (k / 5) * 3) & 0xFF);
    return v;
}

// Copied with memcpy because entry headers start at arbitrary offsets, where a direct u32 read
// could be misaligned. The caller must ensure at + 4 <= s.size(); nothing is checked here.
u32 Word(const std::string &s, size_t at) {
    u32 w;
    memcpy(&w, s.data() + at, 4);
    return w;
}
// Overwrites four bytes in place, so the file's length and the offsets of later entries stay as
// they were.
void PutWord(std::string &s, size_t at, u32 w) {
    memcpy(&s[at], &w, 4);
}

// Offsets of each entry header in an archive file.
std::vector<size_t> EntryOffsets(const std::string &file) {
    std::vector<size_t> at;
    // The first entry follows a 32-byte file header.
    size_t k = 32;
    while (k + 16 <= file.size()) {
        at.push_back(k);
        // Byte 15 of the 16-byte header counts the bytes between header and stream, and the first
        // word is the packed length of the stream: 11 and 100 at offset 32 lead to 32 + 16 + 11 +
        // 100 = 159. The cast to u8 matters, since a plain char may be signed and a count above
        // 127 would then step backwards.
        k += 16 + (u8)file[k + 15] + Word(file, k);
    }
    return at;
}

class ArchivePicturesTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        std::filesystem::create_directory(dir + "/pics");
        std::vector<u8> colours(256 * 3);
        for (size_t k = 0; k < colours.size(); k++) colours[k] = (u8)(k * 5);
        sources = {
            {"pics/p8.bif", "pics\\p8.bif", 12, 10, 8, Pattern(120, 1)},
            {"pics/p16.bif", "pics\\p16.bif", 9, 7, 16, Pattern(126, 2)},
            {"pics/sky.lbm", "pics\\sky.lbm", 13, 5, 8, std::vector<u8>(65, 4)},
        };
        WriteFile(sources[0].file, EncodeBif(MakeBif(8, 12, 10, sources[0].pixels, colours)));
        WriteFile(sources[1].file, EncodeBif(MakeBif(16, 9, 7, sources[1].pixels)));
        for (size_t k = 0; k < 13; k++) sources[2].pixels[k] = (u8)k; // one varied row
        // 48 colour bytes are 16 colours, which covers the indexes in use: 0 to 12 in the first
        // row and 4 elsewhere.
        WriteFile(sources[2].file,
                  EncodeIff({13, 5, 8, 1, std::vector<u8>(colours.begin(), colours.begin() + 48),
                             sources[2].pixels}));
    }

    void BuildArchive(const char *name) {
        const char *patterns[] = {"pics\\*.*"};
        // The last argument 0 replaces an existing file without asking. A failed ASSERT here
        // leaves this helper but not the calling test.
        ASSERT_EQ(BuildBzipArchive(name, patterns, 1, 0), 0);
    }

    // Checks every source picture that is registered; returns how many are. Without
    // results the pictures are only checked to lie outside blocks of their own.
    u32 CheckRegistered(u8 tag, const BzipResults *r) {
        u32 found = 0;
        for (const Source &s : sources) {
            u16 n = FindBitmap(s.entry.c_str());
            // A missing picture is not a failure here; callers compare the returned count with
            // what they expect.
            if (n == NO_HANDLE) continue;
            found++;
            const Bitmap *b = BitmapPointer(n);
            EXPECT_EQ(b->Width, s.width) << s.entry;
            EXPECT_EQ(b->Height, s.height) << s.entry;
            EXPECT_EQ(b->Bits, s.bits) << s.entry;
            EXPECT_EQ(b->Tag, tag) << s.entry;
            EXPECT_EQ(memcmp(b->Pixels, s.pixels.data(), s.pixels.size()), 0) << s.entry;
            bool owned = (b->Flags & BF_OWNS_PIXELS) != 0;
            // OpenBitmapGroup hands out no BzipResults, so there are no block bounds to compare
            // with, just the flag.
            if (!r) {
                EXPECT_FALSE(owned) << s.entry;
                continue;
            }
            // Both ends are tested: a picture that starts in the block but runs past its end
            // counts as outside, and fails below unless it owns its pixels. The null test comes
            // first, so PictureMemory is not used when there is no block.
            bool inBlock = r->PictureBlock && b->Pixels >= r->PictureBlock &&
                           b->Pixels + s.pixels.size() <= r->PictureBlock + r->PictureMemory;
            // A picture lies wholly in the shared block, or owns a block of its own.
            EXPECT_NE(inBlock, owned) << s.entry;
        }
        return found;
    }

    void Release(u8 tag, BzipResults &r) {
        // Bitmaps in the shared block point into it, so they are closed before it is freed.
        // Clearing the pointer afterwards lets a second call skip the QFree.
        CloseBitmapsByTag(tag);
        if (r.PictureBlock) QFree(r.PictureBlock);
        r.PictureBlock = nullptr;
    }

    std::vector<Source> sources;
};

TEST_F(ArchivePicturesTest, AnArchiveWithoutPictureMemoryGivesEachPictureItsBlock) {
    u16 h = CreateBzipArchive("a.bzp");
    // An archive put together this way announces no picture memory, unlike one from
    // BuildBzipArchive. Without a shared block, CheckRegistered demands that the pictures own
    // their pixels.
    ASSERT_EQ(AddFilesToBzip(h, "pics\\*.*"), 0);
    CloseBzipArchive(h);
    BzipResults r;
    ASSERT_EQ(ReadBzipArchive("a.bzp", "*.*", 5, &r, 0), 0);
    EXPECT_EQ(r.PictureBlock, nullptr);
    EXPECT_EQ(r.PictureMemory, BZIP_NOT_GIVEN);
    EXPECT_EQ(r.Pictures, 3u);
    EXPECT_EQ(CheckRegistered(5, &r), 3u);
    Release(5, r);
}

TEST_F(ArchivePicturesTest, ABuiltArchiveLoadsIntoOneBlockOfTheAnnouncedSize) {
    BuildArchive("b.bzp");
    std::string file = ReadFile("b.bzp");
    // 8-bit with 256 colours, 16-bit, IFF: each rounded up to 4 bytes.
    u32 want = (120 + 768) + (126 + 2) + (65 + 3);
    // The sum is 888 + 128 + 68 = 1084, kept in the second word of the file. The 768 are 256
    // colours of three bytes; the 48 colour bytes of the IFF picture are not counted.
    EXPECT_EQ(Word(file, 4), want);
    BzipResults r;
    ASSERT_EQ(ReadBzipArchive("b.bzp", "*.*", 7, &r, 0), 0);
    ASSERT_NE(r.PictureBlock, nullptr);
    EXPECT_EQ(r.PictureMemory, want);
    EXPECT_EQ(r.Pictures, 3u);
    EXPECT_EQ(CheckRegistered(7, &r), 3u);
    for (const Source &s : sources)
        EXPECT_EQ(BitmapPointer(FindBitmap(s.entry.c_str()))->Flags & BF_OWNS_PIXELS, 0) << s.entry;
    // The shared block is itself held during the load, so the peak cannot be lower.
    EXPECT_GE(r.PeakBytes, want);
    Release(7, r);
}

TEST_F(ArchivePicturesTest, APlainPatternSelectsOneEntryInAnyCase) {
    BuildArchive("b.bzp");
    BzipResults r;
    ASSERT_EQ(ReadBzipArchive("b.bzp", "PICS\\P16.BIF", 2, &r, 0), 0);
    EXPECT_EQ(r.Pictures, 1u);
    EXPECT_NE(FindBitmap("pics\\p16.bif"), NO_HANDLE);
    EXPECT_EQ(FindBitmap("pics\\p8.bif"), NO_HANDLE);
    Release(2, r);
}

TEST_F(ArchivePicturesTest, NothingMatchingLoadsNothing) {
    BuildArchive("b.bzp");
    // Taken after the build, so that the later comparison covers the read alone, including any
    // working buffers.
    u64 before = QMallocUsage();
    BzipResults r;
    ASSERT_EQ(ReadBzipArchive("b.bzp", "*.xyz", 2, &r, 0), 0);
    EXPECT_EQ(r.Pictures, 0u);
    EXPECT_EQ(r.PictureBlock, nullptr);
    EXPECT_EQ(QMallocUsage(), before);
}

TEST_F(ArchivePicturesTest, AFullBlockTableWithDroppedReportsLoadsNothing) {
    BuildArchive("b.bzp");
    // Fill the allocator's table; the overflow reports are dropped, so every
    // further QMalloc comes back null and the reader must not read into it.
    Warnings = -1;
    // The pointers are kept because the filled slots have to be given back before the allocator
    // can serve anyone again.
    std::vector<void *> fillers;
    while (void *b = QMalloc(1, "filler")) fillers.push_back(b);
    BzipResults r;
    EXPECT_EQ(ReadBzipArchive("b.bzp", "*.*", 3, &r, 0), -1);
    EXPECT_EQ(r.PictureBlock, nullptr);
    for (void *b : fillers) QFree(b);
    Warnings = 2;
    EXPECT_EQ(CheckRegistered(3, &r), 0u);
}

TEST_F(ArchivePicturesTest, DamagedArchivesLoadWhatIsSound) {
    BuildArchive("b.bzp");
    const std::string good = ReadFile("b.bzp");
    // Offsets come from the sound file but are applied to its copies. That holds because a case
    // changes bytes in place or cuts the tail, and so moves no entry.
    std::vector<size_t> at = EntryOffsets(good);
    // The cases index entries 0 to 2, so a wrong count has to stop the test here.
    ASSERT_EQ(at.size(), 3u);
    auto streamOf = [&](int k) { return at[k] + 16 + (u8)good[at[k] + 15]; };
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
        i16 result;
        u32 pictures;
        bool block;
        const char *report; // a report that must have been made, or ""
    };
    // No case depends on which picture is in which entry: spoiling one entry leaves two of three.
    // With a picture memory of 130 the block still exists, but of the needs 888, 128 and 68 at
    // most one of the smaller two fits, and the other pictures fall back to blocks of their own.
    const Case cases[] = {
        {"wrong CRC", [&](std::string &f) { f[streamOf(1)] ^= 0x10; }, 0, 2, true,
         "Bad CRC in archive entry."},
        {"truncated stream", [&](std::string &f) { f.resize(streamOf(2) + 3); }, 0, 2, true,
         "Archive is damaged."},
        {"truncated header", [&](std::string &f) { f.resize(at[2] + 9); }, 0, 2, true,
         "Archive is damaged."},
        {"picture memory too small", [](std::string &f) { PutWord(f, 4, 130); }, 0, 3, true, ""},
        {"picture memory 0", [](std::string &f) { PutWord(f, 4, 0); }, 0, 3, false, ""},
        {"picture memory not given", [](std::string &f) { PutWord(f, 4, BZIP_NOT_GIVEN); }, 0, 3,
         false, ""},
        {"picture memory unbelievable", [](std::string &f) { PutWord(f, 4, 0xF0000000u); }, 0, 3,
         false, "Archive picture memory is not believable."},
        {"impossible unpacked size", [&](std::string &f) { PutWord(f, at[0] + 4, 0xFFFFFFF0u); }, 0,
         2, true, "Bad sizes in archive entry."},
        {"unpacked size one short",
         [&](std::string &f) { PutWord(f, at[1] + 4, Word(f, at[1] + 4) - 1); }, 0, 2, true, ""},
        {"magic one byte off", [](std::string &f) { f[3] = 'Q'; }, -1, 0, false, ""},
    };
    for (const Case &c : cases) {
        std::string bad = good;
        c.damage(bad);
        WriteFile("bad.bzp", bad);
        // Without this, a report from an earlier case could satisfy the search below.
        HeadlessClearConsole();
        BzipResults r;
        EXPECT_EQ(ReadBzipArchive("bad.bzp", "*.*", 11, &r, 0), c.result) << c.what;
        EXPECT_EQ(r.Pictures, c.pictures) << c.what;
        EXPECT_EQ(CheckRegistered(11, &r), c.pictures) << c.what;
        EXPECT_EQ(r.PictureBlock != nullptr, c.block) << c.what;
        if (*c.report) {
            EXPECT_NE(HeadlessConsoleText().find(c.report), std::string::npos) << c.what;
        }
        // The cases share entry names and tag 11, so a bitmap left open here would be counted in
        // the next case.
        Release(11, r);
    }
}

TEST_F(ArchivePicturesTest, AFailedBuildLeavesTheOldArchive) {
    WriteFile("keep.bzp", "the old archive");
    std::filesystem::create_directory(dir + "/long");
    // The file name has 254 characters, but with the directory in front the entry name has 259,
    // more than the single length byte of an entry header can count. The pattern comes second,
    // after the one for the sound pictures.
    WriteFile("long/" + std::string(250, 'n') + ".bif", "x");
    const char *patterns[] = {"pics\\*.*", "long\\*.*"};
    HeadlessTypeKeys({SC_ENTER}); // for the serious report of the failed build
    EXPECT_EQ(BuildBzipArchive("keep.bzp", patterns, 2, 0), 0xFFFF);
    EXPECT_EQ(ReadFile("keep.bzp"), "the old archive");
    for (const auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(ArchivePicturesTest, AskingBeforeReplacing) {
    WriteFile("keep.bzp", "the old archive");
    const char *patterns[] = {"pics\\*.*"};
    // The key is queued before the call because the question is answered inside it. N gives 0xFFFF
    // and keeps the old bytes; Y puts a real archive in their place.
    HeadlessTypeKeys({SC_N});
    EXPECT_EQ(BuildBzipArchive("keep.bzp", patterns, 1, 1), 0xFFFF);
    EXPECT_EQ(ReadFile("keep.bzp"), "the old archive");
    HeadlessTypeKeys({SC_Y});
    EXPECT_EQ(BuildBzipArchive("keep.bzp", patterns, 1, 1), 0);
    EXPECT_EQ(IsBzipFile("keep.bzp"), 1);
}

TEST_F(ArchivePicturesTest, AGroupClosesExactlyItsPictures) {
    BuildArchive("g.bzp");
    // Bitmaps with another tag and with tag 0 stand beside the group's and have to survive its
    // closing.
    u16 other = NewBitmap(4, 4, 8, 3);
    u16 untagged = NewBitmap(4, 4, 16, 0);
    i16 g = OpenBitmapGroup("g.bzp", 9, 0);
    ASSERT_EQ(g, 0);
    EXPECT_EQ(CheckRegistered(9, nullptr), 3u); // in the group's block
    EXPECT_EQ(CloseBitmapGroup(g), 0);
    for (const Source &s : sources) EXPECT_EQ(FindBitmap(s.entry.c_str()), NO_HANDLE) << s.entry;
    EXPECT_NE(BitmapPixels(other), nullptr);
    EXPECT_NE(BitmapPixels(untagged), nullptr);
    EXPECT_EQ(CloseBitmapGroup(g), -1); // already free: its block is not released twice
    EXPECT_EQ(CloseBitmapGroup(-1), -1);
    EXPECT_EQ(CloseBitmapGroup(MAXBITMAPGROUPS), -1);
    CloseBitmap(other);
    CloseBitmap(untagged);
}

TEST_F(ArchivePicturesTest, GroupTagsOutsideTheSignedByteAreRefused) {
    BuildArchive("g.bzp");
    // 128 is the first value past the largest signed byte, 127.
    for (i16 tag : {-1, 128, 300}) EXPECT_EQ(OpenBitmapGroup("g.bzp", tag, 0), -1) << tag;
    // 0xFFFF stands for any tag, and the return value counts the closed bitmaps.
    EXPECT_EQ(CloseBitmapsByTag(0xFFFF), 0); // nothing was loaded
}

TEST_F(ArchivePicturesTest, AFailedOpenFreesItsGroup) {
    BuildArchive("g.bzp");
    WriteFile("notanarchive.bzp", "BZAP and more");
    // Sixteen failed opens, half on a missing file and half on one with a wrong magic. If they
    // kept their groups, the loop below could not hand out the numbers from 0 upwards in order.
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(OpenBitmapGroup("missing.bzp", 1, 0), -1);
        EXPECT_EQ(OpenBitmapGroup("notanarchive.bzp", 1, 0), -1);
    }
    for (i16 k = 0; k < (i16)MAXBITMAPGROUPS; k++) EXPECT_EQ(OpenBitmapGroup("g.bzp", k + 1, 0), k);
    EXPECT_EQ(CloseAllBitmapGroups(), 0);
    EXPECT_EQ(CloseBitmapsByTag(0xFFFF), 0);
}

TEST_F(ArchivePicturesTest, TheNinthGroupEndsTheProgram) {
    BuildArchive("g.bzp");
    Console = 0; // the fatal report does not wait for a key
    for (i16 k = 0; k < (i16)MAXBITMAPGROUPS; k++) ASSERT_EQ(OpenBitmapGroup("g.bzp", 1, 0), k);
    // The statement runs in a child process, which must exit with code 7. The parent's groups are
    // untouched by that, so they are still closed afterwards.
    EXPECT_EXIT(OpenBitmapGroup("g.bzp", 1, 0), ::testing::ExitedWithCode(7), "");
    CloseAllBitmapGroups();
}

TEST_F(ArchivePicturesTest, ClosingTheSystemClosesOpenGroups) {
    BuildArchive("g.bzp");
    ASSERT_GE(OpenBitmapGroup("g.bzp", 4, 0), 0);
    // Cleared so that the search sees just what CloseSystem writes; the group is left open on
    // purpose.
    HeadlessClearConsole();
    CloseSystem();
    EXPECT_EQ(HeadlessConsoleText().find("unfreed"), std::string::npos);
}

} // namespace
