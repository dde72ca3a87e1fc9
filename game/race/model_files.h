// The handling model's tables loaded from the car class's model folder: the
// engine torque curve and the computer cars' acceleration and deceleration.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 TORQUE_POINTS = 100;
constexpr u32 TORQUE_RAW_BYTES = TORQUE_POINTS * TORQUE_POINTS;
constexpr u32 ACC_TABLE_ENTRIES = 200;
constexpr u32 ACC_TABLE_BYTES = ACC_TABLE_ENTRIES * 2;

extern u16 TorqueCurve[TORQUE_POINTS];
// Indexed by speed / 44; read by the computer drivers.
extern i16 AccTable[ACC_TABLE_ENTRIES];
extern i16 DccTable[ACC_TABLE_ENTRIES];

// A 100 x 100 picture of bytes: curve[r] = the non-zero bytes of row r. A file
// of another size or that does not load is reported and leaves the curve as it
// was: -1; else 0.
i16 LoadRawSample(u16 *curve, const char *fileName);
// The file must be exactly size bytes, loaded into address; anything else is
// fatal.
void LoadExactFile(void *address, const char *fileName, u32 size);
// "acctab.dat" and "dcctab.dat" of the model folder into the two tables.
void LoadAccDccTables();
// "<install path>z\OW\model\<name>" into out (256 bytes).
void ModelFileName(char *out, const char *name);
