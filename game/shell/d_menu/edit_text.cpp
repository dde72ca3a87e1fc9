// Item texts with their active parts ('$' choice buttons, '&' clickable text,
// '\B' buttons and sliders, '^' the second column), text entry into names, and
// the window upkeep of each pass.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/game_main.h"
#include "platform/display.h"
#include "platform/platform.h"

namespace {

// columnX keeps the left edge of the item while x moves on with each piece drawn, so the second
// column can be measured from a fixed place.
struct Pen {
    i32 columnX, x, y;
    u16 font;
};

// The run is not zero-terminated, so it is copied first. Beyond 255 characters the tail is
// dropped, and the pen moves only by the width of what was drawn.
i32 Draw(Pen &pen, const char *text, u32 length) {
    if (!length || pen.font == 0xFFFF) return 0;
    char piece[256];
    if (length > sizeof piece - 1) length = sizeof piece - 1;
    memcpy(piece, text, length);
    piece[length] = 0;
    DrawString(piece, pen.x, pen.y, pen.font, 0);
    i32 w = StringWidth(piece, pen.font);
    pen.x += w;
    return w;
}

// Leaves the pen where it was, unlike Draw: the caller still needs the glyph's left edge for the
// click box and moves the pen itself afterwards.
i32 Glyph(Pen &pen, u8 code, u16 font) {
    if (font == 0xFFFF) return 0;
    DrawChar(code, pen.x, pen.y, font, 0);
    i32 w = CharCellWidth(code, font);
    return w;
}

// A button is clicked inside its own glyph's cell: the font's letters are
// taller than its buttons, and a box of their height reached into the row
// below, where a click on that row's button took this one.
void RegisterButton(const Pen &pen, u8 code, u16 font, i32 width, u16 item, i16 param) {
    const i32 height = font == 0xFFFF ? 0 : CharCellHeight(code, font);
    RegisterActiveControlMenu(pen.x, pen.y, pen.x + width, pen.y + height, item, param);
}

i32 HeightOf(u16 font) {
    if (font == 0xFFFF) return 10;
    i32 h = CharCellHeight('A', font);
    return h ? h : 10;
}

// Typed characters: unshifted and shifted, by scan code.
char TypedChar(u8 scan, bool shift) {
    static const char DIGITS[] = "1234567890";
    static const char SHIFTED[] = "!@#$%^&*()";
    static const char ROW1[] = "QWERTYUIOP", ROW2[] = "ASDFGHJKL", ROW3[] = "ZXCVBNM";
    // The tables follow the key order, with 0 after 9: scan 2 gives '1' or '!', scan 11 gives '0'
    // or ')'.
    if (scan >= 2 && scan <= 11) return shift ? SHIFTED[scan - 2] : DIGITS[scan - 2];
    char letter = 0;
    if (scan >= 16 && scan <= 25) letter = ROW1[scan - 16];
    if (scan >= 30 && scan <= 38) letter = ROW2[scan - 30];
    if (scan >= 44 && scan <= 50) letter = ROW3[scan - 44];
    if (letter) return shift ? letter : (char)(letter - 'A' + 'a');
    switch (scan) {
    case 12: return shift ? '_' : '-';
    case 13: return shift ? '+' : '=';
    case 51: return shift ? '<' : ',';
    case 52: return shift ? '>' : '.';
    case 53: return shift ? '?' : '/';
    case 39: return shift ? ':' : ';';
    case 40: return shift ? '"' : '\'';
    case 57: return ' ';
    default: return 0;
    }
}

struct MaintenanceState {
    bool inactive;
};
// Kept between passes, so the loss of focus is reported once and the devices are taken back once,
// on the first active pass.
MaintenanceState W;

} // namespace

