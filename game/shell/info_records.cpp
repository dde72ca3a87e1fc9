// The information records: their field tables and loaders.
#include "game/shell/info_records.h"
#include <cstring>
#include "game/shell/record_layout.h"

// Keeps three records of general, user and language information and fills each from its own text
// file under the base path. Every record has a field list that becomes a table for the structure
// reader, and a matching list of member places that the compiler checks against it. The three
// public loaders differ in table, path format and defaults, and share LoadRecord for the work.
GlobalInfoRecord GlobalInfo;
UserDataRecord UserData;
LanguageInfoRecord LanguageInfo;

// Rows give name, element size and element count, in the order of the struct's members. The name
// is also the member's name, so this one list serves both the table and the place check.
#define GLOBAL_INFO_LIST(X) \
    X(FaringLedOffsets, 2, 4) \
    X(FaringNeedleOffsets, 2, 4) \
    X(UserPitObject, 1, 16) \
    X(DriverOffsets, 2, 4) \
    X(CockpitWheelName0, 1, 16) \
    X(CockpitWheelName1, 1, 16) \
    X(CockpitWheelName2, 1, 16) \
    X(CockpitWheelName3, 1, 16) \
    X(CockpitBodyName, 1, 16) \
    X(GridObject, 1, 16) \
    X(TextXY, 2, 48) \
    X(TextOffsets, 2, 48) \
    X(PanelXY, 2, 48) \
    X(EngineTorque, 4, 1) \
    X(FullLanguageFont1Name, 1, 16) \
    X(FullLanguageFont2Name, 1, 16) \
    X(UseLoadingText, 1, 1) \
    X(LapTimeFlags, 1, 1) \
    X(PosLapFlags, 1, 1) \
    X(FilterPanel, 1, 1)

#define USER_DATA_LIST(X) \
    X(SessionName, 1, 256) \
    X(Joy1, 4, 10) \
    X(Joy2, 4, 10) \
    X(JoystickTimeouts, 4, 2) \
    X(Language, 1, 1)

// The language rows are named by number; the members are the entries of an array.
#define LANGUAGE_INFO_LIST(X) \
    X(Language0, 1, 256) \
    X(UseKM0, 1, 4) \
    X(Language1, 1, 256) \
    X(UseKM1, 1, 4) \
    X(Language2, 1, 256) \
    X(UseKM2, 1, 4) \
    X(Language3, 1, 256) \
    X(UseKM3, 1, 4) \
    X(Language4, 1, 256) \
    X(UseKM4, 1, 4) \
    X(Language5, 1, 256) \
    X(UseKM5, 1, 4) \
    X(Language6, 1, 256) \
    X(UseKM6, 1, 4) \
    X(Language7, 1, 256) \
    X(UseKM7, 1, 4) \
    X(Language8, 1, 256) \
    X(UseKM8, 1, 4) \
    X(Language9, 1, 256) \
    X(UseKM9, 1, 4) \
    X(Language10, 1, 256) \
    X(UseKM10, 1, 4) \
    X(Language11, 1, 256) \
    X(UseKM11, 1, 4) \
    X(Language12, 1, 256) \
    X(UseKM12, 1, 4) \
    X(Language13, 1, 256) \
    X(UseKM13, 1, 4) \
    X(Language14, 1, 256) \
    X(UseKM14, 1, 4) \
    X(Language15, 1, 256) \
    X(UseKM15, 1, 4)

// Must run row for row with LANGUAGE_INFO_LIST: entry 3's Language here stands opposite Language3
// there. A second list is needed because Languages[3].Language is a member expression and cannot
// double as the row's name.
#define LANGUAGE_INFO_MEMBERS(X) \
    X(Languages[0].Language, 1, 256) \
    X(Languages[0].UseKM, 1, 4) \
    X(Languages[1].Language, 1, 256) \
    X(Languages[1].UseKM, 1, 4) \
    X(Languages[2].Language, 1, 256) \
    X(Languages[2].UseKM, 1, 4) \
    X(Languages[3].Language, 1, 256) \
    X(Languages[3].UseKM, 1, 4) \
    X(Languages[4].Language, 1, 256) \
    X(Languages[4].UseKM, 1, 4) \
    X(Languages[5].Language, 1, 256) \
    X(Languages[5].UseKM, 1, 4) \
    X(Languages[6].Language, 1, 256) \
    X(Languages[6].UseKM, 1, 4) \
    X(Languages[7].Language, 1, 256) \
    X(Languages[7].UseKM, 1, 4) \
    X(Languages[8].Language, 1, 256) \
    X(Languages[8].UseKM, 1, 4) \
    X(Languages[9].Language, 1, 256) \
    X(Languages[9].UseKM, 1, 4) \
    X(Languages[10].Language, 1, 256) \
    X(Languages[10].UseKM, 1, 4) \
    X(Languages[11].Language, 1, 256) \
    X(Languages[11].UseKM, 1, 4) \
    X(Languages[12].Language, 1, 256) \
    X(Languages[12].UseKM, 1, 4) \
    X(Languages[13].Language, 1, 256) \
    X(Languages[13].UseKM, 1, 4) \
    X(Languages[14].Language, 1, 256) \
    X(Languages[14].UseKM, 1, 4) \
    X(Languages[15].Language, 1, 256) \
    X(Languages[15].UseKM, 1, 4)

