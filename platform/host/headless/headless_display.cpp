// Headless display: a scripted list of modes, pixel surfaces whose lines are
// padded (so code that ignores the pitch draws visibly wrong), flip chains of two
// buffers that alternate, and a record of every frame and palette presented.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "engine/core/crc32.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

constexpr u32 PITCH_PADDING = 16;

struct Surface {
    u32 id;
    HostSurfaceDesc desc;
    u32 pitch;
    std::unique_ptr<u8[]> memory[2];
    u32 shown; // the buffer the front surface shows
    bool lost;
    std::vector<u8> palette; // 768 bytes once one was handed over
};

std::vector<HeadlessMode> DefaultModes() {
    const u32 R565 = 0xF800, G565 = 0x07E0, B5 = 0x001F;
    const u32 R555 = 0x7C00, G555 = 0x03E0;
    const u32 R32 = 0xFF0000, G32 = 0xFF00, B32 = 0xFF;
    return {
        {320, 200, 8, 0, 0, 0},          {640, 480, 8, 0, 0, 0},
        {640, 480, 16, R565, G565, B5},  {640, 480, 16, R555, G555, B5},
        {800, 600, 16, R565, G565, B5},  {800, 600, 32, R32, G32, B32},
        {1024, 768, 16, R555, G555, B5}, {1024, 768, 32, R32, G32, B32},
    };
}

struct DisplayState {
    std::vector<HeadlessMode> modes = DefaultModes();
    bool modeSet = false;
    HeadlessMode inForce{};
    bool primary = false;
    u16 clientWidth = 0, clientHeight = 0;
    std::vector<std::unique_ptr<Surface>> surfaces;
    u32 nextId = 1;
    std::vector<HeadlessFrame> frames;
    std::vector<HeadlessPaletteRecord> palettes;
    bool capture = false;
    u32 fills = 0;
    u32 devices = 0;
};
DisplayState D;

Surface *Of(HostSurface *surface) {
    Surface *s = reinterpret_cast<Surface *>(surface);
    for (auto &live : D.surfaces)
        if (live.get() == s) return s;
    return nullptr;
}

u32 BytesPerPixel(const HostSurfaceDesc &desc) {
    return (desc.bits + 7u) / 8u;
}

void RecordFrame(const Surface &s, u32 buffer, bool flipped) {
    HeadlessFrame f;
    f.surface = s.id;
    f.buffer = buffer;
    f.flipped = flipped;
    f.width = s.desc.width;
    f.height = s.desc.height;
    f.bits = s.desc.bits;
    f.redMask = s.desc.redMask;
    f.greenMask = s.desc.greenMask;
    f.blueMask = s.desc.blueMask;
    u32 row = s.desc.width * BytesPerPixel(s.desc);
    std::vector<u8> packed((size_t)row * s.desc.height);
    for (u32 y = 0; y < s.desc.height; ++y)
        memcpy(packed.data() + (size_t)y * row, s.memory[buffer].get() + (size_t)y * s.pitch, row);
    f.crc = Crc32(packed.data(), (u32)packed.size());
    if (D.capture) f.pixels = std::move(packed);
    if (s.desc.bits == 8) f.palette = s.palette.empty() ? std::vector<u8>(768, 0) : s.palette;
    D.frames.push_back(std::move(f));
}

void Copy(char *out, u32 size, const char *text) {
    if (out && size) snprintf(out, size, "%s", text);
}

} // namespace

