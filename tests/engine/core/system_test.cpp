// System open and close: flags, the library registry, refusals and repairs.
#include <cstdlib>
#include <string>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

class SystemTest : public QenTest {};

TEST_F(SystemTest, OpenFlagsSetTheFlagWordAndColourMasks) {
    struct Case {
        u32 flags;
        u32 set, clear;
        u32 red;
        i32 bits;
    };
    const Case cases[] = {
        {0, SF_SYSTEM_OPEN | SF_TIMER | SF_KEYBOARD, SF_RGB565 | SF_RGB_COLOURS, 0xF800, 16},
        {1, SF_SYSTEM_OPEN, SF_TIMER, 0xF800, 16},
        {2, SF_SYSTEM_OPEN, SF_KEYBOARD, 0xF800, 16},
        {4, SF_SYSTEM_OPEN, 0, 0xF800, 16},
        {8, SF_RGB565 | SF_RGB_COLOURS, 0, 0xF800, 16},
        {16, SF_RGB_COLOURS, SF_RGB565, 0xFF0000, 32},
        {24, SF_RGB565 | SF_RGB_COLOURS, 0, 0xF800, 16},
        {32, SF_SOFTWARE_3D, 0, 0xF800, 16},
    };
    for (const Case &c : cases) {
        ColRMask = 0xF800, ColBits = 16;  // masks stay as they are without flags 8 and 16
        ASSERT_EQ(OpenSystem(c.flags), 0) << c.flags;
        EXPECT_EQ(SystemFlags & c.set, c.set) << c.flags;
        EXPECT_EQ(SystemFlags & c.clear, 0u) << c.flags;
        EXPECT_EQ(ColRMask, c.red) << c.flags;
        EXPECT_EQ(ColBits, c.bits) << c.flags;
        EXPECT_EQ(ComponentScaleTable != nullptr, (c.flags & 16) != 0);
        EXPECT_EQ(StartDirectory[0] != 0, (c.flags & 4) == 0);
        CloseSystem();
        EXPECT_FALSE(SystemFlags & (SF_SYSTEM_OPEN | SF_TIMER | SF_KEYBOARD));
        SystemFlags = 0;
    }
}

TEST_F(SystemTest, SecondOpenIsRefused) {
    ASSERT_EQ(OpenSystem(8), 0);
    HeadlessClearConsole();
    HeadlessPressKey(SC_SPACE);
    u64 usage = QMallocUsage();
    EXPECT_EQ(OpenSystem(8 | 32), -1);
    EXPECT_EQ(HeadlessConsoleText(), "Error : Trying to open system when already open. \n");
    EXPECT_EQ(QMallocUsage(), usage);
    EXPECT_TRUE(SystemFlags & SF_SOFTWARE_3D);  // flag 32 acts even on a refused open
}

TEST_F(SystemTest, FailedPlatformOpenReleasesEverything) {
    HeadlessFail(HF_PLATFORM_OPEN);
    EXPECT_EQ(OpenSystem(0x18), -1);
    EXPECT_FALSE(SystemFlags & SF_SYSTEM_OPEN);
    EXPECT_EQ(QMallocUsage() & 0xFFFFFFFF, 0u);
    HeadlessFail(0);
    EXPECT_EQ(OpenSystem(0x18), 0);  // and the system can still open afterwards
}

TEST_F(SystemTest, TimerThatFailsOnlyPrints) {
    HeadlessFail(HF_TIMER);
    ASSERT_EQ(OpenSystem(0x18), 0);
    EXPECT_FALSE(SystemFlags & SF_TIMER);
}

TEST_F(SystemTest, ConfigFileIsReadAtOpen) {
    WriteFile("config.dat", "Warnings=1\nMaxBbms=0x400\nConsole=off\nWindowed=yes\n");
    ASSERT_EQ(OpenSystem(0x18), 0);
    EXPECT_EQ(Warnings, 1);
    EXPECT_EQ(MaxBbms, 1024);
    EXPECT_EQ(Console, 0);
    EXPECT_TRUE(SystemFlags & SF_WINDOWED);
    EXPECT_FALSE(SystemFlags & SF_CONSOLE);
}

TEST_F(SystemTest, ErrorfileVariableNamesAndSwitchesOnTheLog) {
    setenv("errorfile", "mine.log", 1);
    ASSERT_EQ(OpenSystem(0x18), 0);
    Printf("to my log\n");
    EXPECT_NE(ReadFile("mine.log").find("to my log\n"), std::string::npos);
    EXPECT_FALSE(Exists("error.log"));
}

