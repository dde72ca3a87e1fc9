// The front end's fonts, wallpapers and the drawing of a menu item's screen.
#include "game/shell/d_menu/menu_screen.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_rules.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"
#include "platform/display.h"

// Draws the current menu item's screen into the front-end window and keeps the fonts, the
// background bitmap and the sprite port this needs. DShowInfoMenu builds a frame from back to
// front: wallpaper, tabs, the item's children, extra panels, pointer. Item texts come from their
// handlers through ShownText and go on to DEditText, while DrawTabs records the boxes that the
// input step later tests against the mouse. Fonts and screen are opened before the first frame;
// 0xFFFF stands for no handle throughout. DConfirmShowing is raised by DConfirm while its question
// is up and keeps the INFOMENU panel away.
bool DConfirmShowing;

namespace {

struct FontSlot {
    const char *file;
    u16 slot;
};
// Opened in this order; font1.fff fills two slots.
const FontSlot FONT_SLOTS[] = {
    {"font1.fff", 4},   {"banner.fff", 1},   {"back.fff", 2},     {"mouse.fff", 3},
    {"font1f.fff", 6},  {"tabs.fff", 8},     {"dfont5.fff", 9},   {"resb.fff", 10},
    {"pfont.fff", 11},  {"font2.fff", 12},   {"pfont.fff", 14},   {"sfont.fff", 15},
    {"races.fff", 16},  {"smlfont.fff", 18}, {"10x12.fff", 7},    {"buttons.fff", 19},
    {"GsPics.fff", 20}, {"smlfontf.fff", 21}, {"posfont.fff", 22}, {"FONT3.fff", 23},
    {"FONT4.fff", 24},  {"raceb.fff", 17},   {"font1.fff", 0},
};

// The order is the numbering: an item's wallpaper value indexes this list, and DShowInfoMenu
// relies on 6 being "workshop" during a race.
const char *const WALLPAPER_NAMES[DWALLPAPERS] = {
    "plain",    "title0",  "title1",  "league8", "league4",  "results",  "workshop", "gameset",
    "realism",  "bikeset", "control", "display", "racemenu", "network",  "credits",  "loading",
    "champwon", "champlos", "qualify", "champbrz", "champsil", "champgld", "message", "title2"};

// Where the seven tabs are drawn.
const i16 TAB_POINTS[DMENU_TABS][2] = {{215, 65}, {359, 66}, {502, 66}, {218, 98},
                                        {360, 98}, {502, 98}, {97, 397}};

struct ScreenState {
    // Two slots may hold the same handle, which matters when closing.
    u16 fonts[DFONT_SLOTS];
    bool fontsOpen;
    u16 background;  // 640 x 480 x 16 bitmap, NO_HANDLE while closed
    u16 port;
    i32 wallpaper;   // loaded index, -1 none
};
ScreenState S = {{}, false, 0xFFFF, 0xFFFF, -1};

constexpr u32 WIDTH = 640, HEIGHT = 480;

// The tab whose branch of the tree holds the item, -1 none.
i16 TabOf(u16 item) {
    const DMenuItem &root = DMenuItems[0];
    u16 tabs = root.childCount < DMENU_TABS ? root.childCount : DMENU_TABS;
    for (u16 t = 0; t < tabs; ++t) {
        u16 first = root.children[t];
        // A branch is a run of item indexes, from the tab's own item up to the next child of the
        // root. With root children 1, 10 and 25, item 12 lies in 10..24 and gives tab 1; the last
        // child's run ends at DNumMenuItems.
        u16 end = t + 1 < root.childCount ? root.children[t + 1] : DNumMenuItems;
        if (item >= first && item < end) return (i16)t;
    }
    return -1;
}

// The fallback of 10 keeps rows apart when the font is missing or reports no height.
u16 LineHeight(u16 slot) {
    u16 f = DFont(slot);
    if (f == 0xFFFF) return 10;
    u16 h = CharCellHeight('A', f);
    return h ? h : 10;
}

// An item's text as shown: its handler's, or its own; and its value.
i16 ShownText(u16 index, char *out) {
    DMenuItem *item = &DMenuItems[index];
    // The handler's return value travels with its text to DEditText; an item without a handler
    // passes -1. The buffer must hold DMENU_OUT_BYTES.
    if (item->flags & MF_HANDLER) return DCallHandler(item, 0, DM_TEXT, out);
    snprintf(out, DMENU_OUT_BYTES, "%s", item->text);
    return -1;
}

bool MouseOver(i32 x, i32 y, i32 w, i32 h) {
    return !DMouseIdle() && DMouse.x >= x && DMouse.x < x + w && DMouse.y >= y && DMouse.y < y + h;
}

// The children of an item in a column.
void DrawChildren(u16 index, i32 defaultX, i32 defaultY) {
    const DMenuItem &menu = DMenuItems[index];
    // A negative coordinate in the menu means not set, so the caller's default applies; 0 is a
    // real position.
    i32 x0 = menu.x >= 0 ? menu.x : defaultX;
    i32 y = menu.y >= 0 ? menu.y : defaultY;
    char text[DMENU_OUT_BYTES];
    // The first item's first children are its tabs, drawn as tabs.
    u16 first = index == 0 ? (menu.childCount < DMENU_TABS ? menu.childCount : DMENU_TABS) : 0;
    for (u16 c = first; c < menu.childCount; ++c) {
        u16 child = menu.children[c];
        if (child >= DNumMenuItems) continue;
        const DMenuItem &it = DMenuItems[child];
        // The item's own font wins, then the menu's, then DF_TEXT; a number outside the slots
        // counts as not set.
        u16 slot = it.font >= 0 && it.font < DFONT_SLOTS ? (u16)it.font
                   : menu.font >= 0 && menu.font < DFONT_SLOTS ? (u16)menu.font
                                                                : (u16)DF_TEXT;
        i32 x = it.x >= 0 ? it.x : x0;
        i32 top = it.y >= 0 ? it.y : y;
        i16 value = ShownText(child, text);
        bool disabled = DItemIsDisabled(&it) != 0;
        // Measured before the slot is swapped for the disabled or highlight font, so rows keep
        // their places when the mouse passes over them.
        u16 h = LineHeight(slot);
        if (disabled)
            slot = DF_DISABLED;
        else if (!(it.flags & MF_NEVERHIGHLIGHT) && MouseOver(x, top, 300, h))
            slot = DF_HIGHLIGHT;
        DEditText(text, x, top, slot, child, value, disabled);
        // Only items without their own y advance the column: with a height of 16, a row at 140
        // puts the next at 160. An item with a fixed y leaves the running position alone.
        if (it.y < 0) y += h + 4;
    }
}

void DrawTabs(u16 current) {
    const DMenuItem &root = DMenuItems[0];
    u16 tabs = root.childCount < DMENU_TABS ? root.childCount : DMENU_TABS;
    i16 under = DMenuChildAt();
    i16 currentTab = TabOf(current);
    for (u16 t = 0; t < tabs; ++t) {
        const DMenuItem &tab = DMenuItems[root.children[t]];
        i32 x = TAB_POINTS[t][0], y = TAB_POINTS[t][1];
        u16 f = DFont(DF_TABS);
        i32 w = f == 0xFFFF ? 0 : StringWidth(tab.text, f);
        i32 h = LineHeight(DF_TABS);
        // The hit test is strict, so the margin of 2 adds one live pixel on each side: a text 40
        // wide at x 215 gives 213..257, and 214..256 count. Disabled tabs get a box too; Input
        // refuses them itself.
        DSetTabBox(t, x - 2, y - 2, x + w + 2, y + h + 2);
        u16 slot = DF_TABS;
        if (DItemIsDisabled(&tab))
            slot = DF_DISABLED_TAB;
        else if (under >= 0 ? under == (i16)t : currentTab == (i16)t)
            slot = DF_HIGHLIGHT_TAB;
        if (DFont(slot) != 0xFFFF) DrawString(tab.text, x, y, DFont(slot), 0);
    }
}

void DrawCredits() {
    i32 y = 150;
    // Texts go in pairs, the second indented and 12 lower, the pairs 32 apart. The first pair with
    // both texts empty ends the list, so a single empty text is allowed; n + 1 keeps the second
    // index within MAX_TEXT.
    for (u32 n = FT_CREDITS_FIRST; n + 1 < MAX_TEXT; n += 2) {
        const char *a = ClassText(n), *b = ClassText(n + 1);
        if (!a[0] && !b[0]) break;
        if (DFont(DF_TEXT) == 0xFFFF) break;
        DrawString(a, 200, y, DFont(DF_TEXT), 0);
        DrawString(b, 220, y + 12, DFont(DF_TEXT), 0);
        y += 32;
    }
}

// The background as it is into the window: it was made the display's own
// format once, when it was loaded.
void CopyBackground() {
    Window *w = WindowPointer(FrontEndWindow);
    u8 *target = w ? WGetDrawBuffer(w) : nullptr;
    // The bitmap holds 16-bit pixels, so a window of another pixel size gets no background.
    if (!target || S.background == 0xFFFF || w->PixelBytes != 2) return;
    const u8 *source = BitmapPixels(S.background);
    u32 width = w->Width < WIDTH ? w->Width : WIDTH, height = w->Height < HEIGHT ? w->Height : HEIGHT;
    // Copied row by row because the window's pitch need not equal the bitmap's 1280 bytes per row;
    // a smaller window gets the top left part.
    for (u32 y = 0; y < height; ++y) memcpy(target + (size_t)y * w->Pitch, source + (size_t)y * WIDTH * 2, width * 2);
}

} // namespace

