// The main window's message handling: the pump, the application-active flag and
// the hidden typed exit sequence; message box and title.
#include <cstdio>
#include "engine/core/system.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/host/host_fs.h"
#include "platform/platform_internal.h"

namespace {

constexpr char EXIT_SEQUENCE[] = "QUICKSHUTDOWN";
constexpr u32 EXIT_SEQUENCE_LENGTH = sizeof EXIT_SEQUENCE - 1;

struct MessageState {
    u32 appActive;
    u32 quitRequested; // a quit was taken by the pump; stays set
    u32 sequencePos;   // letters of the exit sequence matched so far
};
MessageState M;

// The banner goes beside the program's logs, in the start directory (the
// current one when none was recorded).
void WriteBannerAndClose() {
    char name[sizeof StartDirectory + 16];
    if (StartDirectory[0])
        snprintf(name, sizeof name, "%s\\qen.txt", StartDirectory);
    else
        snprintf(name, sizeof name, "qen.txt");
    FILE *banner = HostFopen(name, "wt");
    if (!banner) return;
    fputs("This program was written using Qen!\n", banner);
    fputs("Closed by its quick shutdown key sequence.\n", banner);
    fclose(banner);
    // Closing the window only asks the game to stop; the system closes as usual.
    CurrentHost()->messagePost(HostMessage{HM_QUIT, 0});
}

void WWindowProc(const HostMessage &message) {
    switch (message.kind) {
    case HM_DESTROY:
        CurrentHost()->messagePost(HostMessage{HM_QUIT, 0});
        break;
    case HM_ACTIVATE:
        M.appActive = message.value;
        break;
    case HM_KEYDOWN:
        // A wrong key only restarts the match; it is not itself a first letter.
        if (message.value == (u8)EXIT_SEQUENCE[M.sequencePos])
            ++M.sequencePos;
        else
            M.sequencePos = 0;
        if (M.sequencePos == EXIT_SEQUENCE_LENGTH) {
            WriteBannerAndClose();
            M.sequencePos = 0;
        }
        break;
    default:
        break;
    }
}

} // namespace

void ResetWindowMessages() {
    M = MessageState();
}

i32 WProcessMessages() {
    HostMessage message;
    if (!CurrentHost()->messagePoll(&message)) return 1;
    if (message.kind == HM_QUIT) {
        M.quitRequested = 1;
        return 0;
    }
    WWindowProc(message);
    return 1;
}

u32 WIsAppActive() {
    return M.appActive;
}

u32 WQuitRequested() {
    return M.quitRequested;
}

// OK is the only button, so the answer is always 1 (OK) once the box was shown.
i32 WMessageBox(const char *text, const char *caption) {
    return CurrentHost()->messageBox(text ? text : "", caption ? caption : "") == HOST_OK ? 1 : 0;
}

// Non-zero on success, as the window title call it stands for.
i32 WSetWindowTitle(const char *text) {
    return CurrentHost()->windowSetTitle(text ? text : "") == HOST_OK ? 1 : 0;
}

void WShowReport(const char *text) {
    CurrentHost()->reportShow(text);
}

i32 WShowWindow() {
    CurrentHost()->windowShow(1);
    return 1;
}
