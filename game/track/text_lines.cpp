// Multi-line texts and data paths.
#include "game/track/text_lines.h"
#include <cstring>
#include "engine/display2d/font.h"
#include "game/shell/game_cfg.h"

// Splits text at newlines to draw or measure it, and builds data paths. Drawing and measuring step
// through the text alike, so the measured block fits what is drawn.
u16 Font4x7 = 0xFFFF;

namespace {
constexpr u32 LINE_BYTES = 256;
}

u32 CopyLine(const char *text, char *out, u32 capacity) {
    u32 length = 0;
    while (text[length] && text[length] != '\n') ++length;
    // A capacity of zero would wrap in the subtraction below, so nothing is written.
    if (capacity == 0) return length;
    const u32 kept = length < capacity - 1 ? length : capacity - 1;
    memcpy(out, text, kept);
    out[kept] = 0;
    // The uncut length lets callers skip the whole line: "HELLO" with capacity 4 stores "HEL" and
    // returns 5.
    return length;
}

void DrawTextLines(const char *text, i32 x, i32 y, u16 font, u16 colour) {
    const i32 height = CharCellHeight('A', font);
    char line[LINE_BYTES];
    for (const char *at = text; at && *at;) {
        const u32 length = CopyLine(at, line, sizeof line);
        DrawString(line, x, y, font, colour);
        y += height;
        at += length;
        // An empty line still takes a row, but a newline at the very end adds none.
        if (*at == '\n') ++at;
    }
}

void TextLinesBlock(const char *text, u16 font, i32 *width, i32 *height) {
    const i32 lineHeight = CharCellHeight('A', font);
    char line[LINE_BYTES];
    *width = *height = 0;
    for (const char *at = text; at && *at;) {
        const u32 length = CopyLine(at, line, sizeof line);
        const i32 w = StringWidth(line, font);
        if (w > *width) *width = w;
        *height += lineHeight;
        at += length;
        if (*at == '\n') ++at;
    }
}

char *MakeDataPath(char *out, const char *pattern) {
    u32 n = 0;
    for (const char *p = BasePath; *p && n + 1 < DATA_PATH_BYTES; ++p) out[n++] = *p;
    // Only the pattern's blanks change; those in BasePath stay.
    for (const char *p = pattern; *p && n + 1 < DATA_PATH_BYTES; ++p) out[n++] = *p == ' ' ? '\\' : *p;
    out[n] = 0;
    return out;
}
