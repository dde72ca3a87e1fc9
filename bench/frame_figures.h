// What the whole-frame benchmarks report, beside their yardstick timed in the
// same run: a memset of one frame of the window's pixels, as many times as
// frames were drawn.
#pragma once
#include <benchmark/benchmark.h>
#include "engine/core/qtypes.h"

struct FrameFigures {
    double perFrame = 0;        // seconds a timed frame
    double objects = 0;         // seconds of the staged frames' object stage, summed
    double drawing = 0;         // and of their draw stage
    u32 staged = 0;             // frames staged
    double polygons = 0;        // in the list, the mean of the timed frames
    double facets = 0;          // offered to the object stage, the same mean
    u64 allocations = 0;        // allocator calls in the timed frames
};

// frames/s, ms/frame, x_memset, object_ns, draw_ns, polygons, facets and
// allocations of a window of width x height at bits.
void ReportFrame(benchmark::State &state, const FrameFigures &f, u16 width, u16 height,
                 u16 bits);
