// The 3D devices offered at open and the choice among them, and what a 3D
// window takes from the chosen one: its flags, Z buffer and texture format.
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/host/gl_device.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

// Offers made-up 3D devices to the engine and checks which one it takes and what a window then
// gets from it. Hardware and Software build the offers from the GL device's own record, so a test
// changes just the field it is about. Open installs the list and an optional config.dat before
// OpenSystem, because the choice is made there; OpenWindow then turns the chosen device's caps
// into window flags, masks and console lines, which the tests read back. Loops over cases close
// the system at the end of a round so that the next can open it with other devices.
HeadlessDevice Hardware(const char *name) {
    HeadlessDevice d{GLDeviceRecord(), {}};
    strcpy(d.device.Name, name);
    return d;
}

// A device is software when Hardware is 0 and its description sits in the software slot. The
// description has to be copied there before the hardware one is emptied, or both would end up
// blank.
HeadlessDevice Software(const char *name) {
    HeadlessDevice d{GLDeviceRecord(), {}};
    strcpy(d.device.Name, name);
    d.device.Hardware = 0;
    d.software = d.device.Desc;
    d.device.Desc = Device3DDesc{};
    return d;
}

class DeviceChoiceTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    }
    void TearDown() override {
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }
    // The console is cleared after the system is open, so Printed sees what the window open writes
    // and not the start-up text. An empty config writes no file and leaves one from an earlier
    // round in place. A failed ASSERT leaves this helper but not the test that called it.
    void Open(const std::vector<HeadlessDevice> &devices, const std::string &config = "") {
        HeadlessSetDevices(devices);
        if (!config.empty()) WriteFile("config.dat", config);
        ASSERT_EQ(OpenSystem(0x18), 0);
        HeadlessClearConsole();
    }
    static bool Printed(const std::string &text) {
        return HeadlessConsoleText().find(text) != std::string::npos;
    }
};

TEST_F(DeviceChoiceTest, TheLastHardwareDeviceIsChosen) {
    // The software device sits between the two others to show that it is noted apart, in
    // Soft3DDevice, and does not keep the later hardware device from replacing the first.
    Open({Hardware("first"), Software("soft"), Hardware("second")});
    EXPECT_EQ(Num3DDevices, 3u);
    EXPECT_EQ(Chosen3DDevice, 2);
    EXPECT_EQ(Soft3DDevice, 1);
    EXPECT_TRUE(SystemFlags & SF_HW3D_DEVICE);
    ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
    EXPECT_TRUE(Printed("HW : 2  SW : 1   0\n")) << HeadlessConsoleText();
    EXPECT_TRUE(WindowHasDevice(Windows[0]));
}

// Past sixteen, devices are ignored; the table's last keeps its place.
TEST_F(DeviceChoiceTest, SixteenDevicesAreKept) {
    std::vector<HeadlessDevice> list;
    // Named d0 to d16, so the name in the last slot tells which one was dropped: d15 there means
    // that d16 was ignored and did not overwrite it.
    for (int i = 0; i < 17; ++i) list.push_back(Hardware(("d" + std::to_string(i)).c_str()));
    Open(list);
    EXPECT_EQ(Num3DDevices, 16u);
    EXPECT_EQ(Chosen3DDevice, 15);
    EXPECT_STREQ(Devices3D[15].Name, "d15");
}

// No device, or the engine's rasteriser asked for: surfaces only, drawn by
// the engine; no hardware flag.
TEST_F(DeviceChoiceTest, WithoutADeviceTheEngineDraws) {
    struct Case {
        std::vector<HeadlessDevice> devices;
        u32 openFlags;
    };
    // Three ways to the same result: nothing offered, a software device alone, and a hardware
    // device set aside by the open flag.
    const Case cases[] = {{{}, 0}, {{Software("soft")}, 0}, {{Hardware("hw")}, OS_SOFTWARE_3D}};
    for (const Case &c : cases) {
        HeadlessSetDevices(c.devices);
        ASSERT_EQ(OpenSystem(0x18 | c.openFlags), 0);
        HeadlessClearConsole();
        // The flag follows the device offered, not who draws: in the third case it is expected
        // together with SF_SOFTWARE_3D. The empty list is tested first, so devices[0] is not read
        // when there is none.
        EXPECT_EQ((SystemFlags & SF_HW3D_DEVICE) != 0, !c.devices.empty() && c.devices[0].device.Hardware);
        ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
        EXPECT_TRUE(Printed("Soft rendering...\n"));
        EXPECT_TRUE(SystemFlags & SF_SOFTWARE_3D);
        EXPECT_FALSE(WindowHasDevice(Windows[0]));
        EXPECT_FALSE(Windows[0]->Flags & WF_ZBUFFER);
        CloseSystem();
    }
}

