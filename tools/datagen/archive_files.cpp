// "pictures.bzp": the generated pictures of the formats an archive can hold,
// packed into an archive that announces their memory. Written here from the
// format itself rather than by the engine's builder, so that the engine's reader
// is checked against an independent writer.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "engine/core/archive.h"
#include "engine/core/crc32.h"
#include "engine/core/lzhuf.h"
#include "engine/display2d/bitmap.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/picture_files.h"

namespace {

// The reader starts each picture in the shared block on a 4-byte boundary.
u32 AlignUp(u32 n) {
    return (n + 3u) & ~3u;
}

bool ArchiveHolds(const std::string &name) {
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    return ext == ".bif" || ext == ".lbm" || ext == ".bbm";
}

bool WritePictureArchive(const std::string &dir) {
    // The pictures are written again, so that the archive does not depend on the
    // order the generators run in; they come out the same.
    if (!WritePictureFiles(dir)) return false;
    std::vector<std::string> files;
    for (const GeneratedPicture &p : GeneratedPictures())
        if (ArchiveHolds(p.name)) files.push_back(p.name);
    std::sort(files.begin(), files.end());

    std::string body;
    u64 memory = 0;
    for (const std::string &file : files) {
        std::ifstream in(dir + "/" + file, std::ios::binary);
        std::vector<u8> data((std::istreambuf_iterator<char>(in)), {});
        if (data.empty()) return false;
        std::vector<u8> packed(data.size() * 3 + 64);
        u32 n = PackBuffer(data.data(), packed.data(), (u32)data.size(), (u32)packed.size());
        if (n == 0xFFFFFFFF) return false;
        std::string name = file;
        std::replace(name.begin(), name.end(), '/', '\\');
        for (char &c : name) c = (char)tolower((unsigned char)c);
        BzipEntryHeader entry{
            n, (u32)data.size(), Crc32(packed.data(), n), {0, 0, 0}, (u8)name.size()};
        body.append((const char *)&entry, sizeof entry);
        body += name;
        body.append((const char *)packed.data(), n);
        memory += AlignUp(
            BitmapPixelCount(name.c_str(), data.data(), (u32)data.size(), (u32)data.size()));
    }
    BzipHeader header;
    FillBzipHeader(&header, (u32)memory);
    std::string archive((const char *)&header, sizeof header);
    archive += body;
    return WriteBytes(dir + "/pictures.bzp", archive.data(), archive.size());
}

DataGenerator reg("pictures.bzp", WritePictureArchive);

} // namespace
