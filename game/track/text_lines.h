// Multi-line texts drawn a line at a time, and data paths written as words.
#pragma once
#include "engine/core/qtypes.h"

// The small font the track's debug screens use; 0xFFFF until loaded.
extern u16 Font4x7;

constexpr u32 DATA_PATH_BYTES = 256;

// The first line of text (up to a newline or the end) into out, cut to
// capacity - 1 characters; the length of the whole line.
u32 CopyLine(const char *text, char *out, u32 capacity);
// Each line of text drawn one font height below the last.
void DrawTextLines(const char *text, i32 x, i32 y, u16 font, u16 colour);
// The block DrawTextLines covers: its widest line's width, and one font
// height for every line.
void TextLinesBlock(const char *text, u16 font, i32 *width, i32 *height);
// BasePath followed by the pattern with its blanks turned to backslashes
// ("z misc palette.pal"), cut to DATA_PATH_BYTES.
char *MakeDataPath(char *out, const char *pattern);
