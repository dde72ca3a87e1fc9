// Headless window, message queue and display and network devices: state
// the W* routines can query, messages tests post, and the failures they inject.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_input.h"

namespace {

struct WindowState {
    // The bits stay in force until HeadlessFail replaces them; a failing call does not use them
    // up.
    u32 failures = 0;
    bool created = false;
    bool shown = false;
    bool cursorShown = true;
    std::string title;
    std::string report;
    std::vector<std::string> reports;
    std::deque<HostMessage> messages;
    bool displayOpen = false;
    i32 displayDevice = -1;
    u16 width = 640, height = 480, bits = 16;
    bool networkOpen = false;
};
WindowState W;

} // namespace

namespace headless {

void ResetWindow() {
    // Also drops waiting messages and injected failures, so a test must set its failures after the
    // reset.
    W = WindowState();
}

u32 Failures() {
    return W.failures;
}

// The class name is ignored and the window is not shown by this; a null title becomes an empty
// one.
HostStatus WindowCreate(const char *, const char *title) {
    W.created = true;
    W.title = title ? title : "";
    return HOST_OK;
}

HostStatus WindowSetTitle(const char *text) {
    if (!W.created) return HOST_FAILED;
    W.title = text ? text : "";
    return HOST_OK;
}

void WindowShow(i32 show) {
    // Showing the window the first time makes the program the active one.
    if (show && !W.shown && W.created)
        MessagePost(HostMessage{HM_ACTIVATE, hostinput::HasFocus() ? 1u : 0u});
    // Updated after the test above, so showing a visible window posts nothing, while hiding and
    // showing it again posts another activation.
    W.shown = show != 0;
}

void WindowShowCursor(i32 show) {
    W.cursorShown = show != 0;
}

void ReportShow(const char *text) {
    W.report = text ? text : "";
    // Null or empty text takes the current report away but adds nothing to the history, which
    // keeps earlier reports.
    if (!W.report.empty()) W.reports.push_back(W.report);
}

HostStatus MessageBox(const char *text, const char *caption) {
    // Nothing waits for an answer: the text goes to stderr when echo is on, and the call returns
    // at once.
    if (EchoOn()) fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return HOST_OK;
}

// Takes the oldest message first; with none waiting it returns 0 and leaves the output untouched.
i32 MessagePoll(HostMessage *message) {
    if (W.messages.empty()) return 0;
    *message = W.messages.front();
    W.messages.pop_front();
    return 1;
}

void MessagePost(HostMessage message) {
    W.messages.push_back(message);
}

HostStatus DisplayOpen(i32 device) {
    if (W.failures & HF_PLATFORM_OPEN) return HOST_FAILED;
    W.displayOpen = true;
    W.displayDevice = device;
    return HOST_OK;
}

void DisplayClose() {
    // The device index is kept, so HeadlessDisplayDevice still answers the last one opened.
    W.displayOpen = false;
}

HostStatus DesktopMode(u16 *width, u16 *height, u16 *bits) {
    // On an injected failure the three outputs are left unwritten.
    if (W.failures & HF_DISPLAY_MODE) return HOST_FAILED;
    *width = W.width;
    *height = W.height;
    *bits = W.bits;
    return HOST_OK;
}

HostStatus NetworkOpen() {
    if (W.failures & HF_NETWORK) return HOST_FAILED;
    W.networkOpen = true;
    return HOST_OK;
}

void NetworkClose() {
    W.networkOpen = false;
}

} // namespace headless

void HeadlessSetDesktopMode(u16 width, u16 height, u16 bits) {
    W.width = width;
    W.height = height;
    W.bits = bits;
}

void HeadlessPostQuit() {
    headless::MessagePost(HostMessage{HM_QUIT, 0});
}

void HeadlessPostKeyDown(u32 virtualKey) {
    headless::MessagePost(HostMessage{HM_KEYDOWN, virtualKey});
}

void HeadlessSetActive(bool active) {
    // The focus changes before the message is queued, so a program handling the activation already
    // finds the input devices in the new state.
    hostinput::OnFocus(active);
    headless::MessagePost(HostMessage{HM_ACTIVATE, active ? 1u : 0u});
}

void HeadlessFail(u32 failures) {
    // Replaces the whole set: several failures must be combined in one call, and 0 clears them.
    W.failures = failures;
}

i32 HeadlessDisplayDevice() {
    return W.displayDevice;
}

std::string HeadlessWindowTitle() {
    return W.title;
}

bool HeadlessCursorShown() {
    return W.cursorShown;
}

std::string HeadlessReportShowing() {
    return W.report;
}

// Refers to the live history, which later reports extend and ResetWindow empties; copy it to keep
// a snapshot.
const std::vector<std::string> &HeadlessReportsShown() {
    return W.reports;
}
