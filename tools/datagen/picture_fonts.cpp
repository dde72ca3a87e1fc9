// The picture screens' fonts under "z\fonts": the large caption fonts in the
// doubled alphabet, the small one in the plain alphabet.
#include <filesystem>
#include "tools/datagen/datagen.h"
#include "tools/datagen/font_files.h"

namespace {

bool WritePictureFonts(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory + "/z/fonts", ec);
    const std::string large = EncodeFont(GeneratedFont(FONT_RUNS8));
    const std::string small = EncodeFont(GeneratedFont(FONT_SMALL8));
    bool ok = true;
    for (const char *name : {"font1.fff", "10x12f.fff", "10x12.fff"})
        ok = WriteText(directory + "/z/fonts/" + name, large) && ok;
    return WriteText(directory + "/z/fonts/smlfont.fff", small) && ok;
}

DataGenerator reg("picture fonts", WritePictureFonts);

}  // namespace
