// The generated 3D scene as the smoke program shows it and the scene pictures
// check it: its files read into the open 3D layer, a viewport on a window, the
// camera placed for a frame, and a frame's pixels as RGB.
#pragma once
#include <algorithm>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/light.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "platform/display.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/smoke_scene_files.h"
#include "tools/png/png.h"

// The generated data set's files are read from the current directory, in
// the data-directory mode, whose flag is put back afterwards.
template <class Read> auto ReadFromDataSet(Read read) {
    const u32 directory = SystemFlags & SF_DATA_DIRECTORY;
    SystemFlags |= SF_DATA_DIRECTORY;
    const auto result = read();
    SystemFlags = (SystemFlags & ~(u32)SF_DATA_DIRECTORY) | directory;
    return result;
}

// The game palette made current first, so that textures take their colours
// from it.
inline bool LoadGamePalette() {
    return SetCurrentPalette(OpenPalette(nullptr)) == 0 && LoadPalette("z/misc/palette.pal") == 0;
}

// The horizon's textures ("sky", "ground", "horizon", "floor"; file id 3) and
// its background ring, the shape "backdrop".
inline bool LoadHorizon() {
    return ReadFromDataSet([] {
        return ReadTextures("3d\\horizon.tex", 3, 1) == 0 && ReadRom("3d\\horizon.obs") == 0;
    });
}

// The scene's textures, shapes, lights and instances after the game palette:
// the object list and the light list, or false when anything failed. The
// scene pictures read the scene alone ("smokeobj.trk"); with the horizon, the
// horizon's files are read too and the smoke program's world ("smoke3d.trk"),
// which places the ring round the scene.
inline bool LoadSmokeScene(i16 *objects, i16 *lights, bool horizon = false) {
    *objects = *lights = -1;
    if (!LoadGamePalette() || (horizon && !LoadHorizon())) return false;
    return ReadFromDataSet([&] {
        // The patch looks its "meshcol" textures up as the landscape loads.
        if (ReadTextures("3d\\scene.tex", 1, 1) != 0 ||
            ReadTextures("3d\\smoke3d.tex", 2, 1) != 0 || ReadRom("3d\\scene.obs") != 0 ||
            ReadRom("3d\\smoke3d.obs") != 0 || ReadRom("3d\\land.obs") != 0)
            return false;
        *lights = ReadLights("3d\\scene.lts");
        if (*lights >= 0)
            *objects = ReadRamObjects(horizon ? "3d\\smoke3d.trk" : "3d\\smokeobj.trk", -1);
        return *objects >= 0;
    });
}

// A viewport over the whole window, 400 pixels from the eye to the screen,
// Near 10 and Far 100000, of the viewport flags given, current and on;
// NO_HANDLE when it cannot be opened.
inline u16 OpenSmokeView(u16 window, u16 width, u16 height, i16 objects, i16 lights,
                         u16 flags = 0) {
    FloatVector eye, target;
    SmokeCamera(0, &eye, &target);
    const u16 h =
        OpenViewPort((i32)eye.X, (i32)eye.Y, (i32)eye.Z, 0, 0, (i16)width, (i16)height, (i16)width,
                     (i16)height, (i16)(400 * width / 640), 10, 100000, (i32)target.X,
                     (i32)target.Y, (i32)target.Z, 0, window, (u16)objects, (u16)lights, flags);
    if (h == NO_HANDLE || SetCurrentViewPort(h) != 0 || ViewPortOn() != 0) return NO_HANDLE;
    return h;
}

// The camera of frame k on its round.
inline void PlaceSmokeCamera(ViewPort *vp, u32 frame) {
    FloatVector eye, target;
    SmokeCamera(frame, &eye, &target);
    vp->WantedEye = FloatVector4{eye, 0};
    vp->WantedTarget = FloatVector4{target, 0};
}

// A pixel of the window as drawn, as RGB: 8-bit pixels through the game
// palette, 16-bit ones widened from 5-6-5, 32-bit ones as 0x00RRGGBB.
inline void WindowPixelRgb(const Window *w, u32 x, u32 y, u8 *out) {
    const u8 *p =
        WGetDrawBuffer(const_cast<Window *>(w)) + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes;
    if (w->PixelBytes == 1) {
        const u8 *palette = GamePaletteRgb();
        for (u32 k = 0; k < 3; ++k) out[k] = palette[3 * p[0] + k];
    } else if (w->PixelBytes == 2) {
        const u32 v = (u32)(p[0] | p[1] << 8), r = v >> 11, g = v >> 5 & 63, b = v & 31;
        out[0] = (u8)(r << 3 | r >> 2), out[1] = (u8)(g << 2 | g >> 4),
        out[2] = (u8)(b << 3 | b >> 2);
    } else {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
    }
}

