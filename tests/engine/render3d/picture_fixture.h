// The golden scenes' common ground: the generated data set, the 3D layer opened
// as the game opens it and a 160 x 120 window of the parameter's depth.
#pragma once
#include <gtest/gtest.h>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"

class GeneratedPictureTest : public QenTest, public ::testing::WithParamInterface<u16> {
  protected:
    static constexpr u16 WIDTH = 160, HEIGHT = 120;

    u16 Bits() const { return GetParam(); }
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        // Palette planes held as 5-6-5 colours, except for 32-bit frames, which
        // take 8-bit components.
        ASSERT_EQ(OpenSystem(Bits() == 32 ? 0x10 : 0x18), 0);
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"),
                  0);
        window = OpenWindow(WIDTH, HEIGHT, Bits(), 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        HeadlessClearConsole();
    }
    void TearDown() override {
        CurrentPalette = nullptr;
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    u16 window = NO_HANDLE;
};
