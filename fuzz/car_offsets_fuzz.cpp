// Fuzz target: car part offset files and the torque picture. The input is read
// as a model's offset file and, stretched or cut to the picture's size, as the
// torque picture; every name read must end within its bytes and every curve
// point must count a row of 100.
// Seeds: z/OW/ofs/car0.ofs z/OW/ofs/car1.ofs z/OW/model/torque.raw
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "fuzz/fuzz_support.h"
#include "game/race/car_offsets.h"
#include "game/race/model_files.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    memset(CarOffsets, 0, sizeof CarOffsets);
    if (!WriteScratchFile("car0.ofs", data, size)) return 0;
    ReadCarOffsetFile(0, "car0.ofs");
    for (const CarPartOffset &part : CarOffsets[0])
        for (const char *name : part.Names)
            if (!memchr(name, 0, CAR_PART_NAME_BYTES)) abort();

    std::vector<u8> picture(TORQUE_RAW_BYTES);
    if (size) for (size_t k = 0; k < picture.size(); ++k) picture[k] = data[k % size];
    if (!WriteScratchFile("torque.raw", picture.data(), size && data[0] & 1 ? picture.size() : size))
        return 0;
    u16 curve[TORQUE_POINTS] = {};
    LoadRawSample(curve, "torque.raw");
    for (u16 point : curve)
        if (point > TORQUE_POINTS) abort();
    ResetFuzzEngine();
    return 0;
}
