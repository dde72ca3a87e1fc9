// Picture screens: pictures from the pictures directory drawn into a window
// with text in the picture-screen fonts, twice, and the loading keep-alive.
#include "game/presentation/picture_screens.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/load_callback.h"
#include "engine/core/timer.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/font.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/prompts.h"
#include "game/presentation/screen_captions.h"
#include "game/presentation/track_files.h"
#include "game/presentation/window_text_port.h"
#include "game/race/race_load.h"
#include "game/race/race_rules.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/text_lines.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/loading_bar.h"
#include "platform/display.h"

namespace {

// Draws full-screen pictures with text over them and presents each screen twice through Twice, so
// the drawing must give the same result on both passes. Screen functions open the picture fonts
// for their own duration, build a path with PicturePath, and put text on top of what DrawPicture
// copied. Separately, StartLoadingDisplay hooks KeepLoadingAlive into the file readers, and it
// redraws the loading window until StopLoadingDisplay unhooks it. The two share the Loading
// record, whose window is NONE while no loading display runs.
constexpr u16 NONE = 0xFFFF;
constexpr u16 RACE_WIN_TRACK = 2;
constexpr u32 RACE_WIN_TICKS = 34300;
// The race description: one item a row from (40, 60).
constexpr i32 ITEM_X = 40, ITEM_TOP = 60, ITEM_ROW = 24;

// The four fonts of the picture screens, open for one screen.
enum { TEXT_FONT, TITLE_FONT, HEADING_FONT, SMALL_FONT, PICTURE_FONTS };
const char *const FontNames[PICTURE_FONTS] = {"font1.fff", "10x12f.fff", "10x12.fff", "smlfont.fff"};

// Holds the four fonts open for one scope, so they are closed on every way out of the function. Do
// not copy it: both copies would close the same handles.
struct PictureFonts {
    u16 handle[PICTURE_FONTS];
    PictureFonts() {
        char path[FONT_NAME_BYTES];
        for (int k = 0; k < PICTURE_FONTS; ++k) {
            snprintf(path, sizeof path, "%sz%cfonts%c%s", GetZInstallPath(), '\\', '\\', FontNames[k]);
            handle[k] = OpenFont(path, NONE, OF_LOAD_NOW);
        }
    }
    ~PictureFonts() {
        for (u16 h : handle)
            if (h != NONE) CloseFont(h);
    }
};

struct LoadingDisplay {
    u16 window;
    u32 lastRefresh;
};
LoadingDisplay Loading = {NONE, 0};

// Takes a missing font and null or empty text without drawing, so callers need not check them.
void Text(const char *text, i32 x, i32 y, u16 font) {
    if (font != NONE && text && *text) DrawString(text, x, y, font, 1);
}

// A missing font measures 0, which keeps the layout sums valid without it.
i32 TextWidth(const char *text, u16 font) { return font == NONE ? 0 : StringWidth(text, font); }
i32 TextHeight(const char *text, u16 font) { return font == NONE ? 0 : StringHeight(text, font); }

// Draws the screen into both buffers: the routine draws one buffer.
template <typename F> void Twice(u16 window, F draw) {
    // The whole screen is drawn again for the second buffer, since presenting may flip to one that
    // still holds older contents.
    for (int buffer = 0; buffer < 2; ++buffer) {
        draw();
        if (WindowPointer(window)) DumpWindow(window);
    }
}

void ReportMissing(const char *format, const char *path) { Error(ERR_MINOR, 0, format, path); }

// Writes the race description down the window, 24 a row from y = 60. A race has ten rows, the last
// at 276; other sessions leave out the lap count and race distance, so their last row is at 228.
void DrawDescription(u16 window, u16 titleFont, u16 headingFont, u16 textFont) {
    WindowTextPort port(window);
    char line[160], value[96];
    i32 y = ITEM_TOP;
    // The row height is fixed and y moves on even for empty text, so a blank track name still
    // keeps its row.
    auto row = [&](const char *text, u16 font) {
        Text(text, ITEM_X, y, font);
        y += ITEM_ROW;
    };
    // Builds its text in line, so the shown text must be in another buffer, which is why callers
    // format into value.
    auto pair = [&](u32 caption, const char *shown, u16 font) {
        snprintf(line, sizeof line, "%s %s", GameText(caption), shown);
        row(line, font);
    };
    const GameConfigRecord &c = GameConfig;
    row(SessionNameText(), textFont);
    row(GameText(TEXT_LOADING_HEADING), headingFont);
    snprintf(line, sizeof line, "%s %s", DifficultyText(c.Difficulty), GameTypeText(c.GameType));
    row(line, titleFont);
    pair(TEXT_TYRE_WEAR, GameText(c.TyreWear ? TEXT_YES : TEXT_NO), textFont);
    const bool damage = c.RFlagDamageSteer || c.RFlagDamageRadiator || c.RFlagDamageFatal || c.RFlagDamageFaring;
    pair(TEXT_DAMAGE, GameText(damage ? TEXT_YES : TEXT_NO), textFont);
    // The index is checked against the list before use; a track outside it shows an empty row.
    const bool listed = c.Track >= 0 && c.Track < (i32)TRACK_LIST_ENTRIES;
    row(listed ? TrackList[c.Track].RealName : "", headingFont);
    const bool race = c.RaceType == 2;
    const i32 laps = race ? GetRaceLapCount() : 0;
    const i32 lapLength = CurrentTrackInformation.LapLengthInMetres;
    if (race) {
        snprintf(value, sizeof value, "%d", (int)laps);
        pair(TEXT_LAPS_CAPTION, value, textFont);
    }
    FormatDistance(value, lapLength * 100);
    pair(TEXT_LAP_LENGTH, value, textFont);
    if (race) {
        // The product is formed in 64 bits, but the result must still fit 32: 70 laps of 4500
        // metres give 31,500,000.
        FormatDistance(value, (i32)((i64)laps * lapLength * 100));
        pair(TEXT_RACE_DISTANCE, value, textFont);
    }
    FormatBestLapEntry(value, c.Track);
    pair(TEXT_BEST_LAP_CAPTION, value, textFont);
}

// The loading keep-alive, called by the file readers with their count.
void KeepLoadingAlive(u32 counter) {
    // The cheap count test comes first, so most calls return without reading the timer.
    if (counter % 32 != 0 || Loading.window == NONE) return;
    const u32 now = ReadTimer();
    // The unsigned difference stays right when the timer wraps: from 0xFFFFFFFB to 5 is 10 ticks,
    // enough for a refresh.
    if (now - Loading.lastRefresh < 10) return;
    Loading.lastRefresh = now;
    RefreshLoadingBar();
    if (WindowPointer(Loading.window)) DumpWindow(Loading.window);
}

}  // namespace

