// The pieces of numbered unique names (numbered_names.h).
#include "engine/world3d/numbered_names.h"
#include <cstdio>
#include <cstring>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

// Characters of a name kept before a number of so many digits: 8, or fewer
// when the digits would run the name past its 11.
size_t KeptFor(u32 digits, size_t length) {
    const size_t keep = digits + 8 <= NAMECHARS - 1 ? 8 : NAMECHARS - 1 - digits;
    return keep < length ? keep : length;
}

} // namespace

u32 DecimalDigits(u64 k) {
    u32 n = 1;
    while (k >= 10) k /= 10, ++n;
    return n;
}

i64 NumberedNameCandidate(const char *name, const char *base, size_t length, u32 digits,
                          bool anyCase) {
    const size_t keep = KeptFor(digits, length);
    for (size_t i = 0; i < keep; ++i)
        if (anyCase ? Lower(name[i]) != Lower(base[i]) : name[i] != base[i]) return -1;
    const char *number = name + keep;
    if (strnlen(number, NAMECHARS) != digits || (digits > 1 && number[0] == '0')) return -1;
    i64 k = 0;
    for (u32 i = 0; i < digits; ++i) {
        if (number[i] < '0' || number[i] > '9') return -1;
        k = k * 10 + (number[i] - '0');
    }
    return k;
}

void FormatNumberedName(char out[NAMECHARS], const char *base, size_t length, u64 k) {
    snprintf(out, NAMECHARS, "%.*s%llu", (int)KeptFor(DecimalDigits(k), length), base,
             (unsigned long long)k);
}
