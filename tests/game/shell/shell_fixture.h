// Fixture of the shell's tests: an open quiet system in a fresh directory, the
// shell's module state back at its start, and small byte helpers.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "tests/support/fixture.h"

class ShellTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the console has shown since the last call.
    std::string Shown();
    bool ConsoleHas(const std::string &text);
};

template <typename T>
std::vector<u8> BytesOf(const T &record) {
    std::vector<u8> bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A u32 little-endian CRC-32 of data followed by the data.
std::string Checksummed(const std::string &data);
