// The one-line text editor: draws the text with a cursor and reads keys until
// Enter or Escape.
#include <cstring>
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

namespace {

// The display copy holds the text, the cursor and the terminator in 256 bytes.
constexpr u16 MAX_EDIT_LENGTH = 254;
constexpr u32 EDIT_BUFFER_BYTES = 256;
constexpr u8 SCAN_BACKSPACE = 14;
constexpr char NO_KEY_LABEL = '{';

bool Accepts(char c, u16 digitsOnly) {
    return digitsOnly != 1 || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

// A text longer than maxLength is edited as its first maxLength characters;
// Escape puts back every byte that was changed.
i16 EditTextLine(char *text, u16 maxLength, i16 maxWidth, i32 x, i32 y, u16 font, u16 window,
                 u8 cursorChar, u16 digitsOnly, u16, const u8 *table, EditTextCallback callback,
                 void *callbackArg1, void *callbackArg2) {
    if (!text) return -1;
    if (maxLength > MAX_EDIT_LENGTH) maxLength = MAX_EDIT_LENGTH;
    size_t length = strlen(text);
    if (length > maxLength) length = maxLength;
    // The kept copy ends with the byte the cut replaced (the terminator when
    // nothing was cut); editing never reaches past it.
    char kept[EDIT_BUFFER_BYTES];
    size_t keptLength = length;
    memcpy(kept, text, keptLength + 1);
    text[length] = 0;

    char shown[EDIT_BUFFER_BYTES];
    for (;;) {
        memcpy(shown, text, length);
        size_t end = length;
        if (cursorChar) shown[end++] = (char)cursorChar;
        shown[end] = 0;

        UpdateWindowPorts(window);
        LockWindow(window);
        if (callback) callback(callbackArg1, callbackArg2);
        if (table)
            DrawStringRemapped(shown, x, y, font, 0, table);
        else
            DrawString(shown, x, y, font, 0);
        UnlockWindow(window);
        DumpWindow(window);

        // Nothing more can be typed at the end of console input: as Escape.
        u8 scan = ReadScanCode(SC_ESCAPE);
        if (scan == SC_ESCAPE) {
            memcpy(text, kept, keptLength + 1);
            return -1;
        }
        if (scan == SC_ENTER) return 0;
        if (scan == SCAN_BACKSPACE) {
            if (length) text[--length] = 0;
            continue;
        }
        char c = scan == SC_SPACE ? ' ' : KeyNames[scan] ? KeyNames[scan][0] : NO_KEY_LABEL;
        if (c == NO_KEY_LABEL || !Accepts(c, digitsOnly) || length >= maxLength) continue;
        if (maxWidth != -1 && StringWidth(shown, font) >= maxWidth) continue;
        text[length++] = c;
        text[length] = 0;
    }
}