// The fontsOpen test matters before the first opening, when the slots hold zeros that would pass
// for handles.
u16 DFont(u16 slot) {
    return slot < DFONT_SLOTS && S.fontsOpen ? S.fonts[slot] : 0xFFFF;
}

i16 DOpenFrontEndFonts() {
    if (S.fontsOpen) return 0;
    // Slots that no file fills, such as 5 and 13, must read as no font.
    for (u16 &f : S.fonts) f = 0xFFFF;
    for (const FontSlot &slot : FONT_SLOTS) {
        char name[2 * sizeof FrontEndHdPath];
        snprintf(name, sizeof name, "%sd\\fnt\\%s", FrontEndHdPath, slot.file);
        u16 f = FileExists(name) ? OpenFont(name, 0xFFFF, OF_LOAD_NOW) : 0xFFFF;
        if (f == 0xFFFF || !SetFont(f)) {
            Error(ERR_FATAL, EC_FILES, "Font not found %s\n", name);
            // The fatal report may return, so the fonts opened so far are closed here and a later
            // call starts afresh.
            DCloseFrontEndFonts();
            return -1;
        }
        S.fonts[slot.slot] = f;
        // Set with the first font, not after the last; from then on DFont answers for the slots
        // already filled.
        S.fontsOpen = true;
    }
    return 0;
}

