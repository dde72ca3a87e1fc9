// Screen modes: the mode table, the saved-mode stack, the 5-5-5 format and its
// colour key, and the reports of modes that cannot be set.
#include "engine/display2d/screen_mode.h"
#include "engine/core/error.h"
#include "engine/display2d/bitmap.h"
#include "platform/platform.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

struct Mode {
    u16 width, height, bits;
};

class ScreenModeTest : public ScreenTest {
  protected:
    static Mode InForce() { return Mode{ScreenWidth, ScreenHeight, ScreenBits}; }
    static Mode Display() {
        Mode m{};
        EXPECT_EQ(WGetDisplayMode(&m.width, &m.height, &m.bits), 0);
        return m;
    }
};

bool operator==(const Mode &a, const Mode &b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}
std::ostream &operator<<(std::ostream &out, const Mode &m) {
    return out << m.width << "x" << m.height << "x" << m.bits;
}

TEST_F(ScreenModeTest, OpenListsTheDisplaysModesAndNotesTheDesktopMode) {
    Open();
    std::vector<HeadlessMode> modes = HeadlessDefaultModes();
    ASSERT_EQ(ScreenModeCount(), modes.size());
    for (u16 i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(ScreenModes[i].Index, i);
        EXPECT_EQ(ScreenModes[i].Flags, SMF_LISTED);
        EXPECT_EQ(ScreenModes[i].Width, modes[i].width);
        EXPECT_EQ(ScreenModes[i].RedMask, modes[i].redMask);
    }
    EXPECT_EQ(ScreenModes[modes.size()].Index, NO_SCREEN_MODE);
    // The desktop is 640x480x16, the first 16-bit entry.
    EXPECT_EQ(CurrentModeIndex, 2);
    EXPECT_EQ(CurrentScreenMode, &ScreenModes[2]);
    EXPECT_EQ(InForce(), (Mode{640, 480, 16}));
    EXPECT_EQ(ScreenLineBytes, 1280);
    EXPECT_EQ(CurrentDisplayModeIndex(), 2);
}

TEST_F(ScreenModeTest, DesktopModeMissingFromTheTableHasNoNumber) {
    HeadlessSetDesktopMode(1280, 1024, 32);
    Open();
    EXPECT_EQ(CurrentModeIndex, NO_SCREEN_MODE);
    EXPECT_EQ(CurrentScreenMode, nullptr);
    HeadlessFail(HF_DISPLAY_MODE);
    EXPECT_EQ(CurrentDisplayModeIndex(), NO_SCREEN_MODE);
    HeadlessFail(0);
}

TEST_F(ScreenModeTest, ModeFlagsOfListedAndUnlistedModes) {
    Open();
    EXPECT_EQ(ScreenModeFlags(800, 600, 32), SMF_LISTED);
    EXPECT_EQ(ScreenModeFlags(800, 600, 24), SMF_NOT_LISTED);
    EXPECT_EQ(FindScreenMode(1024, 768, 16), &ScreenModes[6]);
    HeadlessSetModes({});
    ClearScreenModeTable();
    EXPECT_EQ(ScreenModeFlags(640, 480, 16), SMF_NOT_LISTED);
}

// Seventeen pushes overwrite the 16th record; sixteen pops then walk back to the
// start mode and a further pop has nothing left.
TEST_F(ScreenModeTest, SeventeenPushesSixteenPops) {
    Open();
    const Mode cycle[] = {
        {800, 600, 32}, {640, 480, 8}, {1024, 768, 32}, {320, 200, 8}, {800, 600, 16}};
    std::vector<Mode> set = {InForce()}; // set[k]: the mode in force after k pushes
    for (u32 k = 1; k <= 17; ++k) {
        Mode m = cycle[k % 5];
        ASSERT_EQ(SetScreenMode(m.width, m.height, m.bits), 0);
        set.push_back(m);
        EXPECT_EQ(Display(), m);
    }
    // The 17th push stored set[16] over set[15].
    std::vector<Mode> expect = {set[16]};
    for (i32 k = 14; k >= 0; --k) expect.push_back(set[k]);
    for (u32 pop = 0; pop < 16; ++pop) {
        ASSERT_EQ(RestoreScreenMode(), 0) << pop;
        EXPECT_EQ(InForce(), expect[pop]) << pop;
        EXPECT_EQ(Display(), expect[pop]) << pop;
        ScreenMode *entry = FindScreenMode(expect[pop].width, expect[pop].height, expect[pop].bits);
        EXPECT_EQ(CurrentScreenMode, entry);
        EXPECT_EQ(CurrentModeIndex, entry->Index);
    }
    EXPECT_EQ(InForce(), (Mode{640, 480, 16}));
    HeadlessClearConsole();
    EXPECT_EQ(RestoreScreenMode(), -1);
    EXPECT_EQ(Console(), "Error : No screen mode set. \n");
}

