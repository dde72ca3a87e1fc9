// SDL backend display: a virtual list of modes (the game's resolutions at 8, 16
// and 32 bits and the desktop mode), full screen as a desktop-sized window with
// the picture scaled and letterboxed, surfaces in memory, and presenting by
// uploading a surface into a streaming texture (8-bit through its palette), at
// most one frame per two ticks of the game's clock.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "platform/host/display_modes.h"
#include "platform/host/memory_surface.h"
#include "platform/host/report_box.h"
#include "platform/host/sdl/sdl.h"
#include "platform/host/sdl/sdl_internal.h"

namespace {

struct Resolution {
    u16 width, height;
};
const Resolution RESOLUTIONS[] = {
    {320, 200}, {320, 240}, {400, 300},  {512, 384},  {640, 400},   {640, 480},   {720, 480},
    {720, 576}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200},
};
const u16 DEPTHS[] = {8, 16, 32};
constexpr u32 R565 = 0xF800, G565 = 0x07E0, B565 = 0x001F;
constexpr u32 R32 = 0xFF0000, G32 = 0xFF00, B32 = 0xFF;
constexpr u32 LINE_ALIGN = 4;
// The race loop steps at least two 10 ms ticks a frame, trusting the flip to
// wait for the display: frames shown faster than this would run races fast.
constexpr u64 FRAME_MICROSECONDS = 20000;

struct DisplayState {
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    Uint32 textureFormat = 0;
    int textureWidth = 0, textureHeight = 0;
    DisplayModes modes;
    std::vector<std::unique_ptr<MemorySurface>> surfaces;
    MemorySurface *showing = nullptr; // the surface whose frame is on the window
    u32 showingBuffer = 0;
    u16 showingWidth = 0, showingHeight = 0;
    std::vector<u32> staging;                // an 8-bit frame through its palette
    int swappedWidth = 0, swappedHeight = 0; // the window's size at the last swap
    int display = 0;                         // the SDL display the device stands for
    SdlFramePacing pacing;                   // frames presented and those held back
    u64 lastFrame = 0;                       // when the last frame was shown (microseconds)
    std::string report;                      // shown over the picture while not empty
    SDL_threadID owner = 0;                  // the thread that draws
};
DisplayState D;

MemorySurface *Of(HostSurface *surface) {
    return LiveSurface(D.surfaces, surface);
}

HostDisplayMode ModeOf(u16 width, u16 height, u16 bits) {
    if (bits == 16) return HostDisplayMode{width, height, bits, R565, G565, B565};
    if (bits == 32) return HostDisplayMode{width, height, bits, R32, G32, B32};
    return HostDisplayMode{width, height, bits, 0, 0, 0};
}

HostStatus Desktop(u16 *width, u16 *height, u16 *bits) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(D.display, &mode) != 0) return HOST_FAILED;
    *width = (u16)mode.w;
    *height = (u16)mode.h;
    // A desktop of 24 colour bits is kept in 32-bit pixels.
    u32 bpp = SDL_BYTESPERPIXEL(mode.format);
    *bits = (u16)(bpp >= 3 ? 32 : bpp * 8);
    return HOST_OK;
}

void BuildModes() {
    std::vector<HostDisplayMode> &list = D.modes.list;
    list.clear();
    for (const Resolution &r : RESOLUTIONS)
        for (u16 bits : DEPTHS) list.push_back(ModeOf(r.width, r.height, bits));
    u16 w, h, bits;
    if (Desktop(&w, &h, &bits) != HOST_OK || DisplayModesFind(D.modes, w, h, bits)) return;
    list.push_back(ModeOf(w, h, bits));
}

// The list is made when first asked for, from the display's desktop mode.
DisplayModes &Modes() {
    if (D.modes.list.empty()) BuildModes();
    return D.modes;
}

// The texture format holding a surface's pixels as they are; 8-bit frames are
// expanded through the palette into 32-bit ones.
Uint32 TextureFormat(const HostSurfaceDesc &desc) {
    if (desc.bits == 8) return SDL_PIXELFORMAT_ARGB8888;
    return SDL_MasksToPixelFormatEnum(desc.bits, desc.redMask, desc.greenMask, desc.blueMask, 0);
}

