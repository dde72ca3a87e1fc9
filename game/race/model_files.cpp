// The model folder's tables: torque curve, acceleration and deceleration.
#include "game/race/model_files.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "game/race/car_paths.h"

// Holds the model's lookup tables and fills them from files whose size must match exactly. The
// torque curve comes from a picture and reports failure to its caller, while the acceleration and
// deceleration tables are read as raw bytes and raise a fatal error.
u16 TorqueCurve[TORQUE_POINTS];
i16 AccTable[ACC_TABLE_ENTRIES];
i16 DccTable[ACC_TABLE_ENTRIES];

// Returns 0, or -1 with the curve left untouched.
i16 LoadRawSample(u16 *curve, const char *fileName) {
    if (FileSize(fileName) != TORQUE_RAW_BYTES) {
        Printf("Error sizing raw sample %s.\n", fileName);
        return -1;
    }
    static u8 picture[TORQUE_RAW_BYTES];
    u32 got = 0;
    if (!LoadFile(fileName, picture, "rb", sizeof picture, &got) || got != TORQUE_RAW_BYTES) {
        Printf("Error loading %s.\n", fileName);
        return -1;
    }
    for (u32 r = 0; r < TORQUE_POINTS; ++r) {
        u16 count = 0;
        // A point's value is the number of non-zero bytes in its picture row, wherever they lie:
        // 40 such bytes give 40.
        for (u32 c = 0; c < TORQUE_POINTS; ++c) count += picture[r * TORQUE_POINTS + c] != 0;
        curve[r] = count;
    }
    return 0;
}

// address must have room for size bytes.
void LoadExactFile(void *address, const char *fileName, u32 size) {
    if (FileSize(fileName) != size) {
        Error(ERR_FATAL, EC_TABLES, "Error sizing %s\n", fileName);
        return;
    }
    u32 got = 0;
    if (!LoadFile(fileName, address, "rb", size, &got) || got != size)
        Error(ERR_FATAL, EC_TABLES, "Error loading %s.\n", fileName);
}

void ModelFileName(char *out, const char *name) {
    CarDataFileName(out, "model", name);
}

void LoadAccDccTables() {
    char name[CAR_PATH_BYTES];
    ModelFileName(name, "acctab.dat");
    LoadExactFile(AccTable, name, ACC_TABLE_BYTES);
    ModelFileName(name, "dcctab.dat");
    LoadExactFile(DccTable, name, ACC_TABLE_BYTES);
}