TEST_F(ScreenModeTest, RestoreReportsWhatItDoes) {
    Open();
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    EXPECT_EQ(Console(), "Current Masks : ff0000 : ff00 : ff\n");
    ASSERT_EQ(SetScreenMode(640, 480, 8), 0);
    HeadlessClearConsole();
    ASSERT_EQ(RestoreScreenMode(), 0);
    EXPECT_EQ(Console(), "Setting screen mode..\n...Done.\n");
    EXPECT_EQ(Display(), (Mode{800, 600, 32}));
    HeadlessClearConsole();
    ASSERT_EQ(RestoreScreenMode(), 0);
    EXPECT_EQ(Console(), "Setting screen mode..\nUsed to restore..\n...Done.\n");
    EXPECT_EQ(Display(), (Mode{640, 480, 16}));
}

// The colour key, the 5-5-5 flag and the colour masks follow every mode
// change, restores included: a mode that is not 5-5-5 has the masks the system
// was opened with (here 5-6-5), and a 16-bit picture added then is keyed so.
TEST_F(ScreenModeTest, FiveFiveFiveSwitchAndColourKey) {
    Open();
    struct Step {
        const char *what;
        Mode set; // width 0: a restore
        bool rgb555;
        u16 key;
    };
    const Step steps[] = {
        {"5-5-5 mode", {1024, 768, 16}, true, 0x7C1F},
        {"5-6-5 mode", {640, 480, 16}, false, 0xF81F},
        {"5-5-5 again", {1024, 768, 16}, true, 0x7C1F},
        {"32-bit mode", {800, 600, 32}, false, 0xF81F},
        {"back to 5-5-5", {0, 0, 0}, true, 0x7C1F},
        {"back to 5-6-5", {0, 0, 0}, false, 0xF81F},
        {"back to 5-5-5 again", {0, 0, 0}, true, 0x7C1F},
        {"back to the start", {0, 0, 0}, false, 0xF81F},
    };
    for (const Step &s : steps) {
        if (s.set.width)
            ASSERT_EQ(SetScreenMode(s.set.width, s.set.height, s.set.bits), 0) << s.what;
        else
            ASSERT_EQ(RestoreScreenMode(), 0) << s.what;
        EXPECT_EQ((SystemFlags & SF_SHOW_555) != 0, s.rgb555) << s.what;
        EXPECT_EQ(ColourKey, s.key) << s.what;
        if (s.rgb555) {
            EXPECT_EQ(ColRMask, 0x7C00u) << s.what;
            EXPECT_EQ(ColGMask, 0x3E0u) << s.what;
            EXPECT_EQ(ColBMask, 0x1Fu) << s.what;
        } else {
            EXPECT_EQ(ColRMask, 0xF800u) << s.what;
            EXPECT_EQ(ColGMask, 0x7E0u) << s.what;
            EXPECT_EQ(ColBMask, 0x1Fu) << s.what;
        }
        EXPECT_EQ(ColAMask, 0u) << s.what;
        // A picture too small for a key block takes the display's default key.
        u8 pixels[4 * 2 * 2] = {};
        u16 n = AddBitmap("p", pixels, 4, 2, 16, 0, 0, 0);
        ASSERT_NE(n, NO_HANDLE);
        EXPECT_EQ(BitmapPointer(n)->KeyColour, s.key) << s.what;
        CloseBitmap(n);
    }
}

