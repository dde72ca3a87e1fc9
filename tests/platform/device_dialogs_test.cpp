// The display-device choice at system open and the choice dialogs: OK with or
// without a selected line, Cancel, and the lists they show.
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "platform/dialogs.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "tests/support/fixture.h"

namespace {

using Strings = std::vector<std::string>;
using DeviceDialogTest = QenTest;

// Each row sets the device count and both settings, scripts one answer, opens the system and
// checks the result, the device and the dialogs shown. With one device both settings are ignored:
// ChooseDevice 1 and DefaultDisplayDevice 2 still give -1. With three devices and no dialog, a
// default of -1 gives device 1, 2 gives device 2, and 7 is out of range and gives -1.
TEST_F(DeviceDialogTest, TheDisplayDeviceIsChosenOnlyWhenThereIsAChoice) {
    struct Case {
        const char *what;
        u32 devices;
        i32 chooseDevice, defaultDevice, answer;
        i32 opens, device;
        bool asked;
    } cases[] = {
        {"one device: the default driver, nothing asked", 1, 1, 2, 1, 1, -1, false},
        {"no choice: the second listed", 3, 0, -1, 0, 1, 1, false},
        {"no choice: the configured one", 3, 0, 2, 0, 1, 2, false},
        {"no choice: a device not listed", 3, 0, 7, 0, 1, -1, false},
        {"the user's line", 3, 1, -1, 2, 1, 2, true},
        {"OK with no line chosen: device 0", 3, 1, -1, -1, 1, 0, true},
        {"cancelled: the system does not open", 3, 1, -1, HEADLESS_CANCEL, 0, -1, true},
    };
    for (const Case &c : cases) {
        HeadlessReset();
        PlatformResetState();
        HeadlessSetDisplayDevices(c.devices);
        ChooseDevice = c.chooseDevice;
        DefaultDisplayDevice = c.defaultDevice;
        // Scripted even for rows that expect no dialog, so one shown by mistake still gets the
        // row's answer and is caught by the count below.
        HeadlessAnswerDialogs({c.answer});
        EXPECT_EQ(WOpenSystem(), c.opens) << c.what;
        EXPECT_EQ(OpenedDisplayDevice(), c.device) << c.what;
        // The display is opened on the device chosen, after the choice.
        if (c.opens) {
            EXPECT_EQ(HeadlessDisplayDevice(), c.device) << c.what;
        }
        // Has to stop the test on failure, as the lines below read element 0.
        ASSERT_EQ(HeadlessDialogsShown().size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(HeadlessDialogsShown()[0].caption, "Choose Display Device");
            EXPECT_EQ(HeadlessDialogsShown()[0].lines,
                      (Strings{"Headless display 0", "Headless display 1", "Headless display 2"}));
        }
        WCloseSystem();
    }
    // Both settings are globals that outlive the test, and the last row leaves ChooseDevice at 1.
    ChooseDevice = 0;
    DefaultDisplayDevice = -1;
}

TEST_F(DeviceDialogTest, TheOtherDialogsShowTheirListsAndAnswerOkOrCancel) {
    const char *devices[] = {"Ramp", "Hardware", "Mono"};
    // Answers are taken in call order, one per dialog: HEADLESS_CANCEL makes the second call
    // return 0, while -1 is OK without a line, which the parameters dialog still reports as 1.
    HeadlessAnswerDialogs({1, HEADLESS_CANCEL, -1});
    EXPECT_EQ(WChoose3DDevice(devices, 3), 1);
    EXPECT_EQ(WDeviceListDialog("-race 3"), 0);
    EXPECT_EQ(WParametersDialog(), 1);
    EXPECT_EQ(WParametersDialog(), 0); // nothing scripted: closed from its title bar
    const std::vector<HeadlessChoiceShown> &shown = HeadlessDialogsShown();
    ASSERT_EQ(shown.size(), 4u);
    // The 3D-device dialog's list is sorted.
    EXPECT_EQ(shown[0].caption, "Choose Direct 3D Device");
    EXPECT_EQ(shown[0].prompt, "Choose a 3D Device");
    EXPECT_EQ(shown[0].lines, (Strings{"Hardware", "Mono", "Ramp"}));
    // The argument is listed together with the veskarn entries in character order: '-' comes
    // before 'v', and "veskarn 10" falls between 1 and 2.
    EXPECT_EQ(shown[1].lines,
              (Strings{"-race 3", "veskarn 1", "veskarn 10", "veskarn 2", "veskarn 3", "veskarn 4",
                       "veskarn 5", "veskarn 6", "veskarn 7", "veskarn 8", "veskarn 9"}));
    EXPECT_EQ(shown[2].caption, "Dialog");
    EXPECT_EQ(shown[2].prompt, "Enter parameters");
    EXPECT_TRUE(shown[2].lines.empty());
}

} // namespace
