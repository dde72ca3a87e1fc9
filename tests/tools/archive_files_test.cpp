// The generator's picture archive: every entry whole, and its pictures loaded
// into one block equal the generated pictures.
#include <cstring>
#include <string>
#include "engine/core/archive.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/archive_pictures.h"
#include "engine/display2d/bitmap.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/picture_files.h"

namespace {

// Each test gets its own copy of the generated data set in its working directory, with the engine
// open, so bare file names reach that copy. One test walks the archive entry by entry and compares
// the unpacked bytes with the loose files; the other loads the whole archive at once and compares
// the bitmaps with the generator's pictures in memory.
class PictureArchiveTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        ASSERT_EQ(OpenSystem(0x18), 0);
    }
};

TEST_F(PictureArchiveTest, EveryEntryUnpacksWithItsCrc) {
    BzipHeader header;
    u32 fileSize = 0;
    u16 h = OpenBzipForReading("pictures.bzp", &header, &fileSize);
    ASSERT_NE(h, NO_HANDLE);
    BzipEntry entry;
    u32 entries = 0;
    BzipWalk walk;
    // The loop stops on any result but an entry, so the check for BZIP_END below tells a full walk
    // from one cut short by an error.
    while ((walk = ReadBzipEntry(h, fileSize, &entry)) == BZIP_ENTRY) {
        std::string packed(entry.Header.PackedSize, '\0'), data(entry.Header.UnpackedSize, '\0');
        EXPECT_EQ(LoadBzipEntry(h, &entry, (u8 *)packed.data(), (u8 *)data.data(), "pictures.bzp"),
                  0)
            << entry.Name;
        std::string file = entry.Name;
        // Archive names use backslashes, while the loose files lie in folders reached with '/'.
        for (char &c : file)
            if (c == '\\') c = '/';
        EXPECT_EQ(data, ReadFile(file)) << entry.Name;
        entries++;
    }
    FileClose(h);
    EXPECT_EQ(walk, BZIP_END);
    EXPECT_EQ(entries, 5u);
}

TEST_F(PictureArchiveTest, PicturesLoadIntoOneBlockAsGenerated) {
    BzipResults r;
    ASSERT_EQ(ReadBzipArchive("pictures.bzp", "*.*", 6, &r, 0), 0);
    ASSERT_NE(r.PictureBlock, nullptr);
    u32 loaded = 0;
    for (const GeneratedPicture &p : GeneratedPictures()) {
        std::string name = p.name;
        for (char &c : name)
            if (c == '/') c = '\\';
        u16 n = FindBitmap(name.c_str());
        // Pictures in formats the archive doesn't hold are skipped; the count after the loop keeps
        // this from hiding a missing one.
        if (n == NO_HANDLE) continue;
        loaded++;
        const Bitmap *b = BitmapPointer(n);
        EXPECT_EQ(b->Width, p.width) << p.name;
        EXPECT_EQ(b->Height, p.height) << p.name;
        EXPECT_EQ(b->Bits, p.bits) << p.name;
        // This must stop the test on a mismatch, as memcmp reads that many bytes; 15 bits round up
        // to 2 bytes a pixel.
        ASSERT_EQ((size_t)b->Width * b->Height * ((b->Bits + 7) / 8), p.pixels.size()) << p.name;
        EXPECT_EQ(memcmp(b->Pixels, p.pixels.data(), p.pixels.size()), 0) << p.name;
        EXPECT_GE(b->Pixels, r.PictureBlock) << p.name;
        EXPECT_LE(b->Pixels + p.pixels.size(), r.PictureBlock + r.PictureMemory) << p.name;
    }
    EXPECT_EQ(loaded, 5u);
    EXPECT_EQ(r.Pictures, 5u);
    // The pixels lie inside the block, so the bitmaps are closed before it is freed.
    CloseBitmapsByTag(6);
    QFree(r.PictureBlock);
}

} // namespace