// Windowed there is no entry of its own; with no listed mode in force either the
// format is taken as 5-6-5 and no masks are printed.
TEST_F(ScreenModeTest, WindowedWithoutAListedModeTakesFiveSixFive) {
    HeadlessSetDesktopMode(1280, 1024, 32);
    WriteFile("config.dat", "Windowed=1\n");
    Open();
    ASSERT_EQ(CurrentModeIndex, NO_SCREEN_MODE);
    SystemFlags |= SF_SHOW_555;
    ColourKey = 0x7C1F;
    ASSERT_EQ(SetScreenMode(400, 300, 16), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(CurrentScreenMode, nullptr);
    EXPECT_EQ(SystemFlags & SF_SHOW_555, 0u);
    EXPECT_EQ(ColourKey, 0xF81F);
    EXPECT_EQ(InForce(), (Mode{400, 300, 16}));
    EXPECT_TRUE(HeadlessPrimaryExists());
    u16 w, h;
    HeadlessClientSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
}

// A mode in force that has no number of its own (an unlisted desktop, or
// windowed) is still pushed, and popping it brings it back.
TEST_F(ScreenModeTest, ModesWithoutANumberArePushedAndPopped) {
    HeadlessSetDesktopMode(1280, 1024, 32);
    WriteFile("config.dat", "Windowed=1\n");
    Open();
    ASSERT_EQ(CurrentModeIndex, NO_SCREEN_MODE);
    ASSERT_EQ(SetScreenMode(400, 300, 16), 0);
    ASSERT_EQ(SetScreenMode(512, 384, 16), 0);
    ASSERT_EQ(RestoreScreenMode(), 0);
    EXPECT_EQ(InForce(), (Mode{400, 300, 16}));
    ASSERT_EQ(RestoreScreenMode(), 0);
    EXPECT_EQ(InForce(), (Mode{1280, 1024, 32}));
    HeadlessClearConsole();
    EXPECT_EQ(RestoreScreenMode(), -1);
    EXPECT_EQ(Console(), "Error : No screen mode set. \n");
}

TEST_F(ScreenModeTest, WindowedModeChangesReleaseThePreviousPrimary) {
    WriteFile("config.dat", "Windowed=1\n");
    Open();
    ASSERT_EQ(SetScreenMode(400, 300, 16), 0);
    HeadlessClearConsole();
    ASSERT_EQ(SetScreenMode(512, 384, 16), 0);
    EXPECT_EQ(Console().rfind("WOpenScreen (2): 0\nWOpenScreen (1): 0\n", 0), 0u) << Console();
    HeadlessClearConsole();
    ASSERT_EQ(RestoreScreenMode(), 0);
    ASSERT_EQ(RestoreScreenMode(), 0);
    EXPECT_NE(Console().find("WRestoreScreen (2): 0\nWRestoreScreen (1): 0\n"), std::string::npos)
        << Console();
    EXPECT_FALSE(HeadlessPrimaryExists());
}

TEST_F(ScreenModeTest, UnlistedModeIsFatalWithCodeThree) {
    Open();
    EXPECT_EXIT(SetScreenMode(123, 45, 16), ::testing::ExitedWithCode(3), "");
    Warnings = -1; // the report dropped: the caller gets -1 and nothing changed
    EXPECT_EQ(SetScreenMode(123, 45, 16), -1);
    EXPECT_EQ(InForce(), (Mode{640, 480, 16}));
    EXPECT_EQ(SavedScreenModes[0]->Index, NO_SCREEN_MODE);
}

TEST_F(ScreenModeTest, RefusedModeChangeIsFatalAndReturnsItsResult) {
    Open();
    HeadlessFail(HF_SET_MODE);
    EXPECT_EXIT(SetScreenMode(800, 600, 32), ::testing::ExitedWithCode(3), "");
    Warnings = -1;
    EXPECT_EQ(SetScreenMode(800, 600, 32), -1);
    EXPECT_EQ(InForce(), (Mode{640, 480, 16}));
    HeadlessFail(0);
}

TEST_F(ScreenModeTest, CloseReleasesTheSavedModeRecords) {
    Open();
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    ErrorLogOn();
    CloseSystem();
    EXPECT_EQ(ReadFile("error.log").find("Memory left unfreed"), std::string::npos);
    for (SavedScreenMode *saved : SavedScreenModes) EXPECT_EQ(saved, nullptr);
}

} // namespace