void DCloseFrontEndFonts() {
    for (u16 &f : S.fonts) {
        if (f != 0xFFFF) {
            // A file opened in two slots is closed once.
            for (u16 &other : S.fonts)
                if (&other != &f && other == f) other = 0xFFFF;
            CloseFont(f);
        }
        f = 0xFFFF;
    }
    S.fontsOpen = false;
}

// Bitmap and port are each opened only when missing, so a repeated call adds what is lacking, such
// as the port once the window exists. A port that fails to open is not reported in the result.
i16 DOpenMenuScreen() {
    if (S.background == 0xFFFF) {
        S.background = NewBitmap(WIDTH, HEIGHT, 16, 0);
        if (S.background == 0xFFFF) return -1;
        memset(BitmapPixels(S.background), 0, WIDTH * HEIGHT * 2);
    }
    // Forgets the loaded index, so the next SetWallPaper reads its file even for the same number.
    S.wallpaper = -1;
    if (S.port == 0xFFFF && FrontEndWindow != 0xFFFF) {
        S.port = OpenSpritePort(0, 0, WIDTH, HEIGHT, FrontEndWindow);
        if (S.port != 0xFFFF) SetCurrentSpritePort(S.port);
    }
    return 0;
}

// Leaves the fonts open; they have their own closing routine.
void DCloseMenuScreen() {
    if (S.port != 0xFFFF) CloseSpritePort(S.port);
    if (S.background != 0xFFFF) CloseBitmap(S.background);
    S.port = S.background = 0xFFFF;
    S.wallpaper = -1;
}

