// Program entry: the main window and the command line split into the argument
// vector handed to the game.
#include <cstring>
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/platform_internal.h"

u32 ArgumentCount;
char *ArgumentVector[16];
i32 (*GameMainRoutine)(u32 argc, char **argv);

namespace {

constexpr u32 MAX_ARGUMENTS = 16;
constexpr u32 ARGUMENT_BYTES = 128;

struct EntryState {
    const char *commandLine;
    u32 windowCreated;
    char text[ARGUMENT_BYTES]; // the argument texts one after another, each ended by a zero
    u32 used;
};
EntryState E;

void ClearArguments() {
    memset(ArgumentVector, 0, sizeof ArgumentVector);
    ArgumentCount = 0;
    E.used = 0;
}

// A word that no longer fits, whole and with its zero, is dropped with all that
// follows it: a cut word could be taken for a different argument.
bool AddArgument(const char *word, u32 length) {
    if (ArgumentCount >= MAX_ARGUMENTS || E.used + length + 1 > ARGUMENT_BYTES) return false;
    char *slot = E.text + E.used;
    memcpy(slot, word, length);
    slot[length] = 0;
    E.used += length + 1;
    ArgumentVector[ArgumentCount++] = slot;
    return true;
}

} // namespace

void ResetProgramEntry() {
    E = EntryState();
    ClearArguments();
    GameMainRoutine = nullptr;
}

i32 EnsureMainWindow() {
    if (E.windowCreated) return 0;
    if (CurrentHost()->windowCreate(HOST_WINDOW_CLASS, "Qen Example 1") != HOST_OK) return -1;
    E.windowCreated = 1;
    return 0;
}

// One word (up to a space or the end) and the single space after it; 0 once the
// vector is full, which ends the split.
i32 SplitArgument(const char *text) {
    if (!text) return 0;
    u32 length = 0;
    while (text[length] && text[length] != ' ') ++length;
    if (length && !AddArgument(text, length)) return 0;
    return (i32)(length + (text[length] == ' ' ? 1 : 0));
}

i32 WinMain(const char *commandLine) {
    E.commandLine = commandLine;
    if (EnsureMainWindow() != 0) return 0;
    ClearArguments();
    AddArgument("test", 4);
    for (const char *p = commandLine ? commandLine : ""; *p;) {
        i32 consumed = SplitArgument(p);
        if (consumed == 0) break;
        p += consumed;
    }
    if (GameMainRoutine) GameMainRoutine(ArgumentCount, ArgumentVector);
    return 0;
}
