// "config2d.dat": the 2D layer's settings, read by Open2d.
#include "tools/datagen/config2d.h"
#include <cstdio>
#include "tools/datagen/datagen.h"

// Formats the two 2D settings as commented key=value lines, writes them to config2d.dat, and
// registers that writer with the generator.
bool WriteConfig2dDat(const std::string &directory) {
    char text[512];
    snprintf(text, sizeof text,
             "; 2D settings.\n"
             "; The glyph drawn in place of a character a font lacks ('?' in fonts that\n"
             "; start at the blank).\n"
             "DefaultChar=%d\n"
             "; Bytes of a string below this are control codes.\n"
             "MinimumChar=%d\n",
             CONFIG2D_DEFAULT_CHAR, CONFIG2D_MINIMUM_CHAR);
    return WriteText(directory + "/config2d.dat", text);
}

namespace {
// Constructed before main, so the writer is registered by the time GenerateDataSet runs.
DataGenerator reg("config2d.dat", WriteConfig2dDat);
} // namespace