// The out buffer must hold PICTURE_PATH_BYTES; a longer path is cut to fit.
void PicturePath(char *out, const char *name) {
    char directory[DATA_PATH_BYTES];
    MakeDataPath(directory, "z OW pics ");
    snprintf(out, PICTURE_PATH_BYTES, "%s%s", directory, name);
}

// Copies the picture to the top left of the window's drawing buffer, clipped and not scaled. It
// does not present the window; the caller does that.
i16 DrawPicture(const char *path, u16 window) {
    Window *w = WindowPointer(window);
    if (!w || !FileExists(path)) return -1;
    const u16 picture = LoadBitmap(path, nullptr, nullptr, nullptr, nullptr, 0, 1);
    const Bitmap *b = BitmapPointer(picture);
    if (picture == NONE || !b || !b->Pixels) return -1;
    u8 *target = WGetDrawBuffer(w);
    // The smaller size wins each way: an 800 by 600 picture in a 640 by 480 window copies 480 rows
    // of 640 pixels, while the source still steps a full 800 pixels a row.
    const u32 rows = b->Height < w->Height ? b->Height : w->Height;
    const u16 width = b->Width < w->Width ? b->Width : w->Width;
    const u32 bytes = b->Bits == 8 ? 1 : 2;
    // Row by row: the picture may be wider than the window.
    for (u32 y = 0; target && y < rows; ++y)
        CopyBitmapToSurface(b, b->Pixels + (size_t)y * b->Width * bytes, target + (size_t)y * w->Pitch, b->Bits,
                            w->Bits, width, 1, w->Pitch, 0xFFFFFFFF);
    CloseBitmap(picture);
    return 0;
}

void SimpleShowBuffer(const char *path, u16 window) {
    // Checked before the two passes, so a missing picture is reported once.
    if (!FileExists(path)) {
        ReportMissing("Could not find SimpleShowBuffer pic \"%s\"\n", path);
        return;
    }
    Twice(window, [&] { DrawPicture(path, window); });
}

void ShowPictureWithText(const char *path, u16 window, const char *text, u16 x, u16 y) {
    PictureFonts fonts;
    const u16 font = fonts.handle[TEXT_FONT];
    Twice(window, [&] {
        DrawPicture(path, window);
        const Window *w = WindowPointer(window);
        WindowTextPort port(window);
        // Centring needs the window's width, so it is worked out inside the pass, once the window
        // has been looked up.
        const i32 left = x == 0xFFFF && w ? (w->Width - TextWidth(text, font)) / 2 : x;
        Text(text, left, y, font);
    });
}

