// Headless display: a scripted list of modes, pixel surfaces whose lines are
// padded (so code that ignores the pitch draws visibly wrong), flip chains of two
// buffers that alternate, and a record of every frame and palette presented.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "engine/core/crc32.h"
#include "platform/host/display_modes.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/memory_surface.h"

namespace {

// Drawing code can run here with no real display, on surfaces kept in plain memory, and what it
// showed can be checked afterwards. One static D holds the modes, the live surfaces, the injected
// restore status and the records. A surface handle is the address of a Surface owned by D, and the
// calls that take one look it up through Of first. Flips and blits end in RecordFrame, which may
// move the virtual clock on before it stores the frame. ResetDisplay replaces D whole, which also
// frees the surfaces still held.
constexpr u32 PITCH_PADDING = 16;
// A long run presents without end: past these the older half of a record goes.
constexpr size_t FRAMES_KEPT = 1024;
constexpr size_t PALETTES_KEPT = 256;

// Called before the push: a full record of 1,024 frames loses its first 512 and holds 513 once the
// new one is in. Places in the record shift when that happens.
template <typename T> void MakeRoom(std::vector<T> &records, size_t kept) {
    if (records.size() >= kept) records.erase(records.begin(), records.begin() + (std::ptrdiff_t)(kept / 2));
}

// Each one is allocated on its own, so the address handed out as its handle stays the same when
// the vector of surfaces grows.
struct Surface {
    MemorySurface m;
    u32 id;
};

// The two 640x480x16 modes differ in their masks alone, so size and depth are not enough to tell
// 5-6-5 from 5-5-5. The 8-bit modes carry zero masks.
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

std::vector<HostDisplayMode> Listed(const std::vector<HeadlessMode> &modes) {
    std::vector<HostDisplayMode> list;
    for (const HeadlessMode &m : modes)
        list.push_back(
            HostDisplayMode{m.width, m.height, m.bits, m.redMask, m.greenMask, m.blueMask});
    return list;
}

struct DisplayState {
    DisplayModes modes = {Listed(DefaultModes())};
    bool primary = false;
    u16 clientWidth = 0, clientHeight = 0;
    std::vector<std::unique_ptr<Surface>> surfaces;
    u32 nextId = 1;
    std::vector<HeadlessFrame> frames;
    std::vector<HeadlessPaletteRecord> palettes;
    bool capture = false;
    u32 fills = 0;
    u32 devices = 0;
    HostStatus restoreFailure = HOST_OK;
    // Frames shown at most one per pace (0: as fast as they come), on the
    // virtual clock, as a window shows them.
    u32 pace = 0;
    u64 lastFrame = 0;
    // Tells whether lastFrame is a frame's time yet, since 0 is also a valid clock reading.
    bool shown = false;
};
DisplayState D;

void PaceFrame() {
    if (!D.pace) return;
    const u64 now = HeadlessNow();
    // With a pace of 16,667, a first frame at 5,000 is not delayed; a second at 10,000 advances
    // the clock by 11,667 to 21,667. A frame that comes late is not moved, and the next wait
    // counts from it. Advancing can run the timer callback and scripted input from inside a flip
    // or blit.
    if (D.shown && now - D.lastFrame < D.pace) HeadlessAdvance(D.lastFrame + D.pace - now);
    D.lastFrame = HeadlessNow();
    D.shown = true;
}

Surface *Of(HostSurface *surface) {
    return LiveSurface(D.surfaces, surface);
}

void RecordFrame(const Surface &s, u32 buffer, bool flipped) {
    // The wait comes first, so the pixels and palette recorded are those in place once the clock
    // has moved.
    PaceFrame();
    const MemorySurface &m = s.m;
    HeadlessFrame f;
    f.surface = s.id;
    f.buffer = buffer;
    f.flipped = flipped;
    f.width = m.desc.width;
    f.height = m.desc.height;
    f.bits = m.desc.bits;
    f.redMask = m.desc.redMask;
    f.greenMask = m.desc.greenMask;
    f.blueMask = m.desc.blueMask;
    // Visible bytes only, without the padding: a 640-pixel line at 16 bits gives 1,280 bytes,
    // while its pitch is 1,296. The CRC and the captured pixels both step by pitch and take row
    // bytes.
    const u32 row = m.desc.width * MemorySurfaceBytesPerPixel(m.desc);
    // The rows chained, so the CRC needs no copy of the frame.
    u32 crc = 0;
    for (u32 y = 0; y < m.desc.height; ++y)
        crc = Crc32Continue(crc, m.memory[buffer].get() + (size_t)y * m.pitch, row);
    f.crc = crc;
    if (D.capture) {
        f.pixels.resize((size_t)row * m.desc.height);
        for (u32 y = 0; y < m.desc.height; ++y)
            memcpy(f.pixels.data() + (size_t)y * row, m.memory[buffer].get() + (size_t)y * m.pitch, row);
        if (m.desc.bits == 8) f.palette.assign(m.palette, m.palette + sizeof m.palette);
    }
    MakeRoom(D.frames, FRAMES_KEPT);
    D.frames.push_back(std::move(f));
}

// A null or zero-sized buffer is skipped, and a longer text is cut but still terminated:
// "display0" in 8 bytes becomes "display".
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
    // Fails before either buffer is written, so the caller's texts stay as they were.
    if (index >= D.devices) return HOST_FAILED;
    char text[64];
    snprintf(text, sizeof text, "display%u", index);
    Copy(name, nameSize, text);
    snprintf(text, sizeof text, "Headless display %u", index);
    Copy(description, descriptionSize, text);
    return HOST_OK;
}

