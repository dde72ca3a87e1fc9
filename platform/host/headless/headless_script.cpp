// Headless timed input script: key, mouse and joystick events held until the
// virtual clock reaches their millisecond, and the reader of the script files
// programs are driven by ("<ms> key|up <scan>", "<ms> mouse <dx> <dy> <b>",
// "<ms> joy <n> <x> <y> <b>").
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

// The largest u64, so an empty queue compares as later than a clock target and HeadlessAdvance
// needs no separate test for it.
constexpr u64 NO_EVENT = ~(u64)0;
// A script is a few thousand lines at most; anything far larger is not a script.
constexpr long MAX_SCRIPT_BYTES = 16L << 20;

struct ScriptState {
    std::deque<HeadlessScriptEvent> pending; // in order of their millisecond
};
ScriptState S;

u64 MicrosecondsOf(const HeadlessScriptEvent &e) {
    // Widened before multiplying: 4294968 ms is 4294968000 microseconds, which no longer fits 32
    // bits.
    return (u64)e.ms * 1000;
}

// Hands the event to the same calls a test makes directly. A joystick event goes through
// HeadlessSetJoystick and so also centres the hat.
void Apply(const HeadlessScriptEvent &e) {
    switch (e.kind) {
    case HEADLESS_SCRIPT_KEY_DOWN: HeadlessPressKey(e.scan); break;
    case HEADLESS_SCRIPT_KEY_UP: HeadlessReleaseKey(e.scan); break;
    case HEADLESS_SCRIPT_MOUSE: HeadlessMoveMouse(e.x, e.y, e.buttons); break;
    case HEADLESS_SCRIPT_JOYSTICK: HeadlessSetJoystick(e.index, e.x, e.y, e.buttons); break;
    default: break;
    }
}

// A whole decimal (or 0x hexadecimal) number within [low, high].
bool Number(const char *text, i64 low, i64 high, i64 *value) {
    if (!text) return false;
    // strtoll reports overflow through errno and does not clear it on success, so an older error
    // would otherwise refuse a good number.
    errno = 0;
    char *end = nullptr;
    long long v = strtoll(text, &end, 0);
    // Refuses text without digits and text with anything left over, such as "12x". The value is
    // written only on success.
    if (errno || end == text || *end || v < low || v > high) return false;
    *value = v;
    return true;
}

// One script line into an event; the reason it is refused otherwise.
bool ParseLine(char *line, HeadlessScriptEvent *e, const char **why) {
    // The longest form has six words. A seventh is still stored and refused later by the field
    // count; an eighth is refused in the loop.
    const char *word[7] = {};
    u32 words = 0;
    // strtok writes terminators into the line, so the caller must pass a writable buffer; the
    // words point into it and live only as long as it does.
    for (char *t = strtok(line, " \t"); t; t = strtok(nullptr, " \t")) {
        if (words == 7) {
            *why = "too many fields";
            return false;
        }
        word[words++] = t;
    }
    i64 v[5] = {};
    *e = HeadlessScriptEvent{};
    if (!Number(word[0], 0, 0xFFFFFFFFLL, &v[0])) {
        *why = "bad millisecond";
        return false;
    }
    e->ms = (u32)v[0];
    const char *verb = word[1] ? word[1] : "";
    u32 wanted;
    if (!strcmp(verb, "key") || !strcmp(verb, "up")) {
        // Only "key" and "up" get here, so the first letter tells them apart.
        e->kind = verb[0] == 'k' ? HEADLESS_SCRIPT_KEY_DOWN : HEADLESS_SCRIPT_KEY_UP;
        wanted = 3;
    } else if (!strcmp(verb, "mouse")) {
        e->kind = HEADLESS_SCRIPT_MOUSE;
        wanted = 5;
    } else if (!strcmp(verb, "joy")) {
        e->kind = HEADLESS_SCRIPT_JOYSTICK;
        wanted = 6;
    } else {
        *why = "unknown event";
        return false;
    }
    // The count includes the millisecond and the verb: "100 key 30" has three words. Checking it
    // here means the fields read below are all present.
    if (words != wanted) {
        *why = "wrong number of fields";
        return false;
    }
    bool ok = true;
    switch (e->kind) {
    case HEADLESS_SCRIPT_KEY_DOWN:
    case HEADLESS_SCRIPT_KEY_UP:
        // The range check makes the narrowing to u8 lossless; a refused number leaves the zero v
        // started with.
        ok = Number(word[2], 0, 255, &v[1]);
        e->scan = (u8)v[1];
        break;
    case HEADLESS_SCRIPT_MOUSE:
        ok = Number(word[2], INT32_MIN, INT32_MAX, &v[1]) &&
             Number(word[3], INT32_MIN, INT32_MAX, &v[2]) && Number(word[4], 0, 0xFFFFFFFFLL, &v[3]);
        e->x = (i32)v[1];
        e->y = (i32)v[2];
        e->buttons = (u32)v[3];
        break;
    default:
        ok = Number(word[2], 0, HEADLESS_SCRIPT_JOYSTICKS - 1, &v[1]) &&
             Number(word[3], INT32_MIN, INT32_MAX, &v[2]) &&
             Number(word[4], INT32_MIN, INT32_MAX, &v[3]) && Number(word[5], 0, 0xFFFFFFFFLL, &v[4]);
        e->index = (i32)v[1];
        e->x = (i32)v[2];
        e->y = (i32)v[3];
        e->buttons = (u32)v[4];
        break;
    }
    if (!ok) *why = "bad value";
    return ok;
}

