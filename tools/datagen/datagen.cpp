// The generator's registry and the file helpers its writers share.
#include "tools/datagen/datagen.h"
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Keeps the list of named writers, runs them all into one directory and gives them a shared way to
// write a file. DataGenerator objects fill the list during static initialisation, and
// GenerateDataSet walks it later.
struct Entry {
    const char *name;
    DataWriter writer;
};

std::vector<Entry> &Registry() {
    // Built on first call, so registration works whichever file's statics are initialised first.
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

DataGenerator::DataGenerator(const char *name, DataWriter writer) {
    Registry().push_back({name, writer});
}

bool GenerateDataSet(const std::string &directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    bool ok = true;
    for (const Entry &e : Registry()) {
        // A failure is reported and remembered, but the remaining writers still run.
        if (!e.writer(directory)) {
            fprintf(stderr, "datagen: writing %s failed\n", e.name);
            ok = false;
        }
    }
    return ok;
}

bool WriteBytes(const std::string &path, const void *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose comes first so that the file is closed even after a short write; it can also report a
    // failed flush.
    return fclose(f) == 0 && ok;
}

bool WriteText(const std::string &path, const std::string &text) {
    return WriteBytes(path, text.data(), text.size());
}