u32 DisplayModeCount() {
    return DisplayModesCount(D.modes);
}

HostStatus DisplayModeGet(u32 index, HostDisplayMode *mode) {
    return DisplayModesGet(D.modes, index, mode);
}

HostStatus DisplaySetMode(u16 width, u16 height, u16 bits) {
    if (Failures() & HF_SET_MODE) return HOST_FAILED;
    return DisplayModesSet(D.modes, width, height, bits);
}

HostStatus DisplayRestoreMode() {
    DisplayModesRestore(D.modes);
    return HOST_OK;
}

HostStatus DisplayModeInForce(u16 *width, u16 *height, u16 *bits) {
    if (Failures() & HF_DISPLAY_MODE) return HOST_FAILED;
    return DisplayModesInForce(D.modes, DesktopMode, width, height, bits);
}

HostStatus PrimaryCreate(u16 clientWidth, u16 clientHeight) {
    if (Failures() & HF_PRIMARY) return HOST_FAILED;
    D.primary = true;
    D.clientWidth = clientWidth;
    D.clientHeight = clientHeight;
    return HOST_OK;
}

u32 PrimaryRelease() {
    // The client size is kept, so HeadlessClientSize still answers the last one after a release.
    D.primary = false;
    return 0;
}

// Lines are padded so code that ignores the pitch draws visibly wrong.
HostStatus SurfaceCreate(const HostSurfaceDesc *desc, HostSurface **surface) {
    if (!desc || !surface) return HOST_FAILED;
    *surface = nullptr;
    if (Failures() & HF_SURFACE) return HOST_FAILED;
    auto s = std::make_unique<Surface>();
    if (MemorySurfaceCreate(&s->m, *desc, PITCH_PADDING, 1) != HOST_OK) return HOST_FAILED;
    // Taken only once the memory exists, so a failed creation uses up no id and the ids follow the
    // order of successful creations.
    s->id = D.nextId++;
    *surface = reinterpret_cast<HostSurface *>(s.get());
    // The handle has to be read from s before this move, which leaves s empty.
    D.surfaces.push_back(std::move(s));
    return HOST_OK;
}

u32 SurfaceRelease(HostSurface *surface) {
    DropSurface(D.surfaces, Of(surface));
    return 0;
}

