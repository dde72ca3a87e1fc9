// A guard that fails a benchmark whose loop called the allocator or left a
// block behind: the per-frame paths it measures must allocate nothing.
#pragma once
#include <benchmark/benchmark.h>
#include "engine/core/qmalloc.h"

class NoAllocation {
  public:
    explicit NoAllocation(benchmark::State &s)
        : state(s), calls(QMallocCalls()), usage(QMallocUsage()) {}
    ~NoAllocation() {
        if (QMallocCalls() != calls || QMallocUsage() != usage) state.SkipWithError("allocated");
    }

  private:
    benchmark::State &state;
    u64 calls, usage;
};
