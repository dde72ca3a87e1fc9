// File layer: flushing to the disc and the test-only fault on writes, flushes,
// closes and renames.
#include <cstdio>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

class FileFlushTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
    }
    void TearDown() override {
        SetFileFault(0, false);
        QenTest::TearDown();
    }
};

TEST_F(FileFlushTest, FlushPutsBufferedBytesInTheFileBeforeTheClose) {
    u16 h = FileOpen("f.dat", "wb");
    ASSERT_NE(h, NO_HANDLE);
    ASSERT_EQ(FileWrite(h, "abc", 3), 3u);
    EXPECT_EQ(ReadFile("f.dat"), "");  // still in the stream's buffer
    EXPECT_EQ(FileFlush(h), 0);
    EXPECT_EQ(ReadFile("f.dat"), "abc");
    EXPECT_EQ(FileClose(h), 0);
}

TEST_F(FileFlushTest, FlushOfAHandleNotOpenIsReported) {
    Warnings = -1;  // the report is fatal; its result is what is checked here
    EXPECT_EQ(FileFlush(5), -1);
    EXPECT_EQ(FileFlush(NO_HANDLE), -1);
}

// Each kind of operation fails at its turn, once, and only that one.
TEST_F(FileFlushTest, TheNthOperationFailsOnce) {
    WriteFile("old.dat", "old");
    u16 h = FileOpen("f.dat", "wb");
    ASSERT_NE(h, NO_HANDLE);

    SetFileFault(2, false);
    EXPECT_EQ(FileWrite(h, "ab", 2), 2u);
    EXPECT_EQ(FileWrite(h, "cd", 2), 0u);  // the second operation
    EXPECT_EQ(FileWrite(h, "ef", 2), 2u);
    EXPECT_EQ(FileFaultOperations(), 3u);

    SetFileFault(1, false);
    EXPECT_EQ(FileFlush(h), -1);
    EXPECT_EQ(FileFlush(h), 0);
    EXPECT_EQ(ReadFile("f.dat"), "abef");

    SetFileFault(1, false);
    EXPECT_EQ(FileClose(h), -1);
    // The failed close still gave its handle back.
    EXPECT_EQ(FileOpen("f.dat", "rb"), h);
    EXPECT_EQ(FileClose(h), 0);

    SetFileFault(1, false);
    EXPECT_EQ(FileRename("f.dat", "old.dat"), -1);
    EXPECT_EQ(ReadFile("old.dat"), "old");
    EXPECT_TRUE(Exists("f.dat"));
    EXPECT_EQ(FileRename("f.dat", "old.dat"), 0);
    EXPECT_EQ(ReadFile("old.dat"), "abef");
}

TEST_F(FileFlushTest, NoFaultWhenDisarmedAndReadsAreNotCounted) {
    SetFileFault(0, false);
    u16 h = FileOpen("f.dat", "wb+");
    for (int n = 0; n < 5; ++n) EXPECT_EQ(FileWrite(h, "x", 1), 1u);
    u8 byte;
    FileSeek(h, 0, 0);
    FileRead(h, &byte, 1);
    EXPECT_EQ(FileClose(h), 0);
    EXPECT_EQ(FileFaultOperations(), 6u);
}

using FileFlushDeathTest = FileFlushTest;

TEST_F(FileFlushDeathTest, TheFaultCanEndTheProcessWhereACrashWould) {
    u16 h = FileOpen("f.dat", "wb");
    EXPECT_EXIT(
        {
            SetFileFault(2, true);
            FileWrite(h, "ab", 2);
            FileFlush(h);
            FileWrite(h, "never", 5);
        },
        ::testing::ExitedWithCode(FILE_FAULT_EXIT_CODE), "");
    FileClose(h);
}

} // namespace
