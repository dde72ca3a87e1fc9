// The intro and outro slide shows.
#include "game/presentation/slides.h"
#include <cstdio>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/display2d/window.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/screen_fades.h"
#include "game/shell/info_records.h"
#include "game/track/track_list.h"
#include "platform/platform.h"

namespace {

// Shows numbered pictures one after another, drawing each while the palette is faded out and then
// polling the keyboard until its time is up or Esc ends the show.
constexpr i16 FADE_SPEED = 64;
constexpr u32 WAIT_PASSES = 100, WAIT_MS = 12;

// True when Esc ended the wait (the screen faded out).
bool WaitOnSlide() {
    for (u32 pass = 0; pass < WAIT_PASSES; ++pass) {
        Wait(WAIT_MS);
        // The inner loop empties the key queue on each pass, so other keys are dropped without
        // shortening the slide.
        while (KeyHit())
            if ((GetKey() & 0xFF) == SC_ESCAPE) {
                FadeScreenOut(FADE_SPEED);
                return true;
            }
    }
    return false;
}

}  // namespace

void SlidePath(char *out, u32 bytes, bool intro, u32 slide) {
    snprintf(out, bytes, "%sz%c%s%cpics%cdemo%c%s%d%d.bif", GetZInstallPath(), '\\', "OW", '\\', '\\', '\\',
             intro ? "front" : "back", (int)UserData.Language, (int)slide);
}

void ShowDemoPictures(u16 window, u16 intro) {
    char path[PICTURE_PATH_BYTES];
    u32 slide = 0;
    SlidePath(path, sizeof path, intro != 0, slide);
    // The first missing number ends the show, and a missing slide 0 means nothing is faded or
    // drawn.
    while (FileExists(path)) {
        FadeScreenOut(FADE_SPEED);
        DrawPicture(path, window);
        if (WindowPointer(window)) DumpWindow(window);
        FadeScreenIn(FADE_SPEED);
        // The next path is built before the wait, ready for the loop's test.
        SlidePath(path, sizeof path, intro != 0, ++slide);
        if (WaitOnSlide()) return;
    }
}
