// Fuzz target: text lines as the 3D readers take them: comma lists read with
// ReadLongWords in text mode and lines scanned with ScanTaggedLine in the forms
// they use. The first byte picks how many words are asked for.
// Seeds: info/*.txt UserData.txt
#include <cstdint>
#include <string>
#include "engine/core/file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr u32 MAX_WORDS = 40;
constexpr size_t MAX_LINES = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    i16 count = (i16)(data[0] % MAX_WORDS + 1);
    std::string text((const char *)data + 1, size - 1);
    size_t start = 0, lines = 0;
    while (start < text.size() && lines++ < MAX_LINES) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A line as a tagged line buffer holds it: cut to fit, zero-ended.
        std::string line = text.substr(start, end - start).substr(0, TAGGED_LINE_BYTES - 1);
        start = end + 1;
        u32 words[MAX_WORDS];
        ReadLongWords(SCAN_TEXT, line.c_str(), count, words);
        // After a key, as the settings lines hold them.
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            ReadLongWords(SCAN_TEXT, line.c_str() + equals + 1, count, words);
        int a, b, c, d;
        float x, y, z;
        char name[64];
        ScanTaggedLine(line.c_str(), "%d,%d,%d,%d", &a, &b, &c, &d);
        ScanTaggedLine(line.c_str(), "%f %f %f", &x, &y, &z);
        ScanTaggedLine(line.c_str(), "%63s %d %d", name, &a, &b);
        ScanTaggedLine(line.c_str(), "%x", &a);
    }
    ResetFuzzEngine();
    return 0;
}
