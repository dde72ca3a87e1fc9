// The data generator: writers of a small complete data set in the system's own
// formats. Each format family registers its writer; the generator runs them all.
#pragma once
#include <string>

// Writes its files below the directory (which exists); returns false on failure.
typedef bool (*DataWriter)(const std::string &directory);

struct DataGenerator {
    DataGenerator(const char *name, DataWriter writer);
};

// Runs every registered writer into the directory (made if absent).
bool GenerateDataSet(const std::string &directory);

// Small helpers the writers share.
bool WriteBytes(const std::string &path, const void *data, size_t size);
bool WriteText(const std::string &path, const std::string &text);
