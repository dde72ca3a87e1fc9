// Fixture of the track tests.
#include "tests/game/track/track_fixture.h"
#include <cstring>
#include <unistd.h>
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"

namespace {

// Gives every track test the same empty start: SetUp opens the quiet system, clears the console,
// the settings and the track globals, and TearDown clears the track again before the base fixture
// closes down. UseSections puts rows straight into the global block that the track code reads,
// with its count, so tests need no files. TrackEchoToStderr prepares the child process of a death
// test so that its report can be matched.
void ForgetTrack() {
    CloseTrackSplines();
    ReleaseTrackSections();
    memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
    memset(&CurrentTrackInformation, 0, sizeof CurrentTrackInformation);
    memset(TrackList, 0, sizeof TrackList);
    memset(RoadEdges, 0, sizeof RoadEdges);
    memset(SectionCurvatures, 0, sizeof SectionCurvatures);
    memset(TrackSoundFlags, 0, sizeof TrackSoundFlags);
}

} // namespace

void TrackTest::SetUp() {
    QenTest::SetUp();
    ASSERT_EQ(OpenQuietSystem(), 0);
    // Drops whatever opening the system printed, so the first Shown holds only the test's own
    // text.
    HeadlessClearConsole();
    // Set here and again in TearDown, so a fault one test asks for cannot carry over into the
    // next.
    SetFileFault(0, false);
    strcpy(BasePath, ".\\");
    memset(&GameConfig, 0, sizeof GameConfig);
    memset(&GameCfg, 0, sizeof GameCfg);
    ForgetTrack();
}

void TrackTest::TearDown() {
    ForgetTrack();
    SetFileFault(0, false);
    QenTest::TearDown();
}

std::string TrackTest::Shown() {
    std::string text = HeadlessConsoleText();
    // Clearing after the copy is what makes each call return only new text.
    HeadlessClearConsole();
    return text;
}

std::string Checksummed(const std::string &data) {
    u32 crc = Crc32(data.data(), (u32)data.size());
    std::string out;
    // Lowest byte first: a CRC of 0x11223344 is stored as 44 33 22 11, whatever the host's byte
    // order.
    for (int k = 0; k < 4; ++k) out += (char)(crc >> (8 * k));
    return out + data;
}

void TrackTest::UseSections(const std::vector<TrackSection> &rows) {
    // The old block goes before the pointer is overwritten; count and block are then replaced
    // together, since readers of the block rely on NumSections for its length.
    ReleaseTrackSections();
    CurrentTrackInfo.NumSections = (u32)rows.size();
    TrackSections = (TrackSection *)QMalloc((u32)(rows.size() * sizeof(TrackSection)), "test sections");
    memcpy(TrackSections, rows.data(), rows.size() * sizeof(TrackSection));
}

void TrackTest::UseSections(u32 n) {
    std::vector<TrackSection> rows(n);
    for (u32 i = 0; i < n; ++i) {
        memset(&rows[i], 0, sizeof rows[i]);
        // Rows run in a straight line along X, so row 3 lies at 3840; the racing and pit points
        // coincide with the centre.
        rows[i].CentrePoint = {(i32)(1280 * i), 0, 0, 0};
        rows[i].RacingPoint = rows[i].CentrePoint;
        rows[i].PitPoint = rows[i].CentrePoint;
        rows[i].Heading = 3072;
    }
    UseSections(rows);
}

std::string BytesString(const void *data, size_t size) { return std::string((const char *)data, size); }

void TrackEchoToStderr() {
    // Death tests match only stderr, so standard output is pointed there as well.
    dup2(2, 1);
    HeadlessSetEcho(true);
    // The report waits for a key before it ends the program.
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
}
