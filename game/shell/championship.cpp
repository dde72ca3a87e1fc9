// The championship and race results records: field tables, loads and saves.
#include "game/shell/championship.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "game/shell/record_layout.h"

// Rows as X(row name, member, size, count): several rows name the entries of
// one array member.
#define CHAMPIONSHIP_LIST(X) \
    X(CheckSum, CheckSum, 4, 1) \
    X(Flags, Flags, 4, 1) \
    X(CurrentRound, CurrentRound, 2, 1) \
    X(RaceResultsA, RaceResults[0], 2, 24) \
    X(RaceResultsB, RaceResults[1], 2, 24) \
    X(RaceResultsC, RaceResults[2], 2, 24) \
    X(RaceResultsD, RaceResults[3], 2, 24) \
    X(RaceResultsE, RaceResults[4], 2, 24) \
    X(RaceResultsF, RaceResults[5], 2, 24) \
    X(RaceResultsG, RaceResults[6], 2, 24) \
    X(RaceResultsH, RaceResults[7], 2, 24) \
    X(RaceResultsI, RaceResults[8], 2, 24) \
    X(RaceResultsJ, RaceResults[9], 2, 24) \
    X(RaceResultsK, RaceResults[10], 2, 24) \
    X(RaceResultsL, RaceResults[11], 2, 24) \
    X(RaceResultsM, RaceResults[12], 2, 24) \
    X(RaceResultsN, RaceResults[13], 2, 24) \
    X(RaceResultsO, RaceResults[14], 2, 24) \
    X(RaceResultsP, RaceResults[15], 2, 24) \
    X(TotalScores, TotalScores, 2, 24) \
    X(WhosInPosition, WhosInPosition, 2, 24)

// Each time row covers one index of Times with 75 four-byte entries; GetRaceResults copies a car's
// lap times to the index equal to its car number. Adding or resizing a row changes the byte total
// asserted below.
#define RACE_RESULTS_LIST(X) \
    X(RaceFinishTime, RaceFinishTime, 4, 24) \
    X(TimeA, Times[0], 4, 75) \
    X(TimeB, Times[1], 4, 75) \
    X(TimeC, Times[2], 4, 75) \
    X(TimeD, Times[3], 4, 75) \
    X(TimeE, Times[4], 4, 75) \
    X(TimeF, Times[5], 4, 75) \
    X(TimeG, Times[6], 4, 75) \
    X(TimeH, Times[7], 4, 75) \
    X(TimeI, Times[8], 4, 75) \
    X(TimeJ, Times[9], 4, 75) \
    X(TimeK, Times[10], 4, 75) \
    X(TimeL, Times[11], 4, 75) \
    X(TimeM, Times[12], 4, 75) \
    X(TimeN, Times[13], 4, 75) \
    X(TimeO, Times[14], 4, 75) \
    X(TimeP, Times[15], 4, 75) \
    X(TimeQ, Times[16], 4, 75) \
    X(TimeR, Times[17], 4, 75) \
    X(TimeS, Times[18], 4, 75) \
    X(TimeT, Times[19], 4, 75) \
    X(TimeU, Times[20], 4, 75) \
    X(TimeV, Times[21], 4, 75) \
    X(TimeW, Times[22], 4, 75) \
    X(TimeX, Times[23], 4, 75) \
    X(TimeY, Times[24], 4, 75) \
    X(TimeZ, Times[25], 4, 75) \
    X(Time0, Times[26], 4, 75) \
    X(Time1, Times[27], 4, 75) \
    X(Time2, Times[28], 4, 75) \
    X(Time3, Times[29], 4, 75) \
    X(Time4, Times[30], 4, 75) \
    X(Time5, Times[31], 4, 75) \
    X(FinalPositions, FinalPositions, 2, 24) \
    X(TotalLaps, TotalLaps, 2, 24)

