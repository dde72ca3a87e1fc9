// Tagged block allocator: the table, the guard, the log and the leak repair.
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

class QMallocTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ResetMallocLogState();
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
        base = QMallocUsage() & 0xFFFFFFFF;
    }
    u64 base = 0;
};

TEST_F(QMallocTest, UsageCountsStoredSizesAndSlots) {
    void *block = QMalloc(100, "Space for a test");
    u64 usage = QMallocUsage();
    EXPECT_EQ((usage & 0xFFFFFFFF) - base, 104u);
    EXPECT_EQ(usage >> 32, 800u);
    EXPECT_EQ(QMallocSize(block), 104u);
    EXPECT_EQ(QFree(block), 0);
}

TEST_F(QMallocTest, CallCounterCountsEveryRequestIncludingRefusals) {
    u64 before = QMallocCalls();
    void *block = QMalloc(16, "Counted");
    QMallocNotFatal();
    EXPECT_EQ(QMalloc(0xFFFFFFFFu, "Too big"), nullptr);
    QMallocFatal();
    EXPECT_EQ(QMallocCalls() - before, 2u);
    EXPECT_EQ(QFree(block), 0);
    EXPECT_EQ(QMallocCalls() - before, 2u);
}

TEST_F(QMallocTest, ZeroSizeBlockHoldsOnlyTheGuard) {
    u8 *block = (u8 *)QMalloc(0, "Empty");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(IsQMalloced(block), 0);
    EXPECT_EQ(memcmp(block, "ABCD", 4), 0);
    EXPECT_EQ(QFree(block), 0);
}

TEST_F(QMallocTest, DoubleAndForeignFreesAreRefused) {
    void *block = QMalloc(8, "Twice");
    ASSERT_EQ(QFree(block), 0);
    HeadlessPressKey(SC_SPACE);
    EXPECT_EQ(QFree(block), -1);
    EXPECT_NE(HeadlessConsoleText().find("Error : Trying to free something not QMalloced \n"),
              std::string::npos);
    HeadlessPressKey(SC_SPACE);
    EXPECT_EQ(QFree(nullptr), -1);
    EXPECT_NE(HeadlessConsoleText().find("Error : Trying to free a NULL pointer. \n"),
              std::string::npos);
    EXPECT_EQ(QFreeIfSet(QMalloc(4, "x")), -1);
}

TEST_F(QMallocTest, CorruptGuardIsAMinorReportNamingTheSlot) {
    u8 *block = (u8 *)QMalloc(16, "Guarded");
    block[16] = 'X';
    EXPECT_EQ(QFree(block), 0);
    std::string text = HeadlessConsoleText();
    EXPECT_NE(text.find("Error : QMalloced area has been corrupted. [Index : "), std::string::npos)
        << text;
    EXPECT_EQ(IsQMalloced(block), -1);
}

TEST_F(QMallocTest, LogLinesAndTheCorruptionHintFromTheLog) {
    MallocLogOn();
    u8 *a = (u8 *)QMalloc(10, "First block");
    QFree(a);
    u8 *b = (u8 *)QMalloc(20, "Second block");  // reuses the slot
    b[20] = 0;
    QFree(b);
    std::string log = ReadFile("malloc.log");
    ASSERT_EQ(log.rfind("\n *** Latest Mallocs ***\n\n", 0), 0u) << log;
    std::string slot = log.substr(log.find("\n\n", 2) + 2);
    slot = slot.substr(0, slot.find(' '));
    EXPECT_NE(log.find(slot + " [Extended Memory.] Size : 10 [First block]\n" + slot +
                       " Freed. [Extended Memory.] Size : 14\n"),
              std::string::npos)
        << log;
    // The hint names the block's own (latest) allocation line.
    EXPECT_NE(HeadlessConsoleText().find("Error : QMalloced area has been corrupted. " + slot +
                                         " [Extended Memory.] Size : 20 [Second block]\n"),
              std::string::npos)
        << HeadlessConsoleText();
}

TEST_F(QMallocTest, LogKeepsItsPathAcrossDirectoryChanges) {
    MallocLogOn();
    QFree(QMalloc(1, "here"));
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(chdir("elsewhere"), 0);
    QFree(QMalloc(2, "there"));
    EXPECT_NE(ReadFile("malloc.log").find("[there]"), std::string::npos);
    EXPECT_FALSE(Exists("elsewhere/malloc.log"));
}

TEST_F(QMallocTest, WrappingSizeIsAnAllocationFailure) {
    QMallocNotFatal();
    EXPECT_EQ(QMalloc(0xFFFFFFFE, "Too big"), nullptr);
    QMallocFatal();
    EXPECT_EQ(QMallocIsFatal(), 1);
}

TEST_F(QMallocTest, FullTableWithDroppedReportKeepsNothing) {
    std::vector<void *> blocks;
    while (true) {
        Warnings = -1;
        void *b = QMalloc(1, "filler");
        if (!b) break;
        blocks.push_back(b);
    }
    Warnings = 2;
    EXPECT_EQ(QMallocUsage() & 0xFFFFFFFF, base + blocks.size() * 5);
    for (void *b : blocks) QFree(b);
}

using QMallocDeathTest = QMallocTest;

TEST_F(QMallocDeathTest, The801stBlockIsFatal) {
    Console = 0;
    EXPECT_EXIT(
        {
            for (int n = 0; n < 801; ++n) QMalloc(1, "filler");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(QMallocTest, LeaksAreReportedAndRepairedAtClose) {
    ErrorLogOn();
    QMalloc(7, "Leak one");
    QMalloc(9, "Leak two");
    HeadlessTypeKeys({SC_SPACE, SC_SPACE});
    HeadlessClearConsole();
    CloseSystem();
    std::string text = HeadlessConsoleText();
    size_t first = text.find("Error : Memory left unfreed. Attempting to free it now. [Index : ");
    ASSERT_NE(first, std::string::npos) << text;
    size_t second = text.find("Error : Memory left unfreed.", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find("Error : Memory left unfreed.", second + 1), std::string::npos);
    EXPECT_LT(second, text.find("Closing down\n"));
    // The console is gone by the last line; the log has it.
    EXPECT_NE(ReadFile("error.log").find("Closing down - done..\n"),
              std::string::npos);
}

} // namespace
