// Message texts: every text the game shows in the player's language, one line of
// the language's ".mss" file each, addressed by its line number.
#pragma once
#include <cstdarg>
#include "engine/core/qtypes.h"

constexpr u32 MAX_TEXT = 500;
constexpr u32 TEXT_MEMORY_LIMIT = 10000;
// Lines are read up to this many characters, the terminator included.
constexpr i16 TEXT_LINE_BYTES = 256;
// Module 0: the game's texts; module 1: the car class's (the front end's).
enum : u16 { TEXT_MODULE_GAME = 0, TEXT_MODULE_CLASS = 1, TEXT_MODULES = 2 };

// Each a pointer into its module's buffer; null where no line exists.
extern const char *GameTexts[MAX_TEXT];
extern const char *ClassTexts[MAX_TEXT];

// A text for every number: "" where no line exists or the number is too large.
const char *GameText(u32 number);
const char *ClassText(u32 number);

enum TextParseResult : u8 { TEXT_PARSED = 0, TEXT_TOO_MANY = 1, TEXT_TOO_LARGE = 2 };
// Reads the open file's lines into buffer (TEXT_MEMORY_LIMIT bytes) and table
// (MAX_TEXT entries, cleared first), stopping at the first limit reached.
TextParseResult ParseTextLines(u16 handle, char *buffer, const char **table);
// Copies one line: the two characters '\' 'n' become the byte 13, '_' a blank.
// Bytes written with the NUL; 0 for an empty line.
u32 UnescapeTextLine(char *destination, const char *line);

// Reads the module's file (a second read replaces the first); a missing file or
// a limit reached ends the program. The file close result.
i16 ReadTextFile(u16 module);
void ReadGameText();
void FreeGameText();
void ReadClassText();
void FreeClassText();
// The chosen language's name; -1 (out empty) when it needs more than capacity.
i16 LanguageTextName(char *out, u32 capacity);

// Formats text with the arguments only when its conversions are exactly those
// the signature names ("ds": an integer then a string): 1. Any other text is
// copied as it stands: 0. Output is cut at capacity (with its NUL).
i32 FormatCheckedText(char *out, u32 capacity, const char *text, const char *signature, ...);
i32 FormatCheckedTextV(char *out, u32 capacity, const char *text, const char *signature,
                       va_list args);
// FormatCheckedText over GameText(number); a text copied as it stands is reported
// once per number.
i32 FormatGameText(char *out, u32 capacity, u32 number, const char *signature, ...);
