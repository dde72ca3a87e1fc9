// What every fuzz target shares: the engine opened once, quiet, in the
// directory the fuzzer runs in, and scratch files written from the input.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

// Opens the engine without keyboard or timer; every report is dropped and no
// log is written, so malformed input never fills the disk. An input that turns
// reports back on has its key waits answered by the console's end of input.
void OpenFuzzEngine();
// Every report dropped and no log written, for a target that opened the game
// itself: a report that ends the program returns instead.
void QuietFuzzReports();
// Puts back what one input may have changed: settings, log switches, and the
// host's records (ClearFuzzRecords).
void ResetFuzzEngine();
// Drops what the headless host kept of one input: console lines, frames and
// palettes presented.
void ClearFuzzRecords();
// Writes bytes to a file in the working directory; false when it cannot.
bool WriteScratchFile(const char *name, const void *bytes, size_t count);
// Makes a folder of its own for a target's data set, in memory-backed storage
// where there is some (an input's files are written there on every run) or
// else under /tmp; dir receives its path. False when neither can be made.
bool MakeFuzzDataDir(const char *stem, char *dir, size_t size);