TEST_F(DeviceChoiceTest, WindowFlagsFollowTheCaps) {
    struct Case {
        u32 memory, raster;
        u16 flags;
        bool agp;
    };
    // The first two rows differ in one cap: system memory alone gives no AGP textures, it takes
    // the non-local cap as well. The last row shows that raster caps add up, two of them giving
    // two flags.
    const Case cases[] = {
        {DEV_TEXTURE_SYSTEM_MEMORY | DEV_TEXTURE_NONLOCAL_MEMORY, 0, WF_AGP_TEXTURES, true},
        {DEV_TEXTURE_SYSTEM_MEMORY, 0, 0, false},
        {0, RASTER_SUBPIXEL, WF_SUBPIXEL, false},
        {0, RASTER_FOG_VERTEX, WF_VERTEX_FOG, false},
        {0, RASTER_DITHER, WF_DITHER, false},
        {0, RASTER_SUBPIXEL | RASTER_DITHER, WF_SUBPIXEL | WF_DITHER, false},
    };
    for (const Case &c : cases) {
        HeadlessDevice d = Hardware("hw");
        d.device.Desc.TextureMemoryCaps = c.memory;
        d.device.Desc.RasterCaps = c.raster;
        Open({d});
        ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
        // Limits the comparison to the four flags under test, as the window may carry others.
        const u16 mask = WF_AGP_TEXTURES | WF_SUBPIXEL | WF_VERTEX_FOG | WF_DITHER;
        EXPECT_EQ(Windows[0]->Flags & mask, c.flags) << c.memory << " " << c.raster;
        EXPECT_EQ(Printed("AGP\n"), c.agp);
        CloseSystem();
    }
}

// With DefaultFilters, a device that cannot blend by the inverse source
// colour draws entry 2 as entry 1 does.
TEST_F(DeviceChoiceTest, DefaultFiltersReplaceWhatTheDeviceCannotBlend) {
    struct Case {
        u32 caps;
        const char *config;
        u8 entry2;
    };
    // The config asks for 2 in all three rows. It becomes 1 in the first, where the blend cap is
    // missing and DefaultFilters is on; the last row has the same missing cap but the setting off,
    // and keeps its 2.
    const Case cases[] = {{BLEND_ONE, "DefaultFilters 1\nFilter2 2\n", 1},
                          {BLEND_ONE | BLEND_INV_SRC_COLOUR, "DefaultFilters 1\nFilter2 2\n", 2},
                          {BLEND_ONE, "DefaultFilters 0\nFilter2 2\n", 2}};
    for (const Case &c : cases) {
        HeadlessDevice d = Hardware("hw");
        d.device.Desc.DestBlendCaps = c.caps;
        Open({d}, c.config);
        ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
        EXPECT_EQ(FilterTable[2], c.entry2) << c.caps << c.config;
        CloseSystem();
    }
}

// The modes the device renders at are marked; the hardware flag follows the
// choice.
TEST_F(DeviceChoiceTest, AcceleratedModesAreThoseOfTheDevicesDepths) {
    Open({Hardware("hw")});
    ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
    u32 marked = 0;
    for (u32 i = 0; i < ScreenModeCount(); ++i) {
        const ScreenMode &m = ScreenModes[i];
        // Both sides are made bool before they are compared, so a mode of another depth that is
        // marked fails just as a 16-bit or 32-bit one that is not.
        EXPECT_EQ((m.Flags & SMF_ACCELERATED) != 0, m.Bits == 16 || m.Bits == 32) << m.Bits;
        marked += (m.Flags & SMF_ACCELERATED) ? 1 : 0;
    }
    // Without this an empty mode list, or one with no 16-bit or 32-bit mode, would pass the loop
    // unnoticed.
    EXPECT_GT(marked, 0u);
}

