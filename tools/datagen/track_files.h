// Writers of the test circuit's files: the track list, its information file
// and the files of its track directory.
#pragma once
#include <string>
#include "engine/core/qtypes.h"

// The circuit of size M (see circuit.h) under the data directory: "z/OW/demotrks.txt",
// "info/circuit/info.jfg" and "circuit/" with every per-track file.
bool WriteCircuitFiles(const std::string &directory, i32 M);
