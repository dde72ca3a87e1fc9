// Fixed-point trigonometry: 4096 angle units per turn, 16.16 results.
#include "engine/core/trig.h"
#include <cmath>
#include "engine/core/qmalloc.h"

i32 *SineTable;

void FillSineTable(i32 *table) {
    const double step = 2.0 * 3.14159265358979323846 / 4096.0;
    for (u32 i = 0; i < SINE_TABLE_ENTRIES; i++)
        table[i] = (i32)(std::sin((double)i * step) * 65536.0);
    // The quarter point must be exactly one whatever the library's rounding.
    table[1024] = 65536;
}

i16 OpenSineTable() {
    SineTable = (i32 *)QMalloc(SINE_TABLE_ENTRIES * sizeof(i32), "Memory for sine table.");
    if (!SineTable) return -1;
    FillSineTable(SineTable);
    return 0;
}

void CloseSineTable() {
    if (SineTable) QFree(SineTable);
    SineTable = nullptr;
}

i32 Sin(i32 angle) {
    u32 a = (u32)angle & 0xFFF;
    if (a <= 1024) return SineTable[a];
    if (a < 2048) return SineTable[2048 - a];
    if (a <= 3072) return -SineTable[a - 2048];
    return -SineTable[4096 - a];
}

i32 Cos(i32 angle) {
    return Sin((i32)((u32)angle + 1024));
}

u16 ArcTan2(i32 x, i32 y) {
    if (x == 0 && y == 0) return 0;
    u32 quadrant = (x < 0 ? 1u : 0u) | (y < 0 ? 2u : 0u);
    // Magnitudes and ratio in 64 bits so that any pair of world coordinates,
    // including the most negative, is measured without overflow.
    u64 ax = x < 0 ? (u64)0 - (u64)(i64)x : (u64)x;
    u64 ay = y < 0 ? (u64)0 - (u64)(i64)y : (u64)y;
    i64 t = ax <= ay ? (i64)((ax << 15) / ay) : (i64)((ay << 15) / ax);
    i64 t2 = t * t >> 15;
    i64 t3 = t2 * t >> 15;
    i64 t4 = t3 * t >> 15;
    i64 t5 = t4 * t >> 15;
    i64 p = (109 * t2 >> 15) + (10429 * t >> 15) - (4290 * t3 >> 15) + (2246 * t4 >> 15) -
            (300 * t5 >> 15);
    if (ax > ay) p = 16384 - p;
    u32 v = (u32)((p >> 4) - 2048) & 0xFFF;
    switch (quadrant) {
    case 0:
        return (u16)v;
    case 1:
        return (u16)(4095 - v);
    case 2:
        return (u16)((2047 - v) & 0xFFF);
    default:
        return (u16)((v - 2048) & 0xFFF);
    }
}
