// Fuzz target: any file as a message-text file, through the line parse into a
// buffer of exactly the text limit, then every lookup of the table it filled.
// Seeds: info/*.mss
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/core/file.h"
#include "fuzz/fuzz_support.h"
#include "game/shell/message_texts.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("texts.mss", data, size)) return 0;
    u16 file = FileOpen("texts.mss", "r");
    if (file == NO_HANDLE) return 0;
    // The game's own table, so that the lookups below read what the parse made.
    std::vector<char> buffer(TEXT_MEMORY_LIMIT);
    const char **table = GameTexts;
    ParseTextLines(file, buffer.data(), table);
    FileClose(file);
    // Every text lies whole in the buffer, each after the one before it.
    const char *end = buffer.data();
    for (u32 n = 0; n < MAX_TEXT; ++n) {
        if (!table[n]) {
            for (u32 k = n; k < MAX_TEXT; ++k)
                if (table[k]) abort();
            break;
        }
        if (table[n] != end) abort();
        size_t length = strnlen(table[n], buffer.data() + TEXT_MEMORY_LIMIT - table[n]);
        if (table[n] + length >= buffer.data() + TEXT_MEMORY_LIMIT || length == 0) abort();
        end = table[n] + length + 1;
    }
    for (u32 n = 0; n <= MAX_TEXT + 1; ++n) {
        const char *text = GameText(n);
        if (!text || !ClassText(n)) abort();
        if (n < MAX_TEXT && table[n] ? text != table[n] : text[0] != 0) abort();
    }
    memset(GameTexts, 0, sizeof GameTexts);
    ResetFuzzEngine();
    return 0;
}
