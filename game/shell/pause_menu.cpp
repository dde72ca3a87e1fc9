// The pause menu: the race screen kept in a temporary file and redrawn under a
// column of items that Up, Down and Enter choose from.
#include "game/shell/pause_menu.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "game/presentation/hud_fonts.h"
#include "game/race/race_loop.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/screen_modes.h"
#include "game/shell/structure_file.h"
#include "platform/platform.h"

namespace {

constexpr u32 SPREAD_CENTRE = PMF_CENTRE | PMF_SPREAD;
constexpr u8 SC_UP = 72, SC_DOWN = 80;
constexpr u16 MENU_FONT = 0xFFFF;

// The rest of the item starts as zeros, so the copied text ends in a null as long as it is shorter
// than the 256-byte field. All three fonts are set to the value that DrawItems replaces with the
// menu font.
constexpr PauseMenuItem Item(const char *text, u32 flags, u16 result) {
    PauseMenuItem item{};
    for (u32 k = 0; text[k]; ++k) item.text[k] = text[k];
    item.flags = flags;
    item.fonts[0] = item.fonts[1] = item.fonts[2] = MENU_FONT;
    item.result = result;
    return item;
}

bool Selectable(const PauseMenuItem &item) { return !(item.flags & (PMF_NOT_SELECTABLE | PMF_SPACER)); }

// The count includes the item that carries PMF_LAST. A list needs that flag on its final item, or
// the loop reads past the end.
u16 ItemCount(const PauseMenuItem *items) {
    u16 count = 0;
    while (!(items[count++].flags & PMF_LAST)) {
    }
    return count;
}

bool TempName(char *name) { return MakeShellFileName(name, "%stemp%d.tmp", BasePath, 0) == 0; }

// Where the window's drawing goes, row after row Pitch bytes apart.
u8 *DrawnPixels(Window *w) { return w->Platform.DrawAddress ? w->Platform.DrawAddress : w->Pixels; }

// Later flag tests override earlier ones, so PMF_RIGHT beats PMF_LEFT and PMF_BOTTOM beats
// PMF_SPREAD. Without any position flag, an item starts an eighth of the way in and rows follow at
// the line height plus 4.
void DrawItems(const PauseMenuItem *items, u16 count, u16 selected, u16 font) {
    Window *w = WindowPointer(CurrentWindowNumber);
    if (!w || font == 0xFFFF) return;
    const i32 width = w->Width, height = w->Height;
    const i32 line = StringHeight("A", font);
    for (u16 k = 0; k < count; ++k) {
        const PauseMenuItem &item = items[k];
        const u16 chosen = item.fonts[k == selected ? 1 : 0];
        const u16 itemFont = chosen == MENU_FONT ? font : chosen;
        const i32 textWidth = StringWidth(item.text, itemFont);
        i32 x = width / 8, y = height / 8 + k * (line + 4);
        if (item.flags & PMF_CENTRE) x = (width - textWidth) / 2;
        if (item.flags & PMF_LEFT) x = 0;
        if (item.flags & PMF_RIGHT) x = width - textWidth;
        // The items divide the height into count + 1 equal gaps: with height 480 and 7 items, item
        // 0 is centred on 60, item 2 on 180 and item 6 on 420.
        if (item.flags & PMF_SPREAD) y = (k + 1) * height / (count + 1) - line / 2;
        if (item.flags & PMF_TOP) y = 0;
        if (item.flags & PMF_BOTTOM) y = height - line;
        // The box leaves a margin of 4 pixels at each side of the text and 2 above and below.
        if (k == selected) DrawBox(x - 4, y - 2, textWidth + 8, line + 4, 0xFFFF);
        DrawString(item.text, x, y, itemFont, 0);
    }
}

} // namespace

const PauseMenuItem PauseMenuItems[PAUSE_MENU_ITEMS] = {
    Item("  PAUSED", SPREAD_CENTRE | PMF_NOT_SELECTABLE, 0),
    Item("", SPREAD_CENTRE | PMF_SPACER, 0),
    Item("  CONTINUE", SPREAD_CENTRE | PMF_DEFAULT, 0),
    Item("  REPLAY", SPREAD_CENTRE, 1),
    Item("  WORKSHOP", SPREAD_CENTRE, 2),
    Item("", SPREAD_CENTRE | PMF_SPACER, 0),
    Item("  QUIT  ", SPREAD_CENTRE | PMF_LAST, 4),
};

