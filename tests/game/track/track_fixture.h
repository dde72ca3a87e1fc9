// Fixture of the track tests: an open quiet system in a fresh directory with
// no track loaded, and helpers to lay out a small track in code.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"
#include "tests/support/fixture.h"

class TrackTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the console has shown since the last call.
    std::string Shown();
    // n sections in memory (no files): row i's centre point at (1280 i, 0, 0)
    // heading 3072 unless the rows are given.
    void UseSections(u32 n);
    void UseSections(const std::vector<TrackSection> &rows);
};

std::string BytesString(const void *data, size_t size);
// A u32 little-endian CRC-32 of data followed by the data.
std::string Checksummed(const std::string &data);
// A FATAL report ends the process: runs the statement in a death test with the
// console copied to stderr, so its text can be matched.
#define EXPECT_FATAL(statement, code, regex)                                             \
    EXPECT_EXIT(                                                                          \
        {                                                                                 \
            TrackEchoToStderr();                                                          \
            statement;                                                                    \
        },                                                                                \
        ::testing::ExitedWithCode(code), regex)
void TrackEchoToStderr();
