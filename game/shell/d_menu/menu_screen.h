// The menu screen: the front end's 25 font slots, the wallpaper behind every
// screen, a menu item's screen with its tabs, children, info and status menus
// and the pointer, and the drawing of item texts with their active parts.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/d_menu/menu_items.h"

constexpr u16 DFONT_SLOTS = 25;
enum : u16 {
    DF_BANNER = 1, DF_POINTER = 3, DF_TEXT = 4, DF_HIGHLIGHT = 6, DF_TABS = 8,
    DF_DISABLED_TAB = 21, DF_CHOICE_ACTIVE = 18, DF_BUTTONS = 19, DF_PICTURES = 20,
    DF_DISABLED = 21, DF_HIGHLIGHT_TAB = 22,
};
// Opens the font slots once ("Font not found %s\n" is fatal); 0 / -1.
i16 DOpenFrontEndFonts();
void DCloseFrontEndFonts();
// The engine's font of a slot (0xFFFF when not open).
u16 DFont(u16 slot);

constexpr u16 DWALLPAPERS = 24;
// Loads wallpaper index (0 for one outside 0..23, reported) unless it is the one
// loaded; a missing picture clears the background. 0 / -1.
i16 SetWallPaper(i32 index);
i32 DWallPaperIndex();
// The background and the sprite port over the front-end window.
i16 DOpenMenuScreen();
void DCloseMenuScreen();

// Draws the item's screen into the front-end window (not presented).
void DShowInfoMenu(u16 item);
// True while a confirmation is shown (the info menu then stays hidden).
extern bool DConfirmShowing;

// Draws one text at (x, y) in the font, turning its control characters into
// active controls of the item; value picks the chosen '$' button. The width drawn.
i32 DEditText(const char *text, i32 x, i32 y, u16 fontSlot, u16 item, i16 value, bool disabled);

// Text entry into a name: one key of the edit; 1 when it ended (Enter or Esc),
// else 0. Esc clears the text. At most maxChars characters, and no wider than
// maxWidth pixels in the font.
i16 DTextEntryKey(char *text, u8 scan, bool shift, u32 maxChars, i32 maxWidth, u16 fontSlot);

// Window upkeep of each pass: 1 while the program is in the background.
i16 PlenWindowsMaintenance(i16 state);
