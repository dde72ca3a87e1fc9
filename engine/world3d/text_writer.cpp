// Formatted lines of the text writers in the "C" locale.
#include "engine/world3d/text_writer.h"
#include <clocale>
#include <cstdio>
#include <locale.h>
#include "engine/core/file.h"

namespace {

// Made once and kept: the locale object outlives every line written with it.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// Longer than any line the writers make: names are at most a line long.
constexpr size_t LINE_BYTES = 1024;

} // namespace

i16 PrintFileLineV(u16 file, const char *format, va_list args) {
    char line[LINE_BYTES];
    const locale_t c = CLocale();
    const locale_t was = c ? uselocale(c) : (locale_t)0;
    const int n = vsnprintf(line, sizeof line, format, args);
    if (c) uselocale(was);
    if (n < 0 || (size_t)n >= sizeof line) return -1;
    return FileWriteLine(file, line);
}

i16 PrintFileLine(u16 file, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const i16 result = PrintFileLineV(file, format, args);
    va_end(args);
    return result;
}

void TextLines::operator()(const char *format, ...) {
    va_list args;
    va_start(args, format);
    if (PrintFileLineV(File, format, args) != 0) Result = -1;
    va_end(args);
}
