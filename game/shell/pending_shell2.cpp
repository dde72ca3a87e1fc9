// Stand-ins until message texts and screen modes arrive (Shell 2): every
// text is empty and formatting copies it.
#include <cstdio>
#include "game/shell/pending_shell.h"

const char *GameText(u16) { return ""; }

void FormatGameText(char *out, u32 bytes, u16 number, ...) {
    if (bytes) snprintf(out, bytes, "%s", GameText(number));
}

void SelectScreenMode(u16) {}
void SetDefaultScreenResolution() {}
