// Lines of the 3D layer's text writers, formatted in the "C" locale whatever
// locale the program has chosen, so that a written file reads back the same
// on every machine (a decimal comma would end a "%f,%f" pair early).
#pragma once
#include <cstdarg>
#include "engine/core/qtypes.h"
#include "engine/world3d/float_truncate.h"

// One formatted line through FileWriteLine: 0, or -1 when it was not written.
i16 PrintFileLine(u16 file, const char *format, ...) __attribute__((format(printf, 2, 3)));
i16 PrintFileLineV(u16 file, const char *format, va_list args);

// The lines of one file, written one after another; Result keeps -1 once a
// line could not be written.
struct TextLines {
    u16 File;
    i16 Result;
    void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)));
};
