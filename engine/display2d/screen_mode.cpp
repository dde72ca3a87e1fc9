// Screen modes: setting a mode, the stack of modes to go back to, the mode table
// the platform fills, and the pixel format and colour key that follow a mode.
#include "engine/display2d/screen_mode.h"
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/screen_palette.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/platform.h"

ScreenMode ScreenModes[MAXSCREENMODES] = {{0, 0, 0, NO_SCREEN_MODE, 0, 0, 0, 0}};
u16 ScreenWidth, ScreenHeight, ScreenBits;
u16 ScreenPixelBytes, ScreenLineBytes;
u16 CurrentModeIndex = NO_SCREEN_MODE;
ScreenMode *CurrentScreenMode;
SavedScreenMode *SavedScreenModes[MAXSAVEDSCREENMODES];

namespace {

struct ScreenState {
    u16 heightBytes;    // height x pixel bytes of the mode in force
    u16 startModeIndex; // the display's mode when the system opened
    u16 modeCount;      // entries listed in ScreenModes
    // Which saved records hold a pushed mode: a mode in force without a number
    // of its own (windowed, or an unlisted desktop) is pushed with Index 0xFFFF,
    // so the Index cannot tell a used record from a free one.
    bool saved[MAXSAVEDSCREENMODES];
    // The colour masks in force before a 5-5-5 mode put its own in their place.
    bool masksKept;
    u32 keptMasks[4];
};
ScreenState S = {0, NO_SCREEN_MODE, 0, {}, false, {}};

constexpr u32 MASKS_555[4] = {0x7C00, 0x3E0, 0x1F, 0};

bool MasksAre(const u32 (&masks)[4]) {
    return ColRMask == masks[0] && ColGMask == masks[1] && ColBMask == masks[2] &&
           ColAMask == masks[3];
}
void SetMasks(const u32 (&masks)[4]) {
    ColRMask = masks[0], ColGMask = masks[1], ColBMask = masks[2], ColAMask = masks[3];
}

void SetModeGlobals(u16 width, u16 height, u16 bits) {
    ScreenBits = bits;
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenPixelBytes = (u16)((bits + 7) / 8);
    ScreenLineBytes = (u16)(width * ScreenPixelBytes);
    S.heightBytes = (u16)(height * ScreenPixelBytes);
}

// The entry of a mode number, when the number names a listed entry.
ScreenMode *EntryOf(u16 index) {
    if (index >= MAXSCREENMODES || index >= S.modeCount) return nullptr;
    return &ScreenModes[index];
}

// A 16-bit mode whose red mask is 0x7C00 is 5-5-5: its own masks, colour key and
// flag. Anything else (5-6-5, or no entry) is taken as 5-6-5 and has the masks
// that were in force before a 5-5-5 mode (the system's pixel format), so no
// 5-5-5 mask outlives its mode; masks someone set meanwhile are left alone.
void ApplyPixelFormat(const ScreenMode *entry) {
    if (entry && entry->RedMask == 0x7C00) {
        if (!S.masksKept) {
            S.keptMasks[0] = ColRMask, S.keptMasks[1] = ColGMask;
            S.keptMasks[2] = ColBMask, S.keptMasks[3] = ColAMask;
            S.masksKept = true;
        }
        SetMasks(MASKS_555);
        ColourKey = 0x7C1F;
        SystemFlags |= SF_SHOW_555;
    } else {
        if (S.masksKept && MasksAre(MASKS_555)) SetMasks(S.keptMasks);
        S.masksKept = false;
        SystemFlags &= ~SF_SHOW_555;
        ColourKey = 0xF81F;
    }
}

} // namespace

void ClearScreenModeTable() {
    S.modeCount = 0;
    ScreenModes[0] = ScreenMode{0, 0, 0, NO_SCREEN_MODE, 0, 0, 0, 0};
}

i16 AddScreenMode(u16 width, u16 height, u16 bits, u16 flags, u32 redMask, u32 greenMask,
                  u32 blueMask) {
    // The last entry stays free for the end mark.
    if (S.modeCount + 1 >= MAXSCREENMODES) return -1;
    u16 index = S.modeCount++;
    ScreenModes[index] =
        ScreenMode{width, height, bits, index, flags, redMask, greenMask, blueMask};
    ScreenModes[index + 1] = ScreenMode{0, 0, 0, NO_SCREEN_MODE, 0, 0, 0, 0};
    return 0;
}

u16 ScreenModeCount() {
    return S.modeCount;
}

ScreenMode *FindScreenMode(u16 width, u16 height, u16 bits) {
    for (u16 i = 0; i < MAXSCREENMODES && ScreenModes[i].Index != NO_SCREEN_MODE; ++i) {
        ScreenMode &m = ScreenModes[i];
        if (m.Width == width && m.Height == height && m.Bits == bits) return &m;
    }
    return nullptr;
}

u16 ScreenModeFlags(u16 width, u16 height, u16 bits) {
    ScreenMode *m = FindScreenMode(width, height, bits);
    return m ? m->Flags : (u16)SMF_NOT_LISTED;
}

