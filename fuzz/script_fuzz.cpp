// Fuzz target: any text as the headless host's timed input script (a
// program's --script file), parsed from the text itself or, for a text whose
// length is a multiple of four, read from a file; its events are given to the host and played: the
// virtual clock runs over them (at most a minute) while the engine reads its
// key buffer, the keyboard's state, the mouse and the joysticks. Aborts when
// the skipped lines differ from the reports, or an event is of a kind or for
// a joystick no line can give.
// Seeds: frontend.script
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "engine/display2d/mouse.h"
#include "fuzz/fuzz_support.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr u32 MOST_MS = 60000, STEP_MS = 20;

void Check(const std::vector<HeadlessScriptEvent> &events, u32 skipped, const std::vector<std::string> &reports) {
    if (skipped != reports.size()) abort();
    for (const HeadlessScriptEvent &e : events)
        if (e.kind > HEADLESS_SCRIPT_JOYSTICK || e.index < 0 || e.index >= HEADLESS_SCRIPT_JOYSTICKS) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    OpenKeyboard();
    OpenMouse();
    OpenJoysticks();
    SetMouseRange(640, 480, 10000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 65536) return 0;
    const std::string text((const char *)data, size);
    std::vector<HeadlessScriptEvent> events;
    std::vector<std::string> reports;
    u32 skipped;
    if (size % 4 == 0) {
        if (!WriteScratchFile("input.script", data, size)) return 0;
        const i32 read = HeadlessReadScript("input.script", &events, &reports);
        if (read < 0) return 0;
        skipped = (u32)read;
    } else {
        skipped = HeadlessParseScript(text, &events, &reports);
    }
    Check(events, skipped, reports);
    // The events from now, as a program's script counts them.
    const u32 now = (u32)(HeadlessNow() / 1000);
    u32 last = 0;
    for (HeadlessScriptEvent &e : events) {
        if (e.ms > MOST_MS) e.ms = MOST_MS;
        if (e.ms > last) last = e.ms;
        e.ms += now;
    }
    HeadlessScriptInput(events);
    for (u32 t = 0; t <= last; t += STEP_MS) {
        HeadlessAdvance(STEP_MS * 1000);
        while (KeyHit()) GetKey();
        u8 state[256];
        WGetKeyState(state);
        u16 x, y;
        ReadMousePosition(&x, &y);
        ReadMouseMotion(&x, &y);
        i32 jx, jy;
        WReadJoystick(&jx, &jy);
        WReadJoystick2(&jx, &jy);
    }
    HeadlessClearScript();
    for (u32 scan = 0; scan < 256; ++scan) HeadlessReleaseKey((u8)scan);
    HeadlessMoveMouse(0, 0, 0);
    for (i32 j = 0; j < HEADLESS_SCRIPT_JOYSTICKS; ++j) HeadlessSetJoystick(j, 0, 0, 0);
    ResetFuzzEngine();
    return 0;
}