bool EnsureTexture(Uint32 format, int width, int height) {
    if (D.texture && D.textureFormat == format && D.textureWidth == width &&
        D.textureHeight == height)
        return true;
    if (D.texture) SDL_DestroyTexture(D.texture);
    D.texture = SDL_CreateTexture(D.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    D.textureFormat = format;
    D.textureWidth = width;
    D.textureHeight = height;
    return D.texture != nullptr;
}

// The report box over a picture of the frame's size, in the renderer's
// logical coordinates (the frame's own pixels).
void DrawReport(int width, int height) {
    if (D.report.empty() || width <= 0 || height <= 0) return;
    const std::vector<ReportRect> rects = ReportBoxRects(D.report, (u32)width, (u32)height);
    std::vector<SDL_Rect> run;
    SDL_SetRenderDrawBlendMode(D.renderer, SDL_BLENDMODE_BLEND);
    for (size_t k = 0; k < rects.size(); ++k) {
        const ReportRect &r = rects[k];
        run.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        if (k + 1 < rects.size() && rects[k + 1].colour == r.colour) continue;
        SDL_SetRenderDrawColor(D.renderer, (Uint8)(r.colour >> 16), (Uint8)(r.colour >> 8),
                               (Uint8)r.colour, (Uint8)(r.colour >> 24));
        SDL_RenderFillRects(D.renderer, run.data(), (int)run.size());
        run.clear();
    }
    SDL_SetRenderDrawBlendMode(D.renderer, SDL_BLENDMODE_NONE);
}

// A GL drawable keeps the size it was made at until its first swap after the
// window changed: a frame presented first after a mode set (the window grown from
// its first 32 x 32 to the desktop) reached only the old corner of the screen.
// An empty swap at the window's new size goes first, so the frame is shown whole.
void Draw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(D.renderer, &width, &height);
    SDL_SetRenderDrawColor(D.renderer, 0, 0, 0, 255);
    if (width != D.swappedWidth || height != D.swappedHeight) {
        SDL_RenderClear(D.renderer);
        SDL_RenderPresent(D.renderer);
        D.swappedWidth = width;
        D.swappedHeight = height;
    }
    SDL_RenderClear(D.renderer);
    if (D.texture) SDL_RenderCopy(D.renderer, D.texture, nullptr, nullptr);
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(D.renderer, &logicalW, &logicalH);
    if (logicalW == 0) logicalW = width, logicalH = height;
    DrawReport(logicalW, logicalH);
    SDL_SetRenderDrawColor(D.renderer, 0, 0, 0, 255);
    SDL_RenderPresent(D.renderer);
}

// Holds a frame back until two ticks have passed since the last one was shown;
// vsync, where the display gives it, then waits for the refresh after that.
void PaceFrame() {
    if (D.pacing.presented) {
        const u64 since = sdlhost::ClockMicroseconds() - D.lastFrame;
        if (since < FRAME_MICROSECONDS) {
            std::this_thread::sleep_for(std::chrono::microseconds(FRAME_MICROSECONDS - since));
            ++D.pacing.waited;
        }
    }
}

void FrameShown() {
    D.lastFrame = sdlhost::ClockMicroseconds();
    ++D.pacing.presented;
}

// A frame (flip or blit) is paced; the frame shown again with a new palette is not.
HostStatus Present(MemorySurface &s, u32 buffer, u16 width, u16 height, bool frame) {
    if (!D.renderer) return HOST_FAILED;
    width = width && width < s.desc.width ? width : s.desc.width;
    height = height && height < s.desc.height ? height : s.desc.height;
    Uint32 format = TextureFormat(s.desc);
    if (format == SDL_PIXELFORMAT_UNKNOWN || !EnsureTexture(format, width, height))
        return HOST_FAILED;
    const u8 *pixels = s.memory[buffer].get();
    if (s.desc.bits == 8) {
        D.staging.resize((size_t)width * height);
        for (u32 y = 0; y < height; ++y) {
            const u8 *line = pixels + (size_t)y * s.pitch;
            u32 *out = D.staging.data() + (size_t)y * width;
            for (u32 x = 0; x < width; ++x) {
                const u8 *rgb = s.palette + line[x] * 3;
                out[x] = 0xFF000000u | (u32)rgb[0] << 16 | (u32)rgb[1] << 8 | rgb[2];
            }
        }
        SDL_UpdateTexture(D.texture, nullptr, D.staging.data(), width * 4);
    } else {
        SDL_UpdateTexture(D.texture, nullptr, pixels, (int)s.pitch);
    }
    // The picture keeps its shape in any window: scaled and letterboxed.
    SDL_RenderSetLogicalSize(D.renderer, width, height);
    if (frame) PaceFrame();
    Draw();
    if (frame) FrameShown();
    D.showing = &s;
    D.showingBuffer = buffer;
    D.showingWidth = width;
    D.showingHeight = height;
    return HOST_OK;
}

} // namespace