u16 CurrentDisplayModeIndex() {
    u16 width, height, bits;
    if (WGetDisplayMode(&width, &height, &bits) != 0) return NO_SCREEN_MODE;
    ScreenMode *m = FindScreenMode(width, height, bits);
    return m ? m->Index : NO_SCREEN_MODE;
}

void NoteStartScreenMode() {
    CurrentModeIndex = S.startModeIndex = CurrentDisplayModeIndex();
    CurrentScreenMode = EntryOf(CurrentModeIndex);
}

u16 OpenScreenModes() {
    for (SavedScreenMode *&saved : SavedScreenModes) {
        saved = (SavedScreenMode *)QMalloc(sizeof(SavedScreenMode),
                                           "Memory for a screen mode structure.");
        if (saved) *saved = SavedScreenMode{NO_SCREEN_MODE, 0, 0, 0, 0, 0, 0};
    }
    for (bool &used : S.saved) used = false;
    u16 width = 0, height = 0, bits = 0;
    if (WGetDisplayMode(&width, &height, &bits) == 0) SetModeGlobals(width, height, bits);
    return ScreenWidth;
}

i16 CloseScreenModes() {
    for (i32 i = MAXSAVEDSCREENMODES - 1; i >= 0; --i) {
        if (SavedScreenModes[i]) QFree(SavedScreenModes[i]);
        SavedScreenModes[i] = nullptr;
        S.saved[i] = false;
    }
    return 0;
}

i16 SetScreenMode(u16 width, u16 height, u16 bits) {
    ScreenMode *entry = nullptr;
    if (!(SystemFlags & SF_WINDOWED)) {
        entry = FindScreenMode(width, height, bits);
        if (!entry) {
            ErrorMessage("Screen mode not recognised.", "", ERR_FATAL, 3);
            return -1;
        }
    }
    i32 result = WOpenScreen(width, height, bits, 1);
    if (result != 0) {
        ErrorMessage("Screen mode not set.", "", ERR_FATAL, 3);
        return (i16)result;
    }

    // Push the mode in force; with every record in use the 16th is overwritten.
    u16 free = MAXSAVEDSCREENMODES - 1;
    for (u16 i = 0; i < MAXSAVEDSCREENMODES; ++i) {
        if (SavedScreenModes[i] && !S.saved[i]) {
            free = i;
            break;
        }
    }
    SavedScreenMode *slot = SavedScreenModes[free];
    S.saved[free] = slot != nullptr;
    if (slot)
        *slot = SavedScreenMode{CurrentModeIndex, ScreenWidth,     ScreenHeight, ScreenBits,
                                ScreenPixelBytes, ScreenLineBytes, S.heightBytes};

    SetModeGlobals(width, height, bits);
    CurrentScreenMode = entry;
    if (entry) CurrentModeIndex = entry->Index;

    // Windowed there is no entry of our own; the mode number in force still
    // names the display's format when it is a listed one.
    ScreenMode *format = EntryOf(CurrentModeIndex);
    if (format)
        Printf("Current Masks : %x : %x : %x\n", format->RedMask, format->GreenMask,
               format->BlueMask);
    ApplyPixelFormat(format);
    return 0;
}

i16 RestoreScreenMode() {
    i32 last = -1;
    for (i32 i = MAXSAVEDSCREENMODES - 1; i >= 0; --i) {
        if (SavedScreenModes[i] && S.saved[i]) {
            last = i;
            break;
        }
    }
    if (last < 0) {
        ErrorMessage("No screen mode set.", "", ERR_MINOR, 3);
        return -1;
    }
    SavedScreenMode *saved = SavedScreenModes[last];
    ScreenWidth = saved->Width;
    ScreenHeight = saved->Height;
    ScreenBits = saved->Bits;
    ScreenPixelBytes = saved->PixelBytes;
    ScreenLineBytes = saved->LineBytes;
    S.heightBytes = saved->HeightBytes;
    ScreenMode *entry = FindScreenMode(ScreenWidth, ScreenHeight, ScreenBits);

    Printf("Setting screen mode..\n");
    if (last != 0)
        WOpenScreen(ScreenWidth, ScreenHeight, ScreenBits, 0);
    else
        WRestoreScreen();
    Printf("...Done.\n");

    CurrentScreenMode = entry;
    CurrentModeIndex = entry ? entry->Index : NO_SCREEN_MODE;
    saved->Index = NO_SCREEN_MODE;
    S.saved[last] = false;
    // The restored mode brings its own pixel format back.
    ApplyPixelFormat(entry);
    return 0;
}

void ClearScreen() {
    Window *w = CurrentWindow;
    if (!w) return;
    WClearWindow(w, 0, 0, (i32)ScreenWidth - 1, (i32)ScreenHeight - 1, 0);
    WFlipScreen(w);
}

void ResetDisplayDefaults() {
    CurrentWindow = nullptr;
    CurrentWindowNumber = NO_HANDLE;
    ClearDrawTarget();
    ResetPaletteFade();
    // The colour key is back to 5-6-5's; the format flag goes with it, and the
    // masks are the system's own again.
    SystemFlags &= ~SF_SHOW_555;
    S.masksKept = false;
}
