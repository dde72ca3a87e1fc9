// Fixture of the menu loop's tests: the game opened on the generated data set
// with its 640 x 480 x 16 front-end window, the key names and the menus open,
// input scripted with the headless timed input script.
#pragma once
#include <string>
#include <vector>
#include "game/shell/d_menu/menu_items.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

class FrontEndTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string Shown();
    // The item with the label; fails the test when none.
    u16 Labelled(const char *label);
    // The first item naming the handler slot.
    u16 WithSlot(i16 slot);

    // Script helpers: events at the virtual clock's ms + offset.
    u32 Now() const;
    void Key(u32 atMs, u8 scan);       // down then up 50 ms later
    void Click(u32 atMs, i32 x, i32 y); // moves from where the mouse is to (x, y), presses, releases
    void Move(u32 atMs, i32 x, i32 y);
    void Hold(u32 atMs, i32 x, i32 y);  // moves and presses
    void Release(u32 atMs);
    // The mouse position the script has reached.
    i32 scriptX = 320, scriptY = 240;
    // Where a control of the item was last registered, centre.
    bool ControlCentre(u16 item, i16 param, i32 *x, i32 *y);
};
