// Smoke run of the 3D engine: the generated scene (a lit cube, a shiny ball, a
// post of four detail levels and a landscape patch under the scene's lights)
// inside the horizon's ring of hills, under its sky and over its ground, drawn
// at 8, 16 and 32 bits into a 640 x 480 window while the camera goes round it,
// every frame presented; 16- and 32-bit frames (the latter with a Z buffer) are
// drawn through the 3D device, and the first 16-bit frame is drawn once more by
// the engine's rasteriser into scene16soft.png with the share of pixels on
// which the two agree printed. Each depth leaves its first frame in sceneN.png and
// is checked: the frame is not of one colour, the cube and the ball stand out
// from the background, no pixel of the top row (sky) or the bottom row
// (ground) keeps the port's clear colour, no frame shows a ground or mesh
// colour in the sky above the ring's top, frames after the first take no
// memory, and closing down reports no leak. In a real window (QEN_HOST=sdl)
// each depth turns until Escape or closing the window. Run it in a directory
// holding the generated data set.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/screen_palette.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "platform/device3d.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tools/smoke_host.h"
#include "tools/smoke_scene.h"

namespace {

constexpr u16 WIDTH = 640, HEIGHT = 480;
// The race's viewport: the horizon with its sky, ground and bands, the bands
// drawn four columns at a time.
constexpr u16 VIEW_FLAGS = VPF_HORIZON | VPF_RASTER_FLAG10;
// Headless, a round of the camera in steps of this many frames.
constexpr u32 HEADLESS_STEP = 5;

int failures = 0;

void Check(bool ok, const std::string &what) {
    printf("smoke_scene: %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

std::string Slurp(const char *name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pixel of the window at (x, y) as its raw value.
u32 PixelAt(u16 window, i32 x, i32 y) {
    const Window *w = WindowPointer(window);
    const u8 *p =
        WGetDrawBuffer(const_cast<Window *>(w)) + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes;
    u32 v = 0;
    for (u32 k = 0; k < w->PixelBytes; ++k) v |= (u32)p[k] << (8 * k);
    return v;
}

// No pixel of row y has the colour given.
bool RowWithout(u16 window, i32 y, u32 colour) {
    for (i32 x = 0; x < WIDTH; ++x)
        if (PixelAt(window, x, y) == colour) return false;
    return true;
}

bool Uniform(u16 window) {
    const u32 first = PixelAt(window, 0, 0);
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x)
            if (PixelAt(window, x, y) != first) return false;
    return true;
}

// Escape, a closed window or a quit message ends a round in a real window.
bool StopAsked() {
    if (WProcessMessages() == 0 || WQuitRequested()) return true;
    while (KeyHit())
        if ((GetKey() & 0xFF) == SC_ESCAPE) return true;
    return false;
}

// The first frame at 16 bits drawn again by the engine's rasteriser, saved
// beside the device's, and the share of pixels on which the two agree.
void CompareWithRasteriser(u16 window, u16 view, const RgbImage &device) {
    if (!WindowHasDevice(WindowPointer(window))) {
        Check(false, "the 16-bit frame drawn through the device");
        return;
    }
    SelectSoftwareRender();
    UpdateViewPort(view);
    const RgbImage soft = WindowRgb(window);
    SelectHardwareRender();
    Check(WritePng("scene16soft.png", soft), "the rasteriser's first frame saved in scene16soft.png");
    const PictureMatch m = ComparePictures(device, soft, 16);
    printf("smoke_scene: the device and the engine's rasteriser agree on %.1f%% of the pixels\n",
           100.0 * m.inPlace);
    // They part in two places, about a tenth of the frame between them. The
    // rasteriser draws the horizon's bands column by column, a texel column
    // to each pixel column and lifted by the horizon's tables; the device
    // draws them as the textured quads they are, with their own coordinates.
    // And the device maps textures in perspective when Perspective is set,
    // where the rasteriser maps the landscape's cells along their rows: seen
    // edge on, a cell's stripes fall on other rows.
    Check(m.inPlace >= 0.87, "the device's first frame is mostly the rasteriser's");
}

// The frames of one depth: the first checked and saved, the rest drawn and
// presented without taking memory.
void Turn(u16 bits, u16 window, u16 view) {
    ViewPort *vp = ViewPortPointer(view);
    const std::string depth = std::to_string(bits) + " bits";
    u64 calls = 0;
    i64 groundInSky = 0;
    u32 k = 0;
    for (;; ++k) {
        PlaceSmokeCamera(vp, SmokeOnWindow() ? k : k * HEADLESS_STEP);
        if (k == 1) calls = QMallocCalls();
        if (UpdateViewPort(view) != 0) {
            Check(false, "UpdateViewPort at " + depth);
            return;
        }
        if (k == 0) {
            const std::string png = "scene" + std::to_string(bits) + ".png";
            const RgbImage first = WindowRgb(window);
            Check(WritePng(png, first), "the first frame saved in " + png);
            if (bits == 16) CompareWithRasteriser(window, view, first);
            Check(!Uniform(window), "the frame at " + depth + " is not of one colour");
            const u32 background = Ports[vp->PortHandle]->ClearColour;
            for (const auto &[name, at] :
                 {std::pair{"cube", SMOKE_CUBE}, std::pair{"ball", SMOKE_BALL}}) {
                i32 x = -1, y = -1;
                const bool seen =
                    SmokeScreenPoint(vp, at, &x, &y) && x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT;
                Check(seen && PixelAt(window, x, y) != background,
                      std::string("the ") + name + "'s centre stands out at " + depth);
            }
            Check(RowWithout(window, 0, background),
                  "no clear-colour pixel in the top row (sky) at " + depth);
            Check(RowWithout(window, HEIGHT - 1, background),
                  "no clear-colour pixel in the bottom row (ground) at " + depth);
        }
        const i64 wrong = GroundAboveRing(vp, window);
        groundInSky = wrong < 0 || groundInSky < 0 ? -1 : groundInSky + wrong;
        DumpWindow(window);
        if (SmokeOnWindow() ? StopAsked() : (k + 1) * HEADLESS_STEP >= SMOKE_FRAMES_PER_TURN) break;
    }
    Check(groundInSky == 0, "no ground or mesh colour above the ring's top in " +
                                std::to_string(k + 1) + " frames at " + depth);
    if (k > 0) Check(QMallocCalls() == calls, "frames after the first take no memory at " + depth);
}

// Headless, 640 x 480 is offered at every depth as a real display offers it.
void OfferModes() {
    if (SmokeOnWindow()) return;
    std::vector<HeadlessMode> modes = HeadlessDefaultModes();
    modes.push_back(HeadlessMode{WIDTH, HEIGHT, 32, 0xFF0000, 0xFF00, 0xFF});
    HeadlessSetModes(modes);
}

void RunDepth(u16 bits) {
    std::remove("error.log");
    // Palette planes held as 5-6-5 colours, except for 32-bit frames, which take
    // 8-bit components.
    if (OpenSystem(bits == 32 ? 0x10 : 0x18) != 0) {
        Check(false, "OpenSystem for " + std::to_string(bits) + " bits");
        return;
    }
    OfferModes();
    const std::string depth = std::to_string(bits) + " bits";
    Check(SetScreenMode(WIDTH, HEIGHT, bits) == 0,
          "SetScreenMode(640, 480, " + std::to_string(bits) + ")");
    Check(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") == 0,
          "Open3d with config3D.dat");
    // The 32-bit pass draws through the device with a Z buffer (without one
    // the rasteriser draws 32-bit frames).
    ZBuffer = bits == 32 ? 1 : 0;
    const u16 window = OpenWindow(WIDTH, HEIGHT, bits, 0, 0);
    Check(window != NO_HANDLE, "OpenWindow(640, 480, " + std::to_string(bits) + ")");
    i16 objects = -1, lights = -1;
    const bool loaded = window != NO_HANDLE && LoadSmokeScene(&objects, &lights, true);
    Check(loaded,
          "the horizon's and the scene's textures, shapes, landscape, lights and instances read");
    if (loaded) {
        if (bits == 8) SetPalette();
        const u16 view = OpenSmokeView(window, WIDTH, HEIGHT, objects, lights, VIEW_FLAGS);
        Check(view != NO_HANDLE, "a viewport over the window");
        if (bits != 8)
            Check(WindowHasDevice(WindowPointer(window)), "the window drawn through the device");
        if (view != NO_HANDLE) {
            if (SmokeOnWindow())
                printf("smoke_scene: %s; Escape or closing the window ends it\n", depth.c_str());
            Turn(bits, window, view);
            Check(CloseViewPort(view) == 0, "CloseViewPort");
        }
    }
    Check(Close3d(0) == 0, "Close3d");
    if (window != NO_HANDLE) Check(CloseWindow(window) == 0, "CloseWindow");
    CloseSystem();
    const std::string log = Slurp("error.log");
    Check(log.find("Memory left unfreed") == std::string::npos &&
              log.find("left open") == std::string::npos,
          "no leak reports at " + depth);
    if (!SmokeOnWindow()) Check(HeadlessSurfaceCount() == 0, "every surface released at " + depth);
}

} // namespace

int main() {
    HeadlessSetEcho(true);
    for (u16 bits : {8, 16, 32}) RunDepth(bits);
    printf("smoke_scene: %s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