i32 DWallPaperIndex() {
    return S.wallpaper;
}

i16 SetWallPaper(i32 index) {
    if (index < 0 || index >= DWALLPAPERS) {
        Printf("SetWallPaper illegal index = %d\n", index);
        index = 0;
    }
    if (index == S.wallpaper) return 0;
    // Must come before the index is stored, since DOpenMenuScreen resets it to -1.
    if (S.background == 0xFFFF && DOpenMenuScreen() != 0) return -1;
    // Stored before loading, so a file that fails is tried once: later frames with the same index
    // return 0 at once and show black instead of reading the disk each time.
    S.wallpaper = index;
    u8 *pixels = BitmapPixels(S.background);
    char name[2 * sizeof FrontEndHdPath];
    snprintf(name, sizeof name, "%sd\\bfs\\%s.bif", FrontEndHdPath, WALLPAPER_NAMES[index]);
    u16 w = 0, h = 0, bits = 0;
    if (!LoadBif(name, pixels, WIDTH * HEIGHT * 2, &w, &h, &bits) || w != WIDTH || h != HEIGHT ||
        bits != 16) {
        // A failed or wrongly sized load may have written part of the pixels.
        memset(pixels, 0, WIDTH * HEIGHT * 2);
        return -1;
    }
    // Converts the bitmap in place, once per load, so the copy of each frame needs no conversion.
    if ((SystemFlags & SF_SHOW_555) && ConvertBitmapTo555(S.background) != 0)
        Printf("BitmapTo555 returned error\n");
    return 0;
}

void DShowInfoMenu(u16 index) {
    if (!DMenuItems || index >= DNumMenuItems || FrontEndWindow == 0xFFFF) return;
    const DMenuItem &item = DMenuItems[index];
    // Each frame registers its controls anew; without this they would pile up to
    // DMAX_ACTIVE_CONTROLS and old rectangles would still answer the mouse.
    DClearActiveControls();
    DClearTabBoxes();
    SetWallPaper(FrontEnd.inRace ? 6 : item.wallpaper);
    CopyBackground();
    if (!FrontEnd.inRace) DrawTabs(index);
    DrawChildren(index, 200, 140);
    i16 info = DFindMenuLabel("INFOMENU");
    // The panel shows only while a live mouse is in the top left corner, x below 186 and y below
    // 231.
    if (info >= 0 && !DConfirmShowing && !DMouseIdle() && DMouse.x < 186 && DMouse.y < 231)
        DrawChildren((u16)info, 20, 240);
    if (!FrontEnd.inRace) {
        i16 status = DFindMenuLabel("STATUSMENU");
        if (status >= 0) DrawChildren((u16)status, 20, 440);
    }
    if (item.flags & MF_LOBBYMENU) DrawLobbyStatus(item.x >= 0 ? item.x : 200, 300);
    if (item.flags & MF_CREDITS) DrawCredits();
    // Drawn last so that the pointer lies over everything else.
    if (DMouse.active && DFont(DF_POINTER) != 0xFFFF)
        DrawChar('A', DMouse.x, DMouse.y, DFont(DF_POINTER), 0);
}
