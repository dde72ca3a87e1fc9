// SDL backend window: the main window (made hidden, shown on request), its
// message queue fed by the event pump, the console on the standard streams,
// message boxes and choice lists (on the console when there is no window).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "platform/host/host_input.h"
#include "platform/host/sdl/sdl.h"
#include "platform/host/sdl/sdl_internal.h"

namespace {

constexpr int INITIAL_SIZE = 32;
constexpr size_t MAX_MESSAGES = 1024;

struct WindowState {
    SDL_Window *window = nullptr;
    std::deque<HostMessage> messages;
    bool consoleOpen = false;
    i32 consoleAhead = -1; // a character the waiting test read, not yet taken
};
WindowState W;

// Reads one line from the standard input; false at its end.
bool ReadLine(std::string *line) {
    line->clear();
    int c;
    while ((c = fgetc(stdin)) != EOF && c != '\n') *line += (char)c;
    return c != EOF || !line->empty();
}

HostStatus ChooseOnConsole(const HostChoice *choice, i32 *selected) {
    printf("%s\n%s\n", choice->caption ? choice->caption : "",
           choice->prompt ? choice->prompt : "");
    for (u32 i = 0; i < choice->count; ++i) printf("  %u. %s\n", i + 1, choice->lines[i]);
    printf("Number and Enter for OK, Enter alone for OK with none chosen, c to cancel: ");
    fflush(stdout);
    std::string line;
    if (!ReadLine(&line) || line == "c" || line == "C") return HOST_FAILED;
    char *end;
    long n = strtol(line.c_str(), &end, 10);
    *selected = (*end == 0 && n >= 1 && (u32)n <= choice->count) ? (i32)(n - 1) : -1;
    return HOST_OK;
}

} // namespace

namespace sdlhost {

SDL_Window *MainWindow() {
    return W.window;
}

// The class name is the window's class for the desktop (X11 WM_CLASS); SDL
// reads it when video starts, so it is set first. Video is started once and
// kept for the rest of the run.
bool StartVideo(const char *className) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return StartSubsystem(SDL_INIT_EVENTS);
    if (className && *className) {
        setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", className, 0);
        SDL_SetHint(SDL_HINT_APP_NAME, className);
    }
    return StartSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

HostStatus WindowCreate(const char *className, const char *title) {
    if (W.window) {
        SDL_SetWindowTitle(W.window, title ? title : "");
        return HOST_OK;
    }
    if (!StartVideo(className)) return HOST_FAILED;
    W.window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         INITIAL_SIZE, INITIAL_SIZE, SDL_WINDOW_HIDDEN);
    return W.window ? HOST_OK : HOST_FAILED;
}

HostStatus WindowSetTitle(const char *text) {
    if (!W.window) return HOST_FAILED;
    SDL_SetWindowTitle(W.window, text ? text : "");
    return HOST_OK;
}

// Showing the window the first time makes the program the active one.
void WindowShow(i32 show) {
    if (!W.window) return;
    bool shown = (SDL_GetWindowFlags(W.window) & SDL_WINDOW_SHOWN) != 0;
    if (show && !shown) {
        SDL_ShowWindow(W.window);
        SDL_RaiseWindow(W.window);
        MessagePost(HostMessage{HM_ACTIVATE, HasFocus() ? 1u : 0u});
    } else if (!show && shown) {
        SDL_HideWindow(W.window);
    }
}

void WindowShowCursor(i32 show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

HostStatus MessageBox(const char *text, const char *caption) {
    HoldPointer(false);
    const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "",
                                               text ? text : "", W.window);
    HoldPointer(hostinput::MouseAcquired());
    if (shown == 0) return HOST_OK;
    fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return HOST_OK;
}

i32 MessagePoll(HostMessage *message) {
    Pump();
    if (W.messages.empty()) return 0;
    *message = W.messages.front();
    W.messages.pop_front();
    return 1;
}

// Letters typed while nobody pumps messages (a key wait reads only the key
// buffer) must not pile up without end; other messages are always kept.
void MessagePost(HostMessage message) {
    if (message.kind == HM_KEYDOWN && W.messages.size() >= MAX_MESSAGES) return;
    W.messages.push_back(message);
}

// One button per line and a Cancel button; closing the box (which answers no
// button) is Cancel too.
HostStatus ChooseFromList(const HostChoice *choice, i32 *selected) {
    const int okNone = (int)choice->count, cancel = okNone + 1;
    std::vector<SDL_MessageBoxButtonData> buttons;
    if (choice->count == 0)
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, okNone, "OK"});
    for (u32 i = 0; i < choice->count; ++i) buttons.push_back({0, (int)i, choice->lines[i]});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, cancel, "Cancel"});
    SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                              W.window,
                              choice->caption ? choice->caption : "",
                              choice->prompt ? choice->prompt : "",
                              (int)buttons.size(),
                              buttons.data(),
                              nullptr};
    int pressed = -1;
    HoldPointer(false);
    const bool shown = SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowMessageBox(&box, &pressed) == 0;
    HoldPointer(hostinput::MouseAcquired());
    if (!shown) return ChooseOnConsole(choice, selected);
    if (pressed < 0 || pressed == cancel) return HOST_FAILED;
    *selected = pressed < okNone ? pressed : -1;
    return HOST_OK;
}

HostStatus ConsoleOpen() {
    W.consoleOpen = true;
    return HOST_OK;
}

void ConsoleClose() {
    W.consoleOpen = false;
}

// The console is the program's log: the error stream, apart from what the
// program prints as its results.
void ConsoleWrite(const char *text) {
    if (text) fputs(text, stderr);
}

i32 ConsoleReadChar() {
    if (W.consoleAhead >= 0) {
        i32 c = W.consoleAhead;
        W.consoleAhead = -1;
        return c;
    }
    unsigned char c;
    return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

// Input at its end polls as readable for ever (/dev/null, a finished pipe), so
// a character is only waiting once it has been read: it is kept for the next
// read, and the end of input is no character waiting.
i32 ConsoleCharWaiting() {
    if (W.consoleAhead >= 0) return 1;
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0 || !(in.revents & POLLIN)) return 0;
    unsigned char c;
    if (read(STDIN_FILENO, &c, 1) != 1) return 0;
    W.consoleAhead = c;
    return 1;
}

} // namespace sdlhost

SDL_Window *SdlWindow() {
    return W.window;
}
