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