// In the pause menu's own list, Down from 4 passes the spacer at 5 and lands on 6, while Up from 2
// finds only a spacer and the title, so it stays at 2. Other keys leave the selection alone.
u16 PauseMenuStep(const PauseMenuItem *items, u16 selected, u8 scan) {
    const u16 count = ItemCount(items);
    if (scan == SC_DOWN) {
        for (u16 k = (u16)(selected + 1); k < count; ++k)
            if (Selectable(items[k])) return k;
    } else if (scan == SC_UP) {
        // The index is signed so that it can reach -1 and end the loop; an unsigned one would wrap
        // round.
        for (i32 k = selected - 1; k >= 0; --k)
            if (Selectable(items[k])) return (u16)k;
    }
    return selected;
}

// Rows are written without the padding that Pitch may add, so the file holds exactly Width *
// PixelBytes * Height bytes, the size RestoreScreenFromTemp insists on.
i16 SaveScreenToTemp(u16 window) {
    Window *w = WindowPointer(window);
    char name[SHELL_NAME_BYTES];
    if (!w || !TempName(name)) return -1;
    const u32 rowBytes = (u32)w->Width * w->PixelBytes;
    u16 handle = FileOpen(name, "wb");
    if (handle == NO_HANDLE) return -1;
    const u8 *pixels = DrawnPixels(w);
    i16 result = 0;
    for (u32 y = 0; y < w->Height && result == 0; ++y)
        if (FileWrite(handle, pixels + (size_t)y * w->Pitch, rowBytes) != rowBytes) result = -1;
    FileClose(handle);
    return result;
}

// The size is checked before any pixel changes, so a file cut short by a failed save is refused. A
// read that fails later leaves the rows already read in the window.
i16 RestoreScreenFromTemp(u16 window) {
    Window *w = WindowPointer(window);
    char name[SHELL_NAME_BYTES];
    if (!w || !TempName(name)) return -1;
    const u32 rowBytes = (u32)w->Width * w->PixelBytes;
    // A file of any other size is not this window's picture.
    if (!FileExists(name) || FileSize(name) != rowBytes * w->Height) return -1;
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return -1;
    u8 *pixels = DrawnPixels(w);
    i16 result = 0;
    for (u32 y = 0; y < w->Height && result == 0; ++y)
        if (FileRead(handle, pixels + (size_t)y * w->Pitch, rowBytes) != rowBytes) result = -1;
    FileClose(handle);
    return result;
}

void CopyCalibration(const JoystickCalibrationRecord *from, JoystickCalibrationRecord *to) {
    memcpy(to, from, sizeof *to);
}

// Runs its own loop until Enter is pressed and only returns the chosen result; acting on it is
// left to the caller.
u16 PauseMenu() {
    const u16 oldWidth = ScreenWidth, oldHeight = ScreenHeight, bits = ScreenBits;
    bool switched = false;
    if (oldWidth != 640 || oldHeight != 480) {
        switched = ScreenResolution(640, 480, bits);
        // The race is drawn again after the mode change so that the picture saved below is one of
        // the current mode.
        DrawRaceFrame();
    }
    const u16 window = RaceWindow != NO_HANDLE ? RaceWindow : CurrentWindowNumber;
    // The picture has to be saved before the first DrawItems, or the menu itself would become part
    // of the background.
    SaveScreenToTemp(window);
    CloseHudFonts();
    Window *w = WindowPointer(window);
    const u16 font = LoadFont(w && w->Height > 240 ? "igm1t.fff" : "igm1l.fff", 0);
    LoadHudFonts();

    const PauseMenuItem *items = PauseMenuItems;
    const u16 count = ItemCount(items);
    u16 selected = 0;
    for (u16 k = 0; k < count; ++k)
        if (items[k].flags & PMF_DEFAULT) {
            selected = k;
            break;
        }
    // Keys pressed before the menu opened must not move the selection or choose an item.
    DiscardKeys();
    u8 held = 0;  // the key last taken while it stays down: its repeats do nothing
    for (;;) {
        // Putting the picture back on each pass wipes the previous box and text before the items
        // are drawn at their new state.
        RestoreScreenFromTemp(window);
        DrawItems(items, count, selected, font);
        DumpWindow(window);
        WWaitVerticalBlank();
        // Once the key is up, pressing it again counts as a new press.
        if (held && !KeyDown(held)) held = 0;
        bool chosen = false;
        // Reading stops at Enter, so a key queued after it cannot change the selection.
        while (!chosen && KeyHit()) {
            const u8 scan = (u8)GetKey();
            if (scan == held) continue;
            held = scan;
            if (scan == SC_ENTER)
                chosen = true;
            else
                selected = PauseMenuStep(items, selected, scan);
        }
        if (chosen) break;
    }
    if (font != 0xFFFF) CloseFont(font);
    // The old mode returns only if the switch to 640 by 480 succeeded.
    if (switched) ScreenResolution(oldWidth, oldHeight, bits);
    return items[selected].result;
}