// Draws one buffer only and does not present; ShowCaptionedPicture runs it under Twice. The
// description is drawn even when the picture is missing.
void ShowPictureScreen(const char *path, u16 window, u16 titleFont, u16 headingFont, u16 textFont) {
    if (DrawPicture(path, window) != 0) ReportMissing("Bif not found \"%s\"\n", path);
    if (GlobalInfo.UseLoadingText) DrawDescription(window, titleFont, headingFont, textFont);
}

void ShowCaptionedPicture(const char *path, u16 window) {
    PictureFonts fonts;
    Twice(window, [&] {
        ShowPictureScreen(path, window, fonts.handle[TITLE_FONT], fonts.handle[HEADING_FONT],
                          fonts.handle[TEXT_FONT]);
    });
}

void LoadingPicPath(char *out) { PicturePath(out, "demo\\loading.bif"); }

// A missing picture is reported but does not end the screen: the session name and captions are
// still drawn.
void ShowEndingScreen(const char *path, u16 window, bool withCaption) {
    if (!FileExists(path)) ReportMissing("Could not load ending pic \"%s\"\n", path);
    PictureFonts fonts;
    const u16 font = fonts.handle[TEXT_FONT], small = fonts.handle[SMALL_FONT];
    Twice(window, [&] {
        DrawPicture(path, window);
        WindowTextPort port(window);
        const char *session = SessionNameText();
        // Aligned on the right: a name 105 wide starts at 500 and ends at 605.
        Text(session, 605 - TextWidth(session, font), 8, font);
        if (!withCaption) return;
        // The last line at 427, the one before it above.
        const i32 step = TextHeight("A", small) + 4;
        Text(LoadingCaption(1), 135, 427, small);
        Text(LoadingCaption(0), 135, 427 - step, small);
    });
}

void ShowWaitScreen(u16 window) {
    char path[PICTURE_PATH_BYTES];
    PicturePath(path, "wait.bif");
    ShowPictureWithText(path, window, SessionNameText(), 142, 421);
}

void ShowRaceWinScreen(u16 window, u16 a, u16 b) {
    PlayCdTrackTimed(RACE_WIN_TRACK, RACE_WIN_TICKS, RACE_WIN_TRACK, RACE_WIN_TICKS);
    char name[32], path[PICTURE_PATH_BYTES];
    // Taking each number modulo 10 keeps it to one digit: 12 and 3 give "racew23.bif".
    snprintf(name, sizeof name, "racew%d%d.bif", a % 10, b % 10);
    PicturePath(path, name);
    ShowPictureWithText(path, window, SessionNameText(), 142, 421);
}

void ShowEndingPictures(u16 window) {
    char path[PICTURE_PATH_BYTES];
    LoadingPicPath(path);
    ShowEndingScreen(path, window, true);
    // Each screen stays up until a key is pressed, and the next is drawn only then.
    WaitForScreenKey(window);
    for (const char *name : {"ending0.bif", "ending1.bif", "ending.bif"}) {
        PicturePath(path, name);
        ShowEndingScreen(path, window, false);
        WaitForScreenKey(window);
    }
    // The last screen: the captions alone.
    PictureFonts fonts;
    const u16 font = fonts.handle[TEXT_FONT];
    Twice(window, [&] {
        ClearWindow(window);
        WindowTextPort port(window);
        const Window *w = WindowPointer(window);
        const i32 width = w ? w->Width : 640, height = w ? w->Height : 480;
        // The two lines sit about the middle: in a height of 480 with a font 16 high the step is
        // 24, so they start at 216 and 240.
        const i32 step = TextHeight("A", font) + 8;
        for (u16 line = 0; line < 2; ++line)
            Text(LoadingCaption(line), (width - TextWidth(LoadingCaption(line), font)) / 2,
                 height / 2 - step + line * step, font);
    });
    WaitForScreenKey(window);
}

void StartLoadingDisplay() {
    // The record is filled before the callback is set, so the first call already finds its window
    // and a start time.
    Loading = {CurrentWindowNumber, ReadTimer()};
    ResetLoadCallbackCount();
    SetLoadCallback(KeepLoadingAlive);
}

void StopLoadingDisplay() {
    // The callback goes first, so no refresh can run on a cleared record.
    SetLoadCallback(nullptr);
    Loading = {NONE, 0};
}

void RelockPortSurface(u16 window) {
    if (BufferWait) return;
    // Only a lock that succeeded is undone.
    if (LockWindow(window) == 0) UnlockWindow(window);
}
