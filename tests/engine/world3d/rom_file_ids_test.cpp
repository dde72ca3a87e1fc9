// The ROM file id table's upkeep and the shape reader's two ways of taking ids.
#include <string>
#include <unistd.h>
#include "engine/world3d/rom_file_ids.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

// Exercises the table that gives each ROM file a numeric id: claiming entries by name, finding
// them again, filling an entry's include list and running out of entries. Every test starts on the
// empty table that OpenDefaults leaves, so the first claim gives id 0. FillAll takes every entry
// in order and prepares the two tests of a full table, one where the failed claim returns and one
// where it ends the process.
class RomFileIdTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
    }
    static void FillAll() {
        // A claim takes the lowest free entry, so on an empty table name "f7" gets id 7, which a
        // later test looks up.
        for (u16 id = 0; id < MAXROMFILEIDS; ++id)
            ASSERT_EQ(NewRomFileId(("f" + std::to_string(id)).c_str()), id);
    }
};

TEST_F(RomFileIdTest, IncludeListsHoldFiftyIdsAndEndAfterTheLast) {
    const u16 id = NewRomFileId("main.obs");
    for (u16 k = 0; k < MAXROMFILEINCLUDES; ++k) {
        ASSERT_EQ(AddIncludeId(id, k + 1), 0) << k;
        EXPECT_EQ(RomFileIds[id].Includes[k], k + 1);
        // The 0xFFFF end mark needs a slot after the last id; a full list has none, so whoever
        // walks it must also stop at MAXROMFILEINCLUDES.
        if (k + 1 < MAXROMFILEINCLUDES) {
            EXPECT_EQ(RomFileIds[id].Includes[k + 1], 0xFFFF);
        }
    }
    EXPECT_EQ(AddIncludeId(id, 7), -1);
    EXPECT_EQ(RomFileIds[id].Includes[MAXROMFILEINCLUDES - 1], MAXROMFILEINCLUDES);
    EXPECT_EQ(AddIncludeId(MAXROMFILEIDS, 1), -1);
    EXPECT_EQ(AddIncludeId(1, MAXROMFILEIDS), -1);
}

TEST_F(RomFileIdTest, NamesAreFoundByteForByteAndHeldToTheirEntry) {
    EXPECT_EQ(FreeRomFileId(), 0);
    EXPECT_EQ(SetRomFileName(3, "Track.obs"), 0);
    EXPECT_EQ(FindRomFileId("Track.obs"), 3);
    EXPECT_EQ(FindRomFileId("track.obs"), 0xFFFF);
    // An empty name is a free entry, never a file.
    EXPECT_EQ(FindRomFileId(""), 0xFFFF);
    EXPECT_EQ(FindRomFileId(nullptr), 0xFFFF);
    EXPECT_EQ(TakeRomFileId("Track.obs"), 3);
    EXPECT_EQ(TakeRomFileId("other.obs"), 0);
    // Unlike TakeRomFileId, a new id is claimed without looking for the name first. Entries 1 and
    // 3 now share it, and the search gives the lower.
    EXPECT_EQ(NewRomFileId("Track.obs"), 1);
    EXPECT_EQ(FindRomFileId("Track.obs"), 1);

    const std::string path(400, 'p');
    EXPECT_EQ(SetRomFileName(5, path.c_str()), 0);
    EXPECT_EQ(std::string(RomFileIds[5].Name), path.substr(0, ROMFILEID_NAMECHARS - 1));
    EXPECT_EQ(SetRomFileName(MAXROMFILEIDS, "x"), -1);
    EXPECT_EQ(SetRomFileName(0, nullptr), -1);

    EXPECT_EQ(ResetRomFileIds(), 0);
    EXPECT_EQ(FindRomFileId("Track.obs"), 0xFFFF);
    EXPECT_EQ(FreeRomFileId(), 0);
    EXPECT_EQ(RomFileIds[3].Includes[0], 0xFFFF);
}

TEST_F(RomFileIdTest, AFullTableLeavesNoIdToTake) {
    FillAll();
    EXPECT_EQ(FreeRomFileId(), 0xFFFF);
    EXPECT_EQ(TakeRomFileId("f7"), 7);
    // With Warnings at -1 a failed claim returns 0xFFFF; the death test leaves the setting alone
    // and the same call exits with code 4.
    Warnings = -1;
    EXPECT_EQ(NewRomFileId("g"), 0xFFFF);
    EXPECT_EQ(TakeRomFileId("g"), 0xFFFF);
    EXPECT_EQ(FindRomFileId("g"), 0xFFFF);
}

using RomFileIdDeathTest = RomFileIdTest;

TEST_F(RomFileIdDeathTest, TakingAnIdFromAFullTableIsFatal) {
    FillAll();
    ::Console = 0;
    // The death test matches only what the child writes to stderr, so stdout is pointed there
    // before the claim.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            NewRomFileId("g");
        },
        ::testing::ExitedWithCode(4), "Error : No more ROM File Ids. Increase MAXROMFILEIDS.");
}

} // namespace