// Each macro picks what it needs from the same four columns: the field row takes name, size and
// count, the place takes only the member. Both tables come from one list, so they cannot differ in
// which rows they cover.
#define ROW_OF(name, member, size, count) QEN_FIELD_ROW(name, size, count)
#define CHAMPIONSHIP_PLACE(name, member, size, count) QEN_MEMBER_PLACE(ChampionshipRecord, member)
#define RACE_RESULTS_PLACE(name, member, size, count) QEN_MEMBER_PLACE(RaceResultsRecord, member)

// The extra element is an empty row after the last field. A row added to the list also needs
// CHAMPIONSHIP_ROWS raised, or there are too many initialisers and the build stops.
constexpr FieldRow ChampionshipFields[CHAMPIONSHIP_ROWS + 1] = {CHAMPIONSHIP_LIST(ROW_OF) FieldRow{}};
constexpr FieldRow RaceResultsFields[RACE_RESULTS_ROWS + 1] = {RACE_RESULTS_LIST(ROW_OF) FieldRow{}};

namespace {
constexpr MemberPlace CHAMPIONSHIP_PLACES[] = {CHAMPIONSHIP_LIST(CHAMPIONSHIP_PLACE)};
constexpr MemberPlace RACE_RESULTS_PLACES[] = {RACE_RESULTS_LIST(RACE_RESULTS_PLACE)};
} // namespace

static_assert(RowsMatchMembers(ChampionshipFields, CHAMPIONSHIP_PLACES));
static_assert(RowsMatchMembers(RaceResultsFields, RACE_RESULTS_PLACES));
// 4 + 4 + 2 bytes, 16 rows of 24 two-byte results (768) and two tables of 48 make 874.
static_assert(DescribedBytes(ChampionshipFields) == 874);
static_assert(offsetof(ChampionshipRecord, TrailingZeros) == 874);
// 96 bytes of finish times, 32 * 75 * 4 = 9600 of lap times, and 48 each for places and laps.
static_assert(DescribedBytes(RaceResultsFields) == 9792);

// Hashes the record in memory, not the text. The first 4 bytes are left out because they hold the
// checksum itself. The trailing bytes are zeroed first because they are hashed but have no row in
// the file, so a loaded record could otherwise differ there.
u32 ChampionshipCrc(ChampionshipRecord *record) {
    record->TrailingZeros[0] = record->TrailingZeros[1] = 0;
    return Crc32((const u8 *)record + 4, sizeof *record - 4);
}

// basePath is put straight before the file name, so it must bring its own separator. On a checksum
// mismatch only CurrentRound is cleared and the other fields stay as they are; the caller gets -1,
// the same value as for a name that could not be built.
i16 LoadChampionship(const char *basePath, ChampionshipRecord *record) {
    char name[SHELL_NAME_BYTES];
    if (MakeShellFileName(name, "%schampion.txt", basePath) != 0) return -1;
    ReadTextStructure(ChampionshipFields, record, name);
    if (record->CheckSum == ChampionshipCrc(record)) return 0;
    Error(ERR_MINOR, EC_FILES, "Championship file has been tampered with. Reset Championship\n");
    record->CurrentRound = 0;
    return -1;
}

i16 SaveChampionship(const char *basePath, ChampionshipRecord *record) {
    char name[SHELL_NAME_BYTES];
    if (MakeShellFileName(name, "%schampion.txt", basePath) != 0) return -1;
    // Has to come last before the write: a field changed after this would no longer match the
    // checksum when the file is loaded.
    record->CheckSum = ChampionshipCrc(record);
    return WriteTextStructure(ChampionshipFields, record, name);
}

i16 LoadRaceResults(const char *basePath, RaceResultsRecord *record) {
    char name[SHELL_NAME_BYTES];
    if (MakeShellFileName(name, "%sresults.txt", basePath) != 0) return -1;
    // No checksum is kept for this record; a non-zero result of the reader becomes -1.
    return ReadTextStructure(RaceResultsFields, record, name) == 0 ? 0 : -1;
}

i16 SaveRaceResultsFile(const char *basePath, const RaceResultsRecord *record) {
    char name[SHELL_NAME_BYTES];
    if (MakeShellFileName(name, "%sresults.txt", basePath) != 0) return -1;
    return WriteTextStructure(RaceResultsFields, record, name);
}
