// Common test fixture: a fresh temporary working directory, a fresh headless
// platform and a closed engine for every test.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

class QenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file (binary) into the test directory; returns its name.
    std::string WriteFile(const std::string &name, const std::string &bytes);
    std::string ReadFile(const std::string &name);
    bool Exists(const std::string &name);

    std::string dir;  // absolute path of the test's working directory

  private:
    std::string previous;
};

// The folder of a test source, given its __FILE__, with a trailing '/'. The
// compiler may have been handed a relative path (a compiler cache rewrites
// paths to share objects between checkouts) while the tests run elsewhere, so
// the folder is taken from the source tree the build was configured from.
std::string TestSourceFolder(const char *file);

// Runs OpenSystem with logs quiet and Warnings at the given level.
i32 OpenQuietSystem(u32 flags = 0x18);

// The generated data set, made once per process on first use in a folder of
// its own (removed at exit) and only read; empty when it could not be made.
const std::string &GeneratedDataSet();
// The generated data set copied into the directory (made if absent), for a
// test to read and change as its own; false when it could not be made.
bool CopyGeneratedDataSet(const std::string &directory);
