// The field tables of the six records: rows, sizes and where each field lies.
#include <cctype>
#include <cstddef>
#include <string>
#include "game/shell/championship.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/structure_file.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// What a field table should add up to: rows leaves out the closing row, whose size is 0, and bytes
// is the sum of size times count over the others. The name only labels failures.
struct TableCase {
    const char *what;
    const FieldRow *table;
    u32 rows;
    u32 bytes;
};
const TableCase TABLES[] = {
    {"settings", GameConfigFields, 137, 2242},  {"global", GlobalInfoFields, 20, 464},
    {"user data", UserDataFields, 5, 345},      {"languages", LanguageInfoFields, 32, 4160},
    {"championship", ChampionshipFields, 21, 874}, {"results", RaceResultsFields, 35, 9792},
};

// A row added, dropped or resized changes one of these totals, and the layout of the record's file
// with it. The count walks to the row of size 0, so a table has to end with one.
TEST(RecordTables, RowCountsAndDescribedSizes) {
    for (const TableCase &c : TABLES) {
        u32 rows = 0;
        while (c.table[rows].size) ++rows;
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(TextStructureSize(c.table), c.bytes) << c.what;
    }
}

// Each row is found by its name in any case at the running offset, and no two
// rows share a name.
TEST(RecordTables, EveryRowIsFoundAtItsOffset) {
    for (const TableCase &c : TABLES) {
        // Rows hold no offset of their own; a field lies after the sizes of all rows before it.
        // Positions, at 124 with 32 entries of 2 bytes, puts the next field at 188.
        u32 offset = 0;
        for (const FieldRow *row = c.table; row->size; ++row) {
            std::string upper = row->name;
            // The cast is needed because toupper is undefined for negative values other than EOF,
            // and a plain char may be negative.
            for (char &ch : upper) ch = (char)toupper((unsigned char)ch);
            i16 size = 0, count = 0;
            // This also catches a name used twice: both lookups would give the same offset, and
            // one of the two rows would fail.
            EXPECT_EQ(FindTextStructureField(c.table, upper.c_str(), &size, &count), (i32)offset)
                << c.what << " " << row->name;
            EXPECT_EQ(size, row->size);
            EXPECT_EQ(count, row->count);
            offset += (u32)row->size * (u32)row->count;
        }
        // An unknown name gives -1, which cannot be mistaken for a field since 0 is a real offset.
        // The size and count arguments may be left out.
        EXPECT_EQ(FindTextStructureField(c.table, "NoSuchField"), -1) << c.what;
    }
}

// Fields where the settings file and the code that reads the records meet.
TEST(RecordTables, FieldsLieWhereTheFilesAndTheMembersHaveThem) {
    // The offset is the expected place in the table and member is the place the compiler gave the
    // field in the record.
    struct Field {
        const FieldRow *table;
        const char *name;
        i32 offset;
        i16 size, count;
        size_t member;
    };
    // Numbered and lettered names stand for array entries. UseKM15 is in entry 15 of 260 bytes
    // each, after a 256 byte name: 15 * 260 + 256 = 4156. RaceResultsP is entry 15, counting A as
    // 0. Time0 is Times[26], and each row of 75 times takes 300 bytes.
    const Field fields[] = {
        {GameConfigFields, "CheckSum", 0, 4, 1, offsetof(GameConfigRecord, CheckSum)},
        {GameConfigFields, "Flags", 104, 4, 1, offsetof(GameConfigRecord, Flags)},
        {GameConfigFields, "Positions", 124, 2, 32, offsetof(GameConfigRecord, Positions)},
        {GameConfigFields, "RiderNamesA", 452, 1, 32, offsetof(GameConfigRecord, RiderNamesA)},
        {GameConfigFields, "HumanPlayerName1", 1220, 1, 32,
         offsetof(GameConfigRecord, HumanPlayerName1)},
        {GameConfigFields, "UserControls1", 1860, 2, 32, offsetof(GameConfigRecord, UserControls1)},
        {GameConfigFields, "TrackName", 1996, 1, 32, offsetof(GameConfigRecord, TrackName)},
        {GameConfigFields, "RemoveStationaryPlayersCount", 2204, 4, 1,
         offsetof(GameConfigRecord, RemoveStationaryPlayersCount)},
        {GameConfigFields, "Debug", 2210, 1, 1, offsetof(GameConfigRecord, Debug)},
        {GameConfigFields, "RandomSeed", 2224, 4, 1, offsetof(GameConfigRecord, RandomSeed)},
        {GameConfigFields, "RFlagSpinOffRoad", 2241, 1, 1,
         offsetof(GameConfigRecord, RFlagSpinOffRoad)},
        {GlobalInfoFields, "EngineTorque", 424, 4, 1, offsetof(GlobalInfoRecord, EngineTorque)},
        {GlobalInfoFields, "FilterPanel", 463, 1, 1, offsetof(GlobalInfoRecord, FilterPanel)},
        {UserDataFields, "Language", 344, 1, 1, offsetof(UserDataRecord, Language)},
        {LanguageInfoFields, "UseKM15", 4156, 1, 4, offsetof(LanguageInfoRecord, Languages[15].UseKM)},
        {ChampionshipFields, "RaceResultsP", 730, 2, 24,
         offsetof(ChampionshipRecord, RaceResults[15])},
        {ChampionshipFields, "WhosInPosition", 826, 2, 24,
         offsetof(ChampionshipRecord, WhosInPosition)},
        {RaceResultsFields, "Time0", 96 + 26 * 300, 4, 75, offsetof(RaceResultsRecord, Times[26])},
        {RaceResultsFields, "TotalLaps", 9744, 2, 24, offsetof(RaceResultsRecord, TotalLaps)},
    };
    for (const Field &f : fields) {
        i16 size = 0, count = 0;
        EXPECT_EQ(FindTextStructureField(f.table, f.name, &size, &count), f.offset) << f.name;
        // The table check alone would not notice a member moved or padding added in the record.
        // Both have to agree, because the files are read into the record by the table's offsets.
        EXPECT_EQ((size_t)f.offset, f.member) << f.name;
        EXPECT_EQ(size, f.size) << f.name;
        EXPECT_EQ(count, f.count) << f.name;
    }
}

} // namespace