namespace sdlhost {

// With one display there is one device, the default one. With more, the list is
// the default device (the first display) and then every display in turn, so a
// device index i > 0 is display i - 1.
HostStatus DisplayOpen(i32 device) {
    SDL_Window *window = MainWindow();
    if (!window) return HOST_FAILED;
    D.display = device > 0 && (u32)device < DisplayDeviceCount() ? device - 1 : 0;
    if (!D.renderer) {
        D.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!D.renderer) D.renderer = SDL_CreateRenderer(window, -1, 0);
        if (!D.renderer) D.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!D.renderer) return HOST_FAILED;
    D.owner = SDL_ThreadID();
    BuildModes();
    return HOST_OK;
}

void DisplayClose() {
    D.surfaces.clear();
    D.showing = nullptr;
    if (D.texture) SDL_DestroyTexture(D.texture);
    if (D.renderer) SDL_DestroyRenderer(D.renderer);
    D.texture = nullptr;
    D.renderer = nullptr;
    D.report.clear();
    D.swappedWidth = D.swappedHeight = 0;
    DisplayModesRestore(D.modes);
    if (SDL_Window *window = MainWindow()) SDL_SetWindowFullscreen(window, 0);
}

HostStatus DesktopMode(u16 *width, u16 *height, u16 *bits) {
    return DisplayModesInForce(D.modes, Desktop, width, height, bits);
}

int DisplayIndex() {
    return D.display;
}

u32 DisplayDeviceCount() {
    int displays = SDL_GetNumVideoDisplays();
    return displays > 1 ? (u32)displays + 1 : 1;
}

HostStatus DisplayDeviceName(u32 index, char *name, u32 nameSize, char *description,
                             u32 descriptionSize) {
    if (index >= DisplayDeviceCount()) return HOST_FAILED;
    if (index == 0) {
        if (name && nameSize) SDL_snprintf(name, nameSize, "display");
        if (description && descriptionSize)
            SDL_snprintf(description, descriptionSize, "Primary display");
        return HOST_OK;
    }
    const char *screen = SDL_GetDisplayName((int)index - 1);
    if (name && nameSize) SDL_snprintf(name, nameSize, "display%u", index - 1);
    if (description && descriptionSize) {
        if (screen)
            SDL_snprintf(description, descriptionSize, "%s", screen);
        else
            SDL_snprintf(description, descriptionSize, "Display %u", index);
    }
    return HOST_OK;
}

u32 DisplayModeCount() {
    return DisplayModesCount(Modes());
}

HostStatus DisplayModeGet(u32 index, HostDisplayMode *mode) {
    return DisplayModesGet(Modes(), index, mode);
}

// Full screen never changes the desktop's own mode: the window covers the
// desktop and every frame is scaled into it.
HostStatus DisplaySetMode(u16 width, u16 height, u16 bits) {
    SDL_Window *window = MainWindow();
    if (!window || !D.renderer || !DisplayModesFind(Modes(), width, height, bits))
        return HOST_FAILED;
    // Covering the desktop first keeps full screen where no window manager acts
    // on the full-screen request.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(D.display, &bounds) == 0) {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_ShowWindow(window);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return HOST_FAILED;
    SDL_RenderSetLogicalSize(D.renderer, width, height);
    return DisplayModesSet(D.modes, width, height, bits);
}

HostStatus DisplayRestoreMode() {
    DisplayModesRestore(D.modes);
    if (SDL_Window *window = MainWindow()) SDL_SetWindowFullscreen(window, 0);
    return HOST_OK;
}

// Windowed operation: the window's client area takes the frame's size.
HostStatus PrimaryCreate(u16 clientWidth, u16 clientHeight) {
    SDL_Window *window = MainWindow();
    if (!window || !D.renderer || !clientWidth || !clientHeight) return HOST_FAILED;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, clientWidth, clientHeight);
    SDL_Rect bounds = {0, 0, 0, 0};
    SDL_GetDisplayBounds(D.display, &bounds);
    SDL_SetWindowPosition(window, bounds.x + 64, bounds.y + 64);
    SDL_ShowWindow(window);
    SDL_RenderSetLogicalSize(D.renderer, clientWidth, clientHeight);
    return HOST_OK;
}

u32 PrimaryRelease() {
    return 0;
}