// A single Z depth gives a Z buffer: window flag 8, and viewport flag 0x800
// through its port; a set of depths gives none.
TEST_F(DeviceChoiceTest, TheZBufferNeedsOneDepth) {
    struct Case {
        u32 depths;
        bool z;
    };
    // The config asks for a Z buffer in all four cases, so the depths alone decide: one bit set
    // gives it, two bits or none give the console line instead.
    for (const Case c : {Case{DEPTH_24, true}, Case{DEPTH_16, true}, Case{DEPTH_16 | DEPTH_24, false},
                         Case{0, false}}) {
        HeadlessDevice d = Hardware("hw");
        d.device.Desc.ZDepths = c.depths;
        Open({d}, "ZBuffer 1\n");
        ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, ""), 0);
        ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
        EXPECT_EQ((Windows[0]->Flags & WF_ZBUFFER) != 0, c.z) << c.depths;
        EXPECT_EQ(Printed("Z buffer not supported..\n"), !c.z) << c.depths;
        const u16 v = OpenViewPort(0, 0, 0, 0, 0, 64, 48, 64, 48, 64, 1, 100000, 0, 0, 100, 0, 0,
                                   0, 0, 0);
        ASSERT_NE(v, NO_HANDLE);
        EXPECT_EQ((ViewPortPointer(v)->Flags & VPF_ZBUFFER) != 0, c.z);
        // Closed in the reverse order of opening, the layer before the system, so that the next
        // round can open both again.
        Close3d(0);
        CloseSystem();
    }
}

TEST_F(DeviceChoiceTest, TheTextureFormat) {
    struct Case {
        const char *config;
        std::vector<HostTextureFormat> formats;
        const char *printed;
        u32 red, alpha;
    };
    // In the second row the 4-4-4-4 format wins over the 32-bit one, which does not have the 16
    // bits in use when the config names none. In the third the config asks for 32 bits with red in
    // the low byte; the device's format is taken all the same and its red mask, 0xFF0000, replaces
    // the configured 0xFF.
    const Case cases[] = {
        {"", {{16, 0, 0x7C00, 0x3E0, 0x1F, 0x8000}, {16, 0, 0xF800, 0x7E0, 0x1F, 0}},
         "Using Texture Format : f800, 7e0, 1f (0)\n", 0xF800, 0},
        {"", {{16, 0, 0xF00, 0xF0, 0xF, 0xF000}, {32, 0, 0xFF0000, 0xFF00, 0xFF, 0}},
         "Using Texture Format : f00, f0, f (f000)\n", 0xF00, 0xF000},
        {"ColBits 32\nColRMask 0xFF\nColGMask 0xFF00\nColBMask 0xFF0000\n",
         {{16, 0, 0xF800, 0x7E0, 0x1F, 0}, {32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         "Using Texture Format : ff0000, ff00, ff (ff000000)\n", 0xFF0000, 0xFF000000},
    };
    for (const Case &c : cases) {
        HeadlessDevice d = Hardware("hw");
        // The count is replaced along with the entries, so formats of the GL record beyond it play
        // no part.
        d.device.Desc.FormatCount = (u32)c.formats.size();
        for (size_t i = 0; i < c.formats.size(); ++i) d.device.Desc.Formats[i] = c.formats[i];
        Open({d}, c.config);
        ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
        EXPECT_TRUE(Printed(c.printed)) << HeadlessConsoleText();
        // Opening the window stores the chosen format in these globals.
        EXPECT_EQ(ColRMask, c.red);
        EXPECT_EQ(ColAMask, c.alpha);
        EXPECT_TRUE(Printed("Doesn't support 8 bit...\n"));
        // None of the cases lists a palettised format, so the flag must stay clear.
        EXPECT_FALSE(Windows[0]->Flags & WF_PALETTED_TEXTURES);
        EXPECT_TRUE(Printed("Bpl of window : "));
        CloseSystem();
    }
}

TEST_F(DeviceChoiceTest, APalettisedFormatIsNoted) {
    HeadlessDevice d = Hardware("hw");
    // Appended behind the record's own formats and not put in place of one, because the window
    // still needs a format of the configured bit count to open.
    d.device.Desc.Formats[d.device.Desc.FormatCount++] = HostTextureFormat{8, 1, 0, 0, 0, 0};
    Open({d});
    ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
    EXPECT_TRUE(Printed("Supports 8 bit...\n"));
    EXPECT_TRUE(Windows[0]->Flags & WF_PALETTED_TEXTURES);
}

using DeviceChoiceDeathTest = DeviceChoiceTest;

// No format of the configured bit count: the window cannot be made, which is
// fatal.
TEST_F(DeviceChoiceDeathTest, NoFormatOfTheBitCountEndsTheProgram) {
    // The sole format left has 32 bits while the config is silent and 16 are wanted, so the search
    // finds nothing.
    HeadlessDevice d = Hardware("hw");
    d.device.Desc.FormatCount = 1;
    d.device.Desc.Formats[0] = HostTextureFormat{32, 0, 0xFF0000, 0xFF00, 0xFF, 0};
    Open({d});
    ::Console = 0;
    // The statement runs in a child process. A death test matches its pattern against standard
    // error, so the echoed console, which goes to standard output, is sent there by dup2 first.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            OpenWindow(64, 48, 16, 0, 0);
        },
        ::testing::ExitedWithCode(7), "Malloc for window memory failed.");
    // The open itself gives its surfaces back.
    Window w{};
    // Filled in by hand because WOpen3DDevice is called directly here: through OpenWindow the same
    // failure would end the program before the surfaces could be counted. PixelBytes has to agree
    // with Bits, 16 bits being 2 bytes.
    w.Width = w.MaxWidth = 64, w.Height = w.MaxHeight = 48, w.Bits = 16, w.PixelBytes = 2;
    u32 pitch = 0;
    EXPECT_EQ(WOpen3DDevice(64, 48, 16, &w, 1, &pitch, 0), nullptr);
    EXPECT_EQ(w.Platform.Surface, nullptr);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
}

