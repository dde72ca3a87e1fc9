// Benchmark entry: opens the engine quietly in a scratch directory, runs every
// registered benchmark, closes the engine and removes the directory.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include "engine/core/config.h"
#include "engine/core/system.h"

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char scratch[] = "/tmp/qenbench.XXXXXX";
    if (!mkdtemp(scratch) || chdir(scratch) != 0) {
        fprintf(stderr, "qen_bench: cannot make a scratch directory\n");
        return 1;
    }
    int status = 0;
    if (OpenSystem(0x18 | OS_NO_KEYBOARD) != 0) {
        fprintf(stderr, "qen_bench: OpenSystem failed\n");
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        Warnings = -1; // a benchmark cut short leaves nothing worth waiting for
        CloseSystem();
    }
    benchmark::Shutdown();
    if (chdir("/") != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return status;
}
