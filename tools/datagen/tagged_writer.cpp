// Packed rows and tagged data files for the generator and the tests.
#include "tools/datagen/tagged_writer.h"
#include <cstdio>
#include "engine/core/file.h"
#include "engine/core/system.h"

namespace {

enum : u8 { PACK_I8 = 0, PACK_U8 = 1, PACK_I16 = 2, PACK_U16 = 3, PACK_32 = 4 };
constexpr u32 PACK_WIDTH[5] = {1, 1, 2, 2, 4};

u8 NarrowestType(i32 v) {
    if (v >= 0 && v <= 0xFF) return PACK_U8;
    if (v >= -0x80 && v < 0) return PACK_I8;
    if (v >= 0 && v <= 0xFFFF) return PACK_U16;
    if (v >= -0x8000 && v < 0) return PACK_I16;
    return PACK_32;
}

} // namespace

std::string PackNumbers(const std::vector<i32> &values) {
    if (values.size() > 255) return "";
    std::string out(1, (char)values.size());
    size_t at = 0;
    while (at < values.size()) {
        u8 type = NarrowestType(values[at]);
        size_t run = 1;
        while (run < 15 && at + run < values.size() && NarrowestType(values[at + run]) == type)
            ++run;
        out += (char)(type | run << 4);
        for (size_t k = 0; k < run; ++k) {
            u32 v = (u32)values[at + k];
            for (u32 b = 0; b < PACK_WIDTH[type]; ++b) out += (char)(v >> (8 * b));
        }
        at += run;
    }
    return out;
}

void AddTaggedLine(TaggedText &file, const std::string &text) {
    file.lines.push_back(text);
}

void AddTaggedRow(TaggedText &file, const std::vector<i32> &values) {
    file.lines.push_back(PackNumbers(values));
}

bool WriteTaggedText(const std::string &path, const TaggedText &file) {
    for (const std::string &line : file.lines)
        if (line.size() >= TAGGED_LINE_BYTES) return false;
    // Made first with the standard library, so a place that cannot take the
    // file fails here rather than in the engine's fatal report.
    FILE *probe = fopen(path.c_str(), "wb");
    if (!probe) return false;
    fclose(probe);
    // Keyed files are scrambled with the key of a run; a tool need not have
    // opened the system to know it.
    if (!TaggedFileKey) TaggedFileKey = ComputeTaggedFileKey();
    u16 handle = FileOpen(path.c_str(), "wb");
    if (handle == NO_HANDLE) return false;
    bool ok = WriteTaggedHeader(handle, file.tag) == 0;
    for (const std::string &line : file.lines)
        ok = ok && WriteTaggedBytes(handle, (const u8 *)line.data(), (u32)line.size()) == 0;
    return FileClose(handle) == 0 && ok;
}