namespace headless {

void ResetDisplay() {
    D = DisplayState();
}

u32 DisplayDeviceCount() {
    return D.devices;
}

HostStatus DisplayDeviceName(u32 index, char *name, u32 nameSize, char *description,
                             u32 descriptionSize) {
    if (index >= D.devices) return HOST_FAILED;
    char text[64];
    snprintf(text, sizeof text, "display%u", index);
    Copy(name, nameSize, text);
    snprintf(text, sizeof text, "Headless display %u", index);
    Copy(description, descriptionSize, text);
    return HOST_OK;
}

u32 DisplayModeCount() {
    return (u32)D.modes.size();
}

HostStatus DisplayModeGet(u32 index, HostDisplayMode *mode) {
    if (index >= D.modes.size() || !mode) return HOST_FAILED;
    const HeadlessMode &m = D.modes[index];
    *mode = HostDisplayMode{m.width, m.height, m.bits, m.redMask, m.greenMask, m.blueMask};
    return HOST_OK;
}

HostStatus DisplaySetMode(u16 width, u16 height, u16 bits) {
    if (Failures() & HF_SET_MODE) return HOST_FAILED;
    for (const HeadlessMode &m : D.modes) {
        if (m.width == width && m.height == height && m.bits == bits) {
            D.modeSet = true;
            D.inForce = m;
            return HOST_OK;
        }
    }
    return HOST_FAILED;
}

HostStatus DisplayRestoreMode() {
    D.modeSet = false;
    return HOST_OK;
}

HostStatus DisplayModeInForce(u16 *width, u16 *height, u16 *bits) {
    if (!D.modeSet) return DesktopMode(width, height, bits);
    if (Failures() & HF_DISPLAY_MODE) return HOST_FAILED;
    *width = D.inForce.width;
    *height = D.inForce.height;
    *bits = D.inForce.bits;
    return HOST_OK;
}

HostStatus PrimaryCreate(u16 clientWidth, u16 clientHeight) {
    if (Failures() & HF_PRIMARY) return HOST_FAILED;
    D.primary = true;
    D.clientWidth = clientWidth;
    D.clientHeight = clientHeight;
    return HOST_OK;
}

u32 PrimaryRelease() {
    D.primary = false;
    return 0;
}

HostStatus SurfaceCreate(const HostSurfaceDesc *desc, HostSurface **surface) {
    if (!desc || !surface) return HOST_FAILED;
    *surface = nullptr;
    if (Failures() & HF_SURFACE) return HOST_FAILED;
    u32 bytes = BytesPerPixel(*desc);
    if (!desc->width || !desc->height || bytes < 1 || bytes > 4) return HOST_FAILED;
    if (desc->buffers < 1 || desc->buffers > 2) return HOST_FAILED;
    auto s = std::make_unique<Surface>();
    s->id = D.nextId++;
    s->desc = *desc;
    s->pitch = desc->width * bytes + PITCH_PADDING;
    // Each buffer is exactly its lines, so a write past the last one is caught.
    for (u32 b = 0; b < desc->buffers; ++b)
        s->memory[b] = std::make_unique<u8[]>((size_t)s->pitch * desc->height);
    s->shown = 0;
    s->lost = false;
    *surface = reinterpret_cast<HostSurface *>(s.get());
    D.surfaces.push_back(std::move(s));
    return HOST_OK;
}

u32 SurfaceRelease(HostSurface *surface) {
    Surface *s = Of(surface);
    for (auto it = D.surfaces.begin(); it != D.surfaces.end(); ++it) {
        if (it->get() == s) {
            D.surfaces.erase(it);
            break;
        }
    }
    return 0;
}

HostStatus SurfaceLock(HostSurface *surface, u32 buffer, u8 **pixels, u32 *pitch) {
    Surface *s = Of(surface);
    if (!s || !pixels || !pitch) return HOST_FAILED;
    if (s->lost) return HOST_SURFACE_LOST;
    if (buffer == HOST_BACK && s->desc.buffers < 2) return HOST_FAILED;
    u32 which = buffer == HOST_BACK ? 1 - s->shown : s->shown;
    *pixels = s->memory[which].get();
    *pitch = s->pitch;
    return HOST_OK;
}

HostStatus SurfaceUnlock(HostSurface *surface, u32) {
    return Of(surface) ? HOST_OK : HOST_FAILED;
}

HostStatus SurfaceFlip(HostSurface *surface) {
    Surface *s = Of(surface);
    if (!s || s->desc.buffers < 2) return HOST_FAILED;
    if (s->lost) return HOST_SURFACE_LOST;
    s->shown = 1 - s->shown;
    RecordFrame(*s, s->shown, true);
    return HOST_OK;
}

HostStatus SurfaceBlit(HostSurface *surface, u16, u16) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    if (s->lost) return HOST_SURFACE_LOST;
    RecordFrame(*s, s->shown, false);
    return HOST_OK;
}

HostStatus SurfaceFill(HostSurface *surface, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                       u32 colour) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    if (s->lost) return HOST_SURFACE_LOST;
    if (buffer == HOST_BACK && s->desc.buffers < 2) return HOST_FAILED;
    if (x0 < 0 || y0 < 0 || x1 > s->desc.width || y1 > s->desc.height || x0 >= x1 || y0 >= y1)
        return HOST_FAILED;
    ++D.fills;
    u32 bytes = BytesPerPixel(s->desc);
    u8 *base = s->memory[buffer == HOST_BACK ? 1 - s->shown : s->shown].get();
    for (i32 y = y0; y < y1; ++y) {
        u8 *p = base + (size_t)y * s->pitch + (size_t)x0 * bytes;
        for (i32 x = x0; x < x1; ++x)
            for (u32 b = 0; b < bytes; ++b) *p++ = (u8)(colour >> (8 * b));
    }
    return HOST_OK;
}

HostStatus SurfaceSetPalette(HostSurface *surface, const u8 *rgb768) {
    Surface *s = Of(surface);
    if (!s || !rgb768) return HOST_FAILED;
    s->palette.assign(rgb768, rgb768 + 768);
    D.palettes.push_back(HeadlessPaletteRecord{s->id, s->palette});
    return HOST_OK;
}

HostStatus SurfaceIsLost(HostSurface *surface) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    return s->lost ? HOST_SURFACE_LOST : HOST_OK;
}

HostStatus SurfaceRestore(HostSurface *surface) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    if (s->lost) {
        for (u32 b = 0; b < s->desc.buffers; ++b)
            memset(s->memory[b].get(), 0, (size_t)s->pitch * s->desc.height);
        s->lost = false;
    }
    return HOST_OK;
}

} // namespace headless

void HeadlessSetModes(const std::vector<HeadlessMode> &modes) {
    D.modes = modes;
}

void HeadlessSetDisplayDevices(u32 count) {
    D.devices = count;
}

std::vector<HeadlessMode> HeadlessDefaultModes() {
    return DefaultModes();
}

const std::vector<HeadlessFrame> &HeadlessFrames() {
    return D.frames;
}

const std::vector<HeadlessPaletteRecord> &HeadlessPalettes() {
    return D.palettes;
}

void HeadlessClearFrames() {
    D.frames.clear();
    D.palettes.clear();
}

void HeadlessCapturePixels(bool on) {
    D.capture = on;
}

u32 HeadlessSurfaceCount() {
    return (u32)D.surfaces.size();
}

bool HeadlessPrimaryExists() {
    return D.primary;
}

void HeadlessClientSize(u16 *width, u16 *height) {
    if (width) *width = D.clientWidth;
    if (height) *height = D.clientHeight;
}

void HeadlessLoseSurfaces() {
    for (auto &s : D.surfaces) s->lost = true;
}

u32 HeadlessFillCount() {
    return D.fills;
}
