// What the fuzz targets over a track share: the generated data set in a folder
// of its own, the game opened over it and its circuit loaded as a race loads
// it, once for the process.
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"

struct GameConfigRecord;

// Opens all of it (aborting when it cannot) and goes back to the fuzzer's
// folder; base receives the settings as opened, with the demo run's flag.
void OpenFuzzTrack(GameConfigRecord *base);
// The game reads its files from the working folder: an input's work runs in
// the data set's, and goes back to the fuzzer's after.
void EnterFuzzData();
void LeaveFuzzData();
// The data set's folder and the one the fuzzer runs in (absolute).
const char *FuzzDataDir();
const char *FuzzRunDir();
// Writes the bytes as a file under the data set; false when it cannot.
bool WriteDataFile(const char *name, const void *bytes, size_t count);
// Puts the CRC-32 of the bytes after the first four into them, as a
// checksummed file holds it, so that changed data reaches its reader.
void FixChecksum(u8 *bytes, size_t count);
// The input as a checksummed data file under the data set: one of even length
// gets its CRC made right first. False when it cannot be written.
bool WriteChecksummedInput(const char *name, const u8 *data, size_t size);
// A race of the circuit as the fuzzed files left it: cars computer cars over
// one lap, stopped after passes passes of step microseconds each, nothing
// drawn.
void RaceFuzzPasses(const GameConfigRecord &base, i16 cars, i32 passes, u64 step);
// Goes back to the fuzzer's folder; 0, an input's result.
int FuzzInputDone();
