// Presenting windows (flip or blit), screen dumps to raw files, a 16-bit picture
// loaded straight into a window, and the fade of a 16-bit window to black.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/paths.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/window.h"
#include "platform/display.h"

namespace {

constexpr u32 PICTURE_HEADER_BYTES = 12;
constexpr u16 PICTURE_HAS_PALETTE = 1;
constexpr i32 FADE_FIRST_LEVEL = 255;
constexpr i32 FADE_PASSES = 56;

u16 Word(const u8 *bytes) {
    return (u16)(bytes[0] | bytes[1] << 8);
}

// One 16-bit pixel scaled by level / 256 in the window's own format.
u16 ScalePixel(u16 p, u32 level, bool rgb555) {
    if (rgb555) {
        u32 r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        u32 sr = ColourTableRed[r][level] >> 11;
        u32 sg = (ColourTableGreen[g << 1][level] >> 5) >> 1;
        u32 sb = ColourTableBlue[b][level];
        return (u16)(sr << 10 | sg << 5 | sb);
    }
    return (u16)(ColourTableRed[p >> 11][level] | ColourTableGreen[(p >> 5) & 63][level] |
                 ColourTableBlue[p & 31][level]);
}

} // namespace

i16 DumpWindow(u16 window) {
    Window *w = WindowPointer(window);
    if (!w) {
        ErrorMessage("Cannot dump an unopened window.", "", ERR_SERIOUS, EC_WINDOWS);
        return -1;
    }
    // Only a drawing state aimed at this window follows it to its next buffer.
    bool target = DrawBuffer && DrawBuffer == w->Platform.DrawAddress;
    if (SystemFlags & SF_WINDOWED)
        WBlitWindow(w);
    else
        WFlipScreen(w);
    u8 *next = WGetDrawBuffer(w);
    if (target) DrawBuffer = next;
    return 0;
}

// The rows come from the buffer being drawn, each Pitch bytes after the last.
i16 SaveWindow(u16 window, const char *name) {
    Window *w = WindowPointer(window);
    if (!w || !name) return -1;
    char fileName[256];
    if (strlen(name) >= sizeof fileName) return -1;
    strcpy(fileName, name);
    if (MakeUniqueFileName(fileName, sizeof fileName) != 0) return -1;
    u16 handle = FileOpen(fileName, "wb");
    if (handle == NO_HANDLE) return -1;
    const u8 *pixels = WGetDrawBuffer(w);
    u32 rowBytes = (u32)w->Width * ((w->Bits + 7u) / 8u);
    i16 result = pixels ? 0 : -1;
    for (u32 y = 0; pixels && y < w->Height; ++y) {
        if (FileWrite(handle, pixels + (size_t)y * w->Pitch, rowBytes) != rowBytes) {
            result = -1;
            break;
        }
    }
    FileClose(handle);
    return result;
}

// A 16-bit picture without palette, cut to the window; the rest of each wider
// row is skipped so the next row starts where it should.
i16 LoadScreenPicture(const char *name, u16 window) {
    Window *w = WindowPointer(window);
    if (!w || !name) return -1;
    u16 handle = FileOpen(name, "rb");
    if (handle == NO_HANDLE) return -1;
    u8 header[PICTURE_HEADER_BYTES];
    i16 result = -1;
    u8 *pixels = WGetDrawBuffer(w);
    if (pixels && w->Bits == 16 &&
        FileRead(handle, header, PICTURE_HEADER_BYTES) == PICTURE_HEADER_BYTES &&
        Word(header + 2) == 16 && !(Word(header) & PICTURE_HAS_PALETTE)) {
        u32 width = Word(header + 4), height = Word(header + 6);
        u32 rows = height < w->Height ? height : w->Height;
        u32 copy = (width < w->Width ? width : w->Width) * 2;
        u32 skip = width * 2 - copy;
        result = 0;
        for (u32 y = 0; y < rows; ++y) {
            if (FileRead(handle, pixels + (size_t)y * w->Pitch, copy) != copy ||
                (skip && FileSeek(handle, (i32)skip, 1) != 0)) {
                result = -1;
                break;
            }
        }
    }
    FileClose(handle);
    return result;
}

// Each pass scales the previous pass's picture into the buffer being drawn and
// presents it, so with flipping both buffers carry the fade in turn.
i16 FadeOutPort16(u16, u16 window) {
    Window *w = WindowPointer(window);
    if (!w) {
        ErrorMessage("Cannot dump an unopened window.", "", ERR_SERIOUS, EC_WINDOWS);
        return -1;
    }
    if (w->Bits != 16) return -1;
    bool rgb555 = (SystemFlags & SF_SHOW_555) != 0;
    const u8 *source = WGetDrawBuffer(w);
    for (i32 pass = 0; pass < FADE_PASSES && source; ++pass) {
        u32 level = (u32)(FADE_FIRST_LEVEL - pass);
        u8 *target = WGetDrawBuffer(w);
        if (!target) break;
        for (u32 y = 0; y < w->Height; ++y) {
            const u8 *in = source + (size_t)y * w->Pitch;
            u8 *out = target + (size_t)y * w->Pitch;
            for (u32 x = 0; x < w->Width; ++x) {
                u16 p = (u16)(in[x * 2] | in[x * 2 + 1] << 8);
                u16 q = ScalePixel(p, level, rgb555);
                out[x * 2] = (u8)q;
                out[x * 2 + 1] = (u8)(q >> 8);
            }
        }
        DumpWindow(window);
        source = target;
    }
    return 0;
}
