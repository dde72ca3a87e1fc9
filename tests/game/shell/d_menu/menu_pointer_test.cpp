// Where a click lands: the pointer is drawn with its tip on the point a click
// tests, and a click on a drawn pixel of a button takes that button, not a
// neighbour in the row above or below (the workshop's rows of arrows lie
// closer together than the buttons font's letters are tall).
#include <vector>
#include "engine/core/keys.h"
#include "engine/display2d/window.h"
#include "game/race/car_setup.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "tests/game/shell/d_menu/front_end_fixture.h"
#include "tools/smoke_scene.h"

namespace {

using MenuPointerTest = FrontEndTest;

bool SamePixel(const RgbImage &a, const RgbImage &b, i32 x, i32 y) {
    const size_t at = ((size_t)y * a.width + x) * 3;
    return a.pixels[at] == b.pixels[at] && a.pixels[at + 1] == b.pixels[at + 1] && a.pixels[at + 2] == b.pixels[at + 2];
}

// The item's screen with the mouse at (x, y), the pointer drawn or not; a
// mouse left idle highlights nothing.
RgbImage Screen(u16 item, i32 x, i32 y, bool pointer, bool idle = false) {
    DMouse.x = x;
    DMouse.y = y;
    DMouse.idleCount = idle ? DMOUSE_IDLE_PASSES : 0;
    DMouse.active = pointer;
    DShowInfoMenu(item);
    return WindowRgb(FrontEndWindow);
}

// The drawn pixels of an active part: the first run of rows of its box in
// which its columns differ from the wallpaper (a slider's bar fills its cell,
// and touches the next row's), and in the run's top and bottom rows the
// leftmost such pixel.
struct DrawnPart {
    i32 topX = -1, top = -1, bottomX = -1, bottom = -1;
};
DrawnPart Drawn(const DActiveControl &c, const RgbImage &screen, const RgbImage &wallpaper) {
    DrawnPart part;
    auto leftmost = [&](i32 y) {
        for (i32 x = c.x0; x < c.x1; ++x)
            if (!SamePixel(screen, wallpaper, x, y)) return x;
        return -1;
    };
    for (i32 y = c.y0; y < c.y1 && y < screen.height; ++y) {
        const i32 x = leftmost(y);
        if (x < 0 && part.top >= 0) break;
        if (x < 0) continue;
        if (part.top < 0) part.top = y, part.topX = x;
        part.bottom = y, part.bottomX = x;
    }
    return part;
}

TEST_F(MenuPointerTest, ThePointersTipIsDrawnOnThePointAClickTests) {
    const u16 workshop = Labelled("WORKSHOP");
    for (const auto &p : std::vector<std::pair<i32, i32>>{{320, 240}, {207, 366}, {1, 1}, {600, 440}}) {
        const RgbImage without = Screen(workshop, p.first, p.second, false);
        const RgbImage with = Screen(workshop, p.first, p.second, true);
        // The tip: the pointer's top row, its leftmost pixel.
        i32 tipX = -1, tipY = -1;
        for (i32 y = 0; y < with.height && tipY < 0; ++y)
            for (i32 x = 0; x < with.width; ++x)
                if (!SamePixel(with, without, x, y)) {
                    tipX = x, tipY = y;
                    break;
                }
        EXPECT_EQ(tipX, p.first) << p.first << "," << p.second;
        EXPECT_EQ(tipY, p.second) << p.first << "," << p.second;
    }
}

TEST_F(MenuPointerTest, TheTopAndBottomRowsOfEachDrawnPartTakeThatPart) {
    GameConfig.TyreWear = 1;
    const u16 workshop = Labelled("WORKSHOP");
    const RgbImage screen = Screen(workshop, 0, 0, false, true);
    DDrawWallPaper();
    const RgbImage wallpaper = WindowRgb(FrontEndWindow);
    Screen(workshop, 0, 0, false, true);
    u16 checked = 0;
    for (u16 i = 0; i < DActiveControlCount(); ++i) {
        const DActiveControl *c = DActiveControlAt(i);
        const DrawnPart part = Drawn(*c, screen, wallpaper);
        if (part.top < 0) continue;
        ++checked;
        for (const auto &p : std::vector<std::pair<i32, i32>>{{part.topX, part.top}, {part.bottomX, part.bottom}}) {
            DMouse.x = p.first;
            DMouse.y = p.second;
            DMouse.idleCount = 0;
            const DActiveControl *hit = DActiveControlUnderMouse();
            ASSERT_NE(hit, nullptr) << p.first << "," << p.second;
            EXPECT_EQ(hit, c) << "item " << c->item << " param " << c->param << " at " << p.first << ","
                              << p.second << " took item " << hit->item << " param " << hit->param;
        }
    }
    // The six rows of sliders, each with two arrows and a bar, and more.
    EXPECT_GE(checked, 18);
}

// With the pointer's tip on the top row of the steering lock's left arrow, a
// click steps the lock down and leaves the brakes, the row above, alone.
TEST_F(MenuPointerTest, AClickOnTheSteeringLocksArrowStepsTheLock) {
    const u16 workshop = Labelled("WORKSHOP");
    const u16 lock = WithSlot(101);
    CarSetup *s = UpdateActiveCarSetup(0, 0);
    s->StMax = 10 * 40;
    const i16 bias = s->BrkBias;
    const RgbImage screen = Screen(workshop, 0, 0, false, true);
    DDrawWallPaper();
    const RgbImage wallpaper = WindowRgb(FrontEndWindow);
    Screen(workshop, 0, 0, false, true);
    DrawnPart arrow;
    for (u16 i = 0; i < DActiveControlCount(); ++i)
        if (DActiveControlAt(i)->item == lock && DActiveControlAt(i)->param == -10)
            arrow = Drawn(*DActiveControlAt(i), screen, wallpaper);
    ASSERT_GE(arrow.top, 0);
    DResetMouse();
    const u32 t = Now();
    Click(t + 100, arrow.topX, arrow.top);
    Key(t + 600, SC_ESCAPE);
    Key(t + 900, SC_Y);
    EXPECT_EQ(DMenuLoop(workshop), 0);
    EXPECT_EQ(s->StMax, 9 * 40);
    EXPECT_EQ(s->BrkBias, bias);
}

} // namespace