u16 closedWith = 0xFFFF;
int closeCount = 0;
void CloseTestLibrary(u16 argument) {
    closedWith = argument;
    ++closeCount;
}
void OtherClose(u16) {}

TEST_F(SystemTest, RegistryTakesHighestSlotFirstAndHoldsSixteen) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(RegisterLibrary(OtherClose, "other", (u16)n), 0);
    EXPECT_EQ(RegisterLibrary(OtherClose, "seventeenth", 0), -1);
    UnregisterLibrary(OtherClose);
    EXPECT_EQ(RegisterLibrary(OtherClose, "again", 0), 0);
    UnregisterLibrary(OtherClose);
}

void CloseFirst(u16) {}
void CloseSecond(u16) {}
void CloseThird(u16) {}
void CloseFourth(u16) {}

// CloseSystem closes the slots from 0 up, so the order of its reports shows
// which slot each registration took: the highest free one.
TEST_F(SystemTest, RegistryFillsFromTheHighestFreeSlotDown) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    RegisterLibrary(CloseFirst, "first", 0);   // slot 15
    RegisterLibrary(CloseSecond, "second", 0); // 14
    RegisterLibrary(CloseThird, "third", 0);   // 13
    UnregisterLibrary(CloseSecond);
    RegisterLibrary(CloseFourth, "fourth", 0); // 14 again
    HeadlessClearConsole();
    HeadlessTypeKeys({SC_SPACE, SC_SPACE, SC_SPACE});
    CloseSystem();
    std::string text = HeadlessConsoleText();
    size_t third = text.find("Error : third library left open.");
    size_t fourth = text.find("Error : fourth library left open.");
    size_t first = text.find("Error : first library left open.");
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(third, fourth) << text;
    EXPECT_LT(fourth, first) << text;
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("second"), std::string::npos) << text;
}

TEST_F(SystemTest, LibraryLeftOpenIsClosedFirstWithAReport) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    closeCount = 0;
    RegisterLibrary(CloseTestLibrary, "A name that is far longer than thirty-one characters", 42);
    HeadlessClearConsole();
    HeadlessPressKey(SC_SPACE);
    CloseSystem();
    EXPECT_EQ(closeCount, 1);
    EXPECT_EQ(closedWith, 42);
    std::string text = HeadlessConsoleText();
    EXPECT_EQ(text.find("Error : A name that is far longer than  library left open. Closing it "
                        "now.\n"),
              0u)
        << text;
}

TEST_F(SystemTest, ReopenAfterCloseStartsANewLogHeader) {
    WriteFile("config.dat", "ErrorLog=1\n");
    ASSERT_EQ(OpenSystem(0x18), 0);
    CloseSystem();
    ASSERT_EQ(OpenSystem(0x18), 0);
    Printf("second run\n");
    std::string log = ReadFile("error.log");
    size_t first = log.find("; Error log file generated on");
    EXPECT_NE(log.find("; Error log file generated on", first + 1), std::string::npos);
}

TEST_F(SystemTest, SizeStampIsWrittenOncePerRunOnlyWithSourceFiles) {
    WriteFile("config.dat", "ErrorLog=1\n");
    ASSERT_EQ(OpenSystem(0x18), 0);  // no "*.c" here: no stamp
    CloseSystem();
    std::string log = ReadFile("error.log");
    EXPECT_EQ(log.find('\t'), std::string::npos);
    EXPECT_EQ(EncodeSizeStamp(nullptr, nullptr), -1);
}

TEST_F(SystemTest, ProcessorNames) {
    DetectProcessor();
    EXPECT_GE(ProcessorClass, 3);
    std::string name = ProcessorName;
    if (ProcessorClass == 4) {
        EXPECT_EQ(name, "Pentium");
    } else if (ProcessorClass > 4) {
        EXPECT_EQ(name, std::to_string(ProcessorClass + 1) + "86");
    }
}

TEST_F(SystemTest, TablesBuiltAtOpen) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    EXPECT_EQ(ByteFill32[0xAB], 0xABABABABu);
    EXPECT_EQ(ByteFill16[0x80], (i32)(i16)0x8080);
    EXPECT_EQ(ColourTableRed[31][255], (u16)(((31 * 255) >> 8) << 11));
    EXPECT_EQ(ColourTableGreen[63][128], (u16)(((63 * 128) >> 8) << 5));
    EXPECT_EQ(ColourTableBlue[31][255], 30);
    EXPECT_EQ(PlanarPalette[0][0], 0);
    EXPECT_EQ(PlanarPalette[0][255], 63);  // not halved: the 5-6-5 flag comes later
    EXPECT_NE(TaggedFileKey, 0u);
    EXPECT_EQ(TimerRate, 70u);
}

} // namespace
