// Fuzz target: any text as the command line WinMain splits into the argument
// vector it hands the game: at most 16 words, each whole, non-empty and
// without a blank, all within the 128 bytes kept for them.
// No seeds: the data set holds no command lines.
#include <cstdint>
#include <cstring>
#include <string>
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

namespace {

struct CommandLineFuzzState {
    std::string line;
    u32 games;
};
CommandLineFuzzState S;

// The game's entry: every argument must be a word of the line, in order.
i32 CheckArguments(u32 argc, char **argv) {
    ++S.games;
    if (argc < 1 || argc > 16 || strcmp(argv[0], "test") != 0) __builtin_trap();
    size_t total = 0, at = 0;
    for (u32 i = 0; i < argc; ++i) {
        size_t n = strlen(argv[i]);
        total += n + 1;
        if (i == 0) continue;
        if (n == 0 || memchr(argv[i], ' ', n)) __builtin_trap();
        at = S.line.find(argv[i], at);
        if (at == std::string::npos) __builtin_trap();
        at += n;
    }
    if (total > 128) __builtin_trap();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    GameMainRoutine = CheckArguments;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    S.line.assign((const char *)data, strnlen((const char *)data, size));
    u32 before = S.games;
    WinMain(S.line.c_str());
    if (S.games != before + 1) __builtin_trap();
    ResetFuzzEngine();
    return 0;
}
