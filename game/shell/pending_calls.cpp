// The record of what the shell's stand-ins were asked to do, in order.
#include <cstring>
#include "game/shell/pending_startup.h"

namespace {
struct CallState {
    char text[1024];
};
CallState C;
} // namespace

void NotePendingCall(const char *call) {
    size_t used = strlen(C.text), length = strlen(call);
    if (used + length + 2 > sizeof C.text) return;
    if (used) C.text[used++] = ',';
    memcpy(C.text + used, call, length + 1);
}

const char *PendingShellCalls() { return C.text; }
void ClearPendingShellCalls() { C.text[0] = 0; }
