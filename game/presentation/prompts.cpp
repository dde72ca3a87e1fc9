// Shaded text, centred prompts, key waits and the yes/no question.
#include "game/presentation/prompts.h"
#include "engine/core/keys.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/messages.h"
#include "game/presentation/window_text_port.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "platform/platform.h"

namespace {

// Draws text on a shaded strip and waits for keys, alone or combined into prompts and a yes/no
// question. A prompt is put into both buffers first, because the wait presents the window again on
// every pass and would otherwise flip to one without it. The waits pass over key releases and turn
// a request to quit into a key of the caller's choice, so no wait outlasts it.
constexpr u8 NO_KEY = 49;
constexpr u32 TIMED_PASSES = 200;
constexpr u32 TIMED_PASS_MS = 20;

i32 Width(const char *text, u16 font) { return font == 0xFFFF ? 0 : StringWidth(text, font); }
i32 Height(const char *text, u16 font) { return font == 0xFFFF ? 0 : StringHeight(text, font); }

// An x of -1 centres the text in the race view and a y of -1 puts it 32 above the bottom. The
// strip is shaded before the text is drawn, so the text itself is not shaded.
void ShadedText(const char *text, i32 x, i32 y, u16 font, bool shade) {
    const i32 w = Width(text, font), h = Height(text, font);
    if (x == -1) x = (RaceViewWidth - w) / 2;
    if (y == -1) y = RaceViewHeight - 32;
    // The strip reaches 2 pixels left of the text and 3 right: text 50 wide at 100 is shaded from
    // 98 to 152. A negative table means no shading.
    if (shade && GameShadeTable >= 0) ShadeRectangle(x - 2, y, w + 5, h, GameShadeTable);
    if (font != 0xFFFF) DrawString(text, x, y, font, 1);
}

void DrawBoxAt(const char *text, u16 window, u16 font, i32 x, i32 y) {
    const Window *w = WindowPointer(window);
    if (!w) return;
    // Resolved here against the window, since ShadedText would centre on the race view instead.
    if (x == -1) x = (w->Width - Width(text, font)) / 2;
    if (y == -1) y = (w->Height - Height(text, font)) / 2;
    // Both buffers of a flipping window hold the box, each shaded once.
    for (int buffer = 0; buffer < 2; ++buffer) {
        {
            // The inner block ends the port's life before the window is presented.
            WindowTextPort drawing(window);
            if (drawing.Open()) ShadedText(text, x, y, font, true);
        }
        DumpWindow(window);
    }
}

// One pass of a wait: the window shown again and a vertical blank waited.
// True with the first key pressed in *scan (releases are passed over); a
// request to quit gives quitKey.
bool KeyAfterPass(u16 window, u8 quitKey, u8 *scan) {
    if (WindowPointer(window)) DumpWindow(window);
    WWaitVerticalBlank();
    WProcessMessages();
    if (WQuitRequested()) {
        *scan = quitKey;
        return true;
    }
    while (KeyHit()) {
        const u8 key = ReadScanCode(quitKey);
        // The top bit marks a release; without this test, letting go of an earlier key would end
        // the wait.
        if (key & 0x80) continue;
        *scan = key;
        return true;
    }
    return false;
}

}  // namespace

void DrawShadedText(const char *text, i16 x, i16 y, u16 font) { ShadedText(text, x, y, font, true); }

void DrawPanelShadedText(const char *text, i16 x, i16 y, u16 font) {
    ShadedText(text, x, y, font, GlobalInfo.FilterPanel != 0);
}

void DrawCentredText(const char *text, u16 window, u16 font) { DrawBoxAt(text, window, font, -1, -1); }

u8 WaitForScreenKey(u16 window) {
    u8 scan = 0;
    while (!KeyAfterPass(window, SC_ESCAPE, &scan)) {
    }
    return scan & 127;
}

// Gives up after 200 passes of 20 ms, about four seconds plus drawing time, and returns 0.
u8 WaitForScreenKeyTimed(u16 window) {
    for (u32 pass = 0; pass < TIMED_PASSES; ++pass) {
        u8 scan = 0;
        if (WindowPointer(window)) DumpWindow(window);
        Wait(TIMED_PASS_MS);
        WProcessMessages();
        if (WQuitRequested()) return SC_ESCAPE;
        while (KeyHit()) {
            scan = ReadScanCode(SC_ESCAPE);
            if (!(scan & 0x80)) return scan & 127;
        }
    }
    return 0;
}

u8 ShowTextAndWaitForKey(const char *text, u16 window, u16 font) {
    DrawCentredText(text, window, font);
    return WaitForScreenKey(window);
}

u8 YesKeyForLanguage(u32 language) {
    static const u8 yes[4] = {21, 24, 36, 31};
    // A language beyond the table uses the first entry.
    return language < 4 ? yes[language] : yes[0];
}

i16 AskYesNoAt(const char *text, u16 window, u16 font, i16 x, i16 y) {
    DrawBoxAt(text, window, font, x, y);
    const u8 yes = YesKeyForLanguage(UserData.Language);
    // Keys other than yes and no are ignored and the wait goes on. NO_KEY is also the quit key
    // here, so a request to quit answers 0.
    for (;;) {
        u8 scan = 0;
        if (!KeyAfterPass(window, NO_KEY, &scan)) continue;
        if (scan == yes) return 1;
        if (scan == NO_KEY) return 0;
    }
}

i16 AskYesNo(const char *text, u16 window, u16 font) { return AskYesNoAt(text, window, font, -1, -1); }

i16 AskYesNo(const char *question) { return AskYesNo(question, RaceWindow, HudFont); }