// Returns the distance from x to the final pen position. A '$' registers parameters 1, 2 and so
// on, while '\B' parts count up from -10, which lets one item carry both kinds.
i32 DEditText(const char *text, i32 x, i32 y, u16 fontSlot, u16 item, i16 value, bool disabled) {
    Pen pen{x, x, y, DFont(fontSlot)};
    const u16 buttons = DFont(DF_BUTTONS);
    const i32 h = HeightOf(pen.font);
    i16 dollars = 0, buttonNumber = -10;
    const char *run = text;
    for (const char *p = text; *p; ++p) {
        char c = *p;
        if (c != '$' && c != '&' && c != '\\' && c != '^') continue;
        // The text before a mark is drawn first, in the font still in force, because the mark may
        // change the font or needs the pen at its own place.
        Draw(pen, run, (u32)(p - run));
        if (c == '$') {
            // With value 1 the second '$' gets 'D' and the others 'C'.
            const u8 box = dollars == value ? 'D' : 'C';
            i32 w = Glyph(pen, box, buttons);
            RegisterButton(pen, box, buttons, w, item, (i16)(dollars + 1));
            pen.x += w;
            ++dollars;
        } else if (c == '&') {
            // The click box covers what has been drawn from x up to this mark; the text after it
            // only changes font.
            RegisterActiveControlMenu(x, y, pen.x, y + h, item, dollars);
            pen.font = DFont(disabled ? DF_DISABLED : DF_CHOICE_ACTIVE);
        } else if (c == '^') {
            // An absolute position, not a step: the column starts 30 to the right of the item's
            // edge however long the text before it was.
            pen.x = pen.columnX + 30;
        } else if (p[1] == 'B' && p[2]) {
            u8 shown = (u8)p[2];
            i32 w = Glyph(pen, shown, buttons);
            RegisterButton(pen, shown, buttons, w, item, buttonNumber++);
            if (shown == 'R' && p[3]) {
                // A slider: the next character places the knob.
                i32 offset = (u8)p[3] - 1;
                if (offset < 0) offset = 0;
                // The knob has a pen of its own so that it lands on top of the slider's glyph. A
                // character of code 41 puts it 40 to the right of the glyph's left edge.
                Pen knob{pen.x + offset, pen.x + offset, pen.y, buttons};
                Glyph(knob, 'Q', buttons);
                // Steps over the knob character as well, or it would be drawn as text after the
                // slider.
                ++p;
            }
            pen.x += w;
            p += 2;
        } else if (p[1]) {
            // Any other escaped character is drawn as it is.
            Draw(pen, p + 1, 1);
            ++p;
        }
        // The next run begins after the whole sequence. A lone backslash at the end of the text is
        // thus dropped without being drawn.
        run = p + 1;
    }
    Draw(pen, run, (u32)strlen(run));
    return pen.x - x;
}

// Returns 1 when the entry is over, with the text emptied by Escape or kept by Enter, and 0 while
// it goes on. The buffer must hold maxChars + 1 bytes.
i16 DTextEntryKey(char *text, u8 scan, bool shift, u32 maxChars, i32 maxWidth, u16 fontSlot) {
    size_t n = strlen(text);
    if (scan == SC_ESCAPE) {
        text[0] = 0;
        return 1;
    }
    if (scan == SC_ENTER) return 1;
    if (scan == 14) {
        if (n) text[n - 1] = 0;
        return 0;
    }
    char c = TypedChar(scan, shift);
    if (!c || n >= maxChars) return 0;
    text[n] = c;
    text[n + 1] = 0;
    u16 font = DFont(fontSlot);
    // The width is that of the whole string, so the character is put in first and taken out again
    // when it does not fit. A negative maxWidth turns this test off.
    if (font != 0xFFFF && maxWidth >= 0 && StringWidth(text, font) > maxWidth) text[n] = 0;
    return 0;
}

// Returns 1 for a pass while the application is inactive and 0 otherwise, including the pass that
// restores the input devices and the window's surfaces.
i16 PlenWindowsMaintenance(i16) {
    WProcessMessages();
    bool active = WIsAppActive() != 0;
    if (!active) {
        if (!W.inactive) Printf("PlenWindowsMaintenance: Just become inactive\n");
        W.inactive = true;
        return 1;
    }
    if (W.inactive) {
        Printf("PlenWindowsMaintenance: Started to become active\n");
        WReacquireMouse();
        WReacquireKeyboard();
        if (FrontEndWindow != 0xFFFF) {
            Window *w = WindowPointer(FrontEndWindow);
            if (w) WRestoreWindowSurfaces(w);
        }
        Printf("PlenWindowsMaintenance: Finished becoming active\n");
        W.inactive = false;
    }
    return 0;
}
