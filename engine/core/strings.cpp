// Thin string wrappers used across the engine and the game.
#include "engine/core/strings.h"
#include <cstring>

// Converts integers to text and compares, measures, copies and joins C strings, mostly through the
// standard library. Digits are produced last first into a scratch array and then copied out in
// reverse.
char *IntegerToString(i32 value, char *buffer, i32 radix) {
    char *out = buffer;
    if (radix < 2 || radix > 36) {
        *out = 0;
        return buffer;
    }
    u32 magnitude = (u32)value;
    if (radix == 10 && value < 0) {
        *out++ = '-';
        // Unsigned negation also handles the lowest value: -2147483648 becomes 2147483648 without
        // overflow.
        magnitude = 0u - magnitude;
    }
    char digits[33];
    int count = 0;
    // The test comes last so that 0 still yields one digit.
    do {
        u32 d = magnitude % (u32)radix;
        digits[count++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= (u32)radix;
    } while (magnitude);
    while (count) *out++ = digits[--count];
    *out = 0;
    return buffer;
}

char *LongToString(i32 value, char *buffer, i32 radix) {
    return IntegerToString(value, buffer, radix);
}

i32 CompareNoCase(const char *a, const char *b) {
    for (;; a++, b++) {
        u8 ca = (u8)*a, cb = (u8)*b;
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        // Equal bytes that are zero end both texts, giving 0.
        if (ca != cb || !ca) return (i32)ca - (i32)cb;
    }
}

i32 StringCompare(const char *a, const char *b) {
    int r = strcmp(a, b); // strcmp compares as unsigned char
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

u32 StringLength(const char *text) {
    return (u32)strlen(text);
}

// dest must have room for the terminator too, and the texts must not overlap.
char *StringCopy(char *dest, const char *source) {
    return strcpy(dest, source);
}

char *StringAppend(char *dest, const char *source) {
    return strcat(dest, source);
}