#define GLOBAL_INFO_PLACE(name, size, count) QEN_MEMBER_PLACE(GlobalInfoRecord, name)
#define USER_DATA_PLACE(name, size, count) QEN_MEMBER_PLACE(UserDataRecord, name)
#define LANGUAGE_INFO_PLACE(member, size, count) QEN_MEMBER_PLACE(LanguageInfoRecord, member)

// Each table has one element more than its row count, for the empty row that closes it. LoadRecord
// passes on a bare pointer, so the length is not available to the reader.
constexpr FieldRow GlobalInfoFields[GLOBAL_INFO_ROWS + 1] = {GLOBAL_INFO_LIST(QEN_FIELD_ROW) FieldRow{}};
constexpr FieldRow UserDataFields[USER_DATA_ROWS + 1] = {USER_DATA_LIST(QEN_FIELD_ROW) FieldRow{}};
constexpr FieldRow LanguageInfoFields[LANGUAGE_INFO_ROWS + 1] = {
    LANGUAGE_INFO_LIST(QEN_FIELD_ROW) FieldRow{}};

namespace {
constexpr MemberPlace GLOBAL_INFO_PLACES[] = {GLOBAL_INFO_LIST(GLOBAL_INFO_PLACE)};
constexpr MemberPlace USER_DATA_PLACES[] = {USER_DATA_LIST(USER_DATA_PLACE)};
constexpr MemberPlace LANGUAGE_INFO_PLACES[] = {LANGUAGE_INFO_MEMBERS(LANGUAGE_INFO_PLACE)};
} // namespace

static_assert(RowsMatchMembers(GlobalInfoFields, GLOBAL_INFO_PLACES));
static_assert(RowsMatchMembers(UserDataFields, USER_DATA_PLACES));
static_assert(RowsMatchMembers(LanguageInfoFields, LANGUAGE_INFO_PLACES));
// These totals pin down the described sizes, so an accidental change to a row's size or count
// stops the build. For the languages, 16 entries of 256 + 4 bytes make 4,160.
static_assert(DescribedBytes(GlobalInfoFields) == 464);
static_assert(DescribedBytes(UserDataFields) == 345);
static_assert(DescribedBytes(LanguageInfoFields) == 4160);

namespace {

// Builds the path, then reads the file through the table, turning either failure into -1. The
// record is untyped here, so the caller must pair it with its own table; a wrong pair would
// compile.
i16 LoadRecord(const FieldRow *table, void *record, const char *format, const char *basePath) {
    char name[SHELL_NAME_BYTES];
    // The backslash fills the %c of the formats that have one; the user data format has none and
    // leaves it unused. The base path must end in its own separator: "C:\game\" gives
    // "C:\game\info\global.txt".
    if (MakeShellFileName(name, format, basePath, '\\') != 0) return -1;
    return ReadTextStructure(table, record, name) == 0 ? 0 : -1;
}

} // namespace

i16 LoadGlobalInfo(const char *basePath, GlobalInfoRecord *record) {
    return LoadRecord(GlobalInfoFields, record, "%sinfo%cglobal.txt", basePath);
}

i16 LoadLanguageInfo(const char *basePath, LanguageInfoRecord *record) {
    return LoadRecord(LanguageInfoFields, record, "%sinfo%clanguage.txt", basePath);
}

// Unlike the other two loaders, this one sets a default before reading. The session name is
// therefore changed even when the call returns -1, while the other fields get no default here.
i16 LoadUserData(const char *basePath, UserDataRecord *record) {
    // Clears the whole field first, so nothing of a longer earlier name remains behind the
    // default's terminator.
    memset(record->SessionName, 0, sizeof record->SessionName);
    strcpy(record->SessionName, "VeskarnNet");
    return LoadRecord(UserDataFields, record, "%sUserData.txt", basePath);
}