// The window's picture as drawn.
inline RgbImage WindowRgb(u16 window) {
    RgbImage image;
    const Window *w = WindowPointer(window);
    if (!w) return image;
    image.width = w->Width, image.height = w->Height;
    image.pixels.resize((size_t)w->Width * w->Height * 3);
    for (u32 y = 0; y < w->Height; ++y)
        for (u32 x = 0; x < w->Width; ++x)
            WindowPixelRgb(w, x, y, &image.pixels[((size_t)y * w->Width + x) * 3]);
    return image;
}

// Where a world point falls in the viewport's picture; false behind the eye.
inline bool SmokeScreenPoint(const ViewPort *vp, const FloatVector &world, i32 *x, i32 *y) {
    ScreenVertex view{}, screen{};
    WorldToView(vp, &world, &view);
    if (view.Z <= vp->Near) return false;
    ProjectPoint(vp, &view, &screen);
    *x = (i32)screen.X, *y = (i32)screen.Y;
    return true;
}

// Two pictures of one scene, one from the device and one from the engine's
// rasteriser, compared within the tolerance of the window's depth: two steps
// of each component (16 for 5-bit fields, 8 for 6-bit ones, 2 at 32 bits).
struct PictureMatch {
    double inPlace = 0;   // share of pixels within the tolerance where they are
    u32 unmatched = 0;    // pixels of either picture with no match in the other's 3 x 3
};
inline bool ComponentsNear(const u8 *a, const u8 *b, u16 bits) {
    const i32 tolerance[3] = {bits == 32 ? 2 : 16, bits == 32 ? 2 : 8, bits == 32 ? 2 : 16};
    for (u32 k = 0; k < 3; ++k) {
        const i32 d = (i32)a[k] - (i32)b[k];
        if (d > tolerance[k] || d < -tolerance[k]) return false;
    }
    return true;
}
inline PictureMatch ComparePictures(const RgbImage &a, const RgbImage &b, u16 bits) {
    PictureMatch m;
    if (a.width != b.width || a.height != b.height || !a.width || !a.height) return m;
    u64 near = 0;
    auto at = [](const RgbImage &i, i32 x, i32 y) { return &i.pixels[((size_t)y * i.width + x) * 3]; };
    auto neighbourhood = [&](const RgbImage &from, const RgbImage &to, i32 x, i32 y) {
        for (i32 dy = -1; dy <= 1; ++dy)
            for (i32 dx = -1; dx <= 1; ++dx) {
                const i32 nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= to.width || ny >= to.height) continue;
                if (ComponentsNear(at(from, x, y), at(to, nx, ny), bits)) return true;
            }
        return false;
    };
    for (i32 y = 0; y < a.height; ++y)
        for (i32 x = 0; x < a.width; ++x) {
            if (ComponentsNear(at(a, x, y), at(b, x, y), bits)) ++near;
            if (!neighbourhood(a, b, x, y)) ++m.unmatched;
            if (!neighbourhood(b, a, x, y)) ++m.unmatched;
        }
    m.inPlace = (double)near / ((double)a.width * a.height);
    return m;
}

// Pixels of a ground or mesh colour (green or red above blue: the ground's
// greens, the landscape's grass, sand and earth) in the rows above the ring's
// top, where only the sky (blue) may show: in each column, the rows above the
// two top corners of every quad of the ring "backdrop", placed at the origin,
// that stands wholly before the eye and reaches that column with any corner (a
// band's columns run to its bottom corner, which leans away from the top one
// when the camera looks down). -1 without the ring or the window.
inline i64 GroundAboveRing(const ViewPort *vp, u16 window) {
    const RomObject *ring = FindRomObject("backdrop");
    const Window *w = WindowPointer(window);
    if (!ring || !w) return -1;
    constexpr i32 NONE = 0x7FFFFFFF;
    std::vector<i32> top(w->Width, NONE);
    for (u16 f = 0; f < ring->FacetCount; ++f) {
        i32 x[4], y[4];
        bool before = true;
        for (u32 i = 0; i < 4; ++i) {
            const RomCoord &p = ring->Coords[ring->Facets[f].Points[i]];
            before = before && SmokeScreenPoint(vp, FloatVector{(float)p.X, (float)p.Y, (float)p.Z},
                                                &x[i], &y[i]);
        }
        if (!before) continue;
        const i32 row = std::min(y[0], y[1]);
        const i32 from = std::max(*std::min_element(x, x + 4), 0);
        const i32 to = std::min(*std::max_element(x, x + 4), (i32)w->Width - 1);
        for (i32 column = from; column <= to; ++column) top[column] = std::min(top[column], row);
    }
    i64 count = 0;
    for (i32 column = 0; column < (i32)w->Width; ++column) {
        if (top[column] == NONE) continue;
        for (i32 row = 0; row < std::min(top[column], (i32)w->Height); ++row) {
            u8 rgb[3];
            WindowPixelRgb(w, (u32)column, (u32)row, rgb);
            count += rgb[1] > rgb[2] || rgb[0] > rgb[2];
        }
    }
    return count;
}
