// Thin string wrappers used across the engine and the game.
#pragma once
#include "engine/core/qtypes.h"

// Radix 2..36 (other radices give ""); only radix 10 writes a sign, other radices
// write the value's 32 bits unsigned. buffer holds 34 bytes.
char *IntegerToString(i32 value, char *buffer, i32 radix);
char *LongToString(i32 value, char *buffer, i32 radix);
// <0, 0, >0 ignoring ASCII case.
i32 CompareNoCase(const char *a, const char *b);
// -1, 0, 1 by unsigned bytes.
i32 StringCompare(const char *a, const char *b);
u32 StringLength(const char *text);
char *StringCopy(char *dest, const char *source);
char *StringAppend(char *dest, const char *source);
