// The credits roll's table ("info\credits.txt") and the fonts of the credits
// and the pause menu under "z\fonts", drawn from the generator's alphabet.
#include <cstring>
#include <filesystem>
#include "game/shell/credits.h"
#include "tools/datagen/credits_files.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"

namespace {

struct CreditsLine {
    i32 x, step, font;
    const char *text;
};

// Centred and placed rows, both font slots (slot 1 has no font: its rows are
// skipped but still move the pen), and the end row.
const CreditsLine CREDITS_LINES[] = {
    {-1, 20, 0, "QEN RACING"},
    {-1, 20, 0, "CREDITS"},
    {40, 20, 0, "PROGRAMMING"},
    {-1, 20, 1, "A ROW IN THE EMPTY SLOT"},
    {80, 20, 0, "THE QEN TEAM"},
    {-1, 20, 0, "THANK YOU FOR PLAYING"},
    {0, 0, -1, ""},
};

} // namespace

CreditsRecord GeneratedCredits() {
    CreditsRecord record{};
    u32 k = 0;
    for (const CreditsLine &line : CREDITS_LINES) {
        CreditsRow &row = record.rows[k++];
        row.place = CreditsPlace{line.x, line.step, line.font};
        strncpy(row.text, line.text, sizeof row.text - 1);
    }
    return record;
}

namespace {

bool WriteCreditsFiles(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/info", ec);
    std::filesystem::create_directories(directory + "/z/fonts", ec);
    CreditsRecord credits = GeneratedCredits();
    const std::string name = directory + "/" + "info\\credits.txt";
    bool ok = WriteTextStructure(CreditsFields, &credits, name.c_str()) == 0;
    const std::string font = EncodeFont(GeneratedFont(FONT_SMALL8));
    for (const char *file : {"tsf2.fff", "igm1t.fff", "igm1l.fff"})
        ok = WriteText(directory + "/z/fonts/" + file, font) && ok;
    return ok;
}

DataGenerator reg("credits and pause-menu fonts", WriteCreditsFiles);

} // namespace