HostStatus SurfaceLock(HostSurface *surface, u32 buffer, u8 **pixels, u32 *pitch) {
    Surface *s = Of(surface);
    return s ? MemorySurfaceLock(s->m, buffer, pixels, pitch) : HOST_FAILED;
}

HostStatus SurfaceUnlock(HostSurface *surface, u32) {
    // Locking hands out the surface's own memory, so there is nothing to copy back and only the
    // handle is checked.
    return Of(surface) ? HOST_OK : HOST_FAILED;
}

HostStatus SurfaceFlip(HostSurface *surface) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    HostStatus status = MemorySurfaceFlip(s->m);
    // Recorded after the flip, so m.shown names the buffer that has just come up. A failed flip
    // leaves no record and does not move the clock.
    if (status == HOST_OK) RecordFrame(*s, s->m.shown, true);
    return status;
}

HostStatus SurfaceBlit(HostSurface *surface, u16, u16) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    // Tested here because a blit calls no memory surface routine that could report the loss. The
    // two size arguments are unused: the whole surface is recorded.
    if (s->m.lost) return HOST_SURFACE_LOST;
    RecordFrame(*s, s->m.shown, false);
    return HOST_OK;
}

HostStatus SurfaceFill(HostSurface *surface, u32 buffer, i32 x0, i32 y0, i32 x1, i32 y1,
                       u32 colour) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    HostStatus status = MemorySurfaceFill(s->m, buffer, x0, y0, x1, y1, colour);
    if (status == HOST_OK) ++D.fills;
    return status;
}

HostStatus SurfaceSetPalette(HostSurface *surface, const u8 *rgb768) {
    Surface *s = Of(surface);
    if (!s || !rgb768) return HOST_FAILED;
    MemorySurfaceSetPalette(s->m, rgb768);
    MakeRoom(D.palettes, PALETTES_KEPT);
    // The bytes are copied, so the caller may reuse its buffer; it must hold 768. Each handover is
    // recorded, even one that changes nothing.
    D.palettes.push_back(
        HeadlessPaletteRecord{s->id, std::vector<u8>(rgb768, rgb768 + sizeof s->m.palette)});
    return HOST_OK;
}

HostStatus SurfaceIsLost(HostSurface *surface) {
    Surface *s = Of(surface);
    return s ? MemorySurfaceIsLost(s->m) : HOST_FAILED;
}

HostStatus SurfaceRestore(HostSurface *surface) {
    Surface *s = Of(surface);
    if (!s) return HOST_FAILED;
    // The injected status is returned before the surface is touched, so a lost one stays lost.
    if (D.restoreFailure != HOST_OK) return D.restoreFailure;
    return MemorySurfaceRestore(s->m);
}

} // namespace headless

void HeadlessSetModes(const std::vector<HeadlessMode> &modes) {
    // Only the list is replaced; whatever else D.modes holds is left alone.
    D.modes.list = Listed(modes);
}

void HeadlessSetDisplayDevices(u32 count) {
    D.devices = count;
}

std::vector<HeadlessMode> HeadlessDefaultModes() {
    return DefaultModes();
}

const std::vector<HeadlessFrame> &HeadlessFrames() {
    // The reference stays good through a reset, which assigns to D, but references to single
    // frames may not outlive the next flip or blit.
    return D.frames;
}

const std::vector<HeadlessPaletteRecord> &HeadlessPalettes() {
    return D.palettes;
}

void HeadlessPaceFrames(u32 microseconds) {
    D.pace = microseconds;
    // The first frame under the new pace is then shown at once, not held back by one shown before
    // the change.
    D.shown = false;
}

void HeadlessClearFrames() {
    // Surface ids, the fill count and the pacing carry on; only the two records are emptied.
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
    for (auto &s : D.surfaces) s->m.lost = true;
}

void HeadlessFailRestore(u32 status) {
    D.restoreFailure = (HostStatus)status;
}

u32 HeadlessFillCount() {
    return D.fills;
}