// Without a list to collect them, reports go to stderr. The text brings its own newline.
void Report(std::vector<std::string> *reports, const char *text) {
    if (reports)
        reports->push_back(text);
    else
        fputs(text, stderr);
}

} // namespace

namespace headless {

void ResetScript() {
    S.pending.clear();
}

u64 NextScriptEvent() {
    return S.pending.empty() ? NO_EVENT : MicrosecondsOf(S.pending.front());
}

void ApplyScriptEvents(u64 now) {
    while (!S.pending.empty() && MicrosecondsOf(S.pending.front()) <= now) {
        HeadlessScriptEvent e = S.pending.front();
        // Removed before it is applied, so the queue no longer holds the event while its effect
        // runs.
        S.pending.pop_front();
        Apply(e);
    }
}

} // namespace headless

void HeadlessScriptInput(const std::vector<HeadlessScriptEvent> &events) {
    // Stable by millisecond: events of one millisecond keep the order given,
    // after those already waiting for it.
    for (const HeadlessScriptEvent &e : events) {
        // Finds the first waiting event that is strictly later: with 10, 20 and 30 waiting, a new
        // 20 goes between 20 and 30. The search needs the queue sorted, and is repeated for each
        // event because inserting invalidates deque iterators.
        auto at = std::upper_bound(S.pending.begin(), S.pending.end(), e,
                                   [](const HeadlessScriptEvent &a, const HeadlessScriptEvent &b) {
                                       return a.ms < b.ms;
                                   });
        S.pending.insert(at, e);
    }
    // Those whose moment has already come apply now.
    headless::ApplyScriptEvents(HeadlessNow());
}

u32 HeadlessScriptPending() {
    return (u32)S.pending.size();
}

void HeadlessClearScript() {
    // Drops only what is waiting; keys already pressed by the script stay down.
    headless::ResetScript();
}

// Appends the good lines to events and returns how many were refused; one bad line does not stop
// the rest.
u32 HeadlessParseScript(const std::string &text, std::vector<HeadlessScriptEvent> *events,
                        std::vector<std::string> *reports) {
    u32 bad = 0, number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so reports give the line's true
        // place in the text.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        HeadlessScriptEvent e;
        const char *why = "bad value"; // a NUL byte inside the line
        // A NUL would end the string early for strtok and hide the rest of the line, so such a
        // line is refused whole.
        bool binary = line.find('\0') != std::string::npos;
        if (!binary && ParseLine(line.data(), &e, &why)) {
            events->push_back(e);
            continue;
        }
        ++bad;
        char report[160];
        snprintf(report, sizeof report, "Input script line %u ignored: %s\n", number, why);
        Report(reports, report);
    }
    return bad;
}

// Returns -1 when the file cannot be opened or is too large, with events untouched; otherwise the
// number of refused lines, 0 when all were accepted.
i32 HeadlessReadScript(const char *path, std::vector<HeadlessScriptEvent> *events,
                       std::vector<std::string> *reports) {
    char report[300];
    FILE *f = fopen(path, "rb");
    if (!f) {
        snprintf(report, sizeof report, "Input script %.256s cannot be opened\n", path);
        Report(reports, report);
        return -1;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before appending, so the text held never exceeds 16777216 bytes; a file of
        // exactly that size is accepted.
        if ((long)(text.size() + got) > MAX_SCRIPT_BYTES) {
            fclose(f);
            snprintf(report, sizeof report, "Input script %.256s is too large\n", path);
            Report(reports, report);
            return -1;
        }
        text.append(chunk, got);
    }
    fclose(f);
    return (i32)HeadlessParseScript(text, events, reports);
}
