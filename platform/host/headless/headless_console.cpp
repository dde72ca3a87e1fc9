// Headless console: every write kept as one entry (and echoed to the error
// stream, the log's place, when a program asks for it), input characters taken
// from a script.
#include <cstdio>
#include <string>
#include <vector>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

// A long run writes without end: past this the older half of the lines goes.
constexpr size_t LINES_KEPT = 1 << 16;

struct ConsoleState {
    bool open = false;
    bool echo = false;
    std::vector<std::string> output;
    std::string input;
    size_t inputPos = 0;
};
ConsoleState C;

} // namespace

namespace headless {

// The echo switch belongs to the program, not to the backend's state.
void ResetConsole() {
    bool echo = C.echo;
    C = ConsoleState();
    C.echo = echo;
}

HostStatus ConsoleOpen() {
    C.open = true;
    return HOST_OK;
}

void ConsoleClose() {
    C.open = false;
}

void ConsoleWrite(const char *text) {
    if (!text) return;
    if (C.output.size() >= LINES_KEPT)
        C.output.erase(C.output.begin(), C.output.begin() + (std::ptrdiff_t)(LINES_KEPT / 2));
    C.output.emplace_back(text);
    if (C.echo) fputs(text, stderr);
}

i32 ConsoleReadChar() {
    if (C.inputPos < C.input.size()) {
        NoteProgress();
        return (u8)C.input[C.inputPos++];
    }
    NoteEmptyRead("console");
    return -1;
}

i32 ConsoleCharWaiting() {
    if (C.inputPos < C.input.size()) return 1;
    NoteEmptyRead("console");
    return 0;
}

bool EchoOn() {
    return C.echo;
}

} // namespace headless

void HeadlessConsoleInput(const std::string &text) {
    C.input.erase(0, C.inputPos);
    C.inputPos = 0;
    C.input += text;
    headless::NoteProgress();
}

const std::vector<std::string> &HeadlessConsoleOutput() {
    return C.output;
}

std::string HeadlessConsoleText() {
    std::string all;
    for (const std::string &piece : C.output) all += piece;
    return all;
}

void HeadlessClearConsole() {
    C.output.clear();
}

void HeadlessSetEcho(bool on) {
    C.echo = on;
}