HostStatus SurfaceCreate(const HostSurfaceDesc *desc, HostSurface **surface) {
    if (!desc || !surface) return HOST_FAILED;
    *surface = nullptr;
    auto s = std::make_unique<MemorySurface>();
    if (MemorySurfaceCreate(s.get(), *desc, 0, LINE_ALIGN) != HOST_OK) return HOST_FAILED;
    *surface = reinterpret_cast<HostSurface *>(s.get());
    D.surfaces.push_back(std::move(s));
    return HOST_OK;
}

u32 SurfaceRelease(HostSurface *surface) {
    MemorySurface *s = Of(surface);
    if (s == D.showing) D.showing = nullptr;
    DropSurface(D.surfaces, s);
    return 0;
}

HostStatus SurfaceLock(HostSurface *surface, u32 buffer, u8 **pixels, u32 *pitch) {
    MemorySurface *s = Of(surface);
    return s ? MemorySurfaceLock(*s, buffer, pixels, pitch) : HOST_FAILED;
}

HostStatus SurfaceUnlock(HostSurface *surface, u32) {
    return Of(surface) ? HOST_OK : HOST_FAILED;
}

HostStatus SurfaceFlip(HostSurface *surface) {
    MemorySurface *s = Of(surface);
    if (!s || MemorySurfaceFlip(*s) != HOST_OK) return HOST_FAILED;
    return Present(*s, s->shown, 0, 0, true);
}

HostStatus SurfaceBlit(HostSurface *surface, u16 width, u16 height) {
    MemorySurface *s = Of(surface);
    if (!s) return HOST_FAILED;
    return Present(*s, s->shown, width, height, true);
}

HostStatus SurfaceFill(HostSurface *surface, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                       u32 colour) {
    MemorySurface *s = Of(surface);
    return s ? MemorySurfaceFill(*s, buffer, x0, y0, x1, y1, colour) : HOST_FAILED;
}

// A new palette on the 8-bit frame being shown shows it again, so fades are seen
// without a flip.
HostStatus SurfaceSetPalette(HostSurface *surface, const u8 *rgb768) {
    MemorySurface *s = Of(surface);
    if (!s || !rgb768) return HOST_FAILED;
    MemorySurfaceSetPalette(*s, rgb768);
    if (s == D.showing && s->desc.bits == 8)
        return Present(*s, D.showingBuffer, D.showingWidth, D.showingHeight, false);
    return HOST_OK;
}

// Surfaces live in memory and are never lost.
HostStatus SurfaceIsLost(HostSurface *surface) {
    return Of(surface) ? HOST_OK : HOST_FAILED;
}

HostStatus SurfaceRestore(HostSurface *surface) {
    return Of(surface) ? HOST_OK : HOST_FAILED;
}

void PresentAgain() {
    if (D.renderer && ((D.texture && D.showing) || !D.report.empty())) Draw();
}

// Drawn by the thread that presents frames: a report raised on another thread
// (the timer's) stays on the console.
void ReportShow(const char *text) {
    const std::string now = text ? text : "";
    if (!D.renderer || SDL_ThreadID() != D.owner || now == D.report) return;
    D.report = now;
    Draw();
}

} // namespace sdlhost

SdlFramePacing SdlPacing() {
    return D.pacing;
}

// Renders the frame shown into a target of its own size and reads it back.
bool SdlReadFrame(std::vector<u32> *pixels, u32 *width, u32 *height) {
    if (!D.renderer || !D.texture || !D.showing) return false;
    SDL_Texture *target =
        SDL_CreateTexture(D.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                          D.textureWidth, D.textureHeight);
    if (!target) return false;
    int logicalW, logicalH;
    SDL_RenderGetLogicalSize(D.renderer, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(D.renderer, 0, 0);
    bool ok = SDL_SetRenderTarget(D.renderer, target) == 0;
    if (ok) {
        SDL_RenderSetViewport(D.renderer, nullptr);
        SDL_RenderCopy(D.renderer, D.texture, nullptr, nullptr);
        DrawReport(D.textureWidth, D.textureHeight);
        pixels->assign((size_t)D.textureWidth * D.textureHeight, 0);
        ok = SDL_RenderReadPixels(D.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                                  D.textureWidth * 4) == 0;
    }
    SDL_SetRenderTarget(D.renderer, nullptr);
    SDL_DestroyTexture(target);
    SDL_RenderSetLogicalSize(D.renderer, logicalW, logicalH);
    *width = (u32)D.textureWidth;
    *height = (u32)D.textureHeight;
    return ok;
}