// QEN_DEVICE=none lists no device: the host's GL device is not offered.
TEST_F(DeviceChoiceTest, NoDeviceWhenTheEnvironmentSaysNone) {
    // Set before OpenSystem, where the devices are listed, and removed right after it, since the
    // environment belongs to the whole process and would reach the tests that follow.
    setenv("QEN_DEVICE", "none", 1);
    ASSERT_EQ(OpenSystem(0x18), 0);
    unsetenv("QEN_DEVICE");
    EXPECT_EQ(Num3DDevices, 0u);
    EXPECT_EQ(Chosen3DDevice, -1);
    EXPECT_FALSE(SystemFlags & SF_HW3D_DEVICE);
}

// Textures go to the device while a device window is open, and the caps are
// listed under their headers.
TEST_F(DeviceChoiceTest, TexturesOnTheDeviceWhileADeviceWindowIsOpen) {
    Open({Hardware("hw")});
    EXPECT_FALSE(SystemFlags & SF_TEXTURES_ON_DEVICE);
    ASSERT_EQ(OpenWindow(64, 48, 16, 0, 0), 0);
    EXPECT_TRUE(SystemFlags & SF_TEXTURES_ON_DEVICE);
    HeadlessClearConsole();
    WDump3DCaps(Windows[0], 1);
    const std::string caps = HeadlessConsoleText();
    // rfind with position 0 tries the start of the text alone, so this checks that the dump begins
    // with these headers, not merely that it has them somewhere.
    EXPECT_EQ(caps.rfind("\ndwMiscCaps :\n\ndwRasterCaps :\nRASTER_SUBPIXEL\n", 0), 0u) << caps;
    EXPECT_NE(caps.find("\ndwTextureAddressCaps :\n"), std::string::npos);
    ASSERT_EQ(CloseWindow(0), 0);
    EXPECT_FALSE(SystemFlags & SF_TEXTURES_ON_DEVICE);
}

} // namespace
