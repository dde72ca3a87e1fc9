// Surface files: per surface its cell count, cells across and down, bounds,
// cell sizes and twelve lines of coefficients a cell. A ".bbf" file is tagged;
// any other is text. A group whose numbers cannot describe a surface is passed
// over with a report rather than kept to be divided by or read past.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/world3d/surface_internal.h"

namespace {

constexpr u32 LINE_BYTES = 256;
constexpr u32 CELL_LINES = 12; // for a = 0..3: the x, y and z coefficients of b = 0..3

struct SurfaceReader {
    u16 handle;
    bool tagged;
    const char *name;
    char line[LINE_BYTES];
    u16 state; // 0 count, 1 cells, 2 bounds, 3 cell sizes, 4 coefficients
    i32 count;
    i32 slot;
    i32 lines; // coefficient lines read
};

i32 Scan(const SurfaceReader &r, const char *format, ...) {
    va_list targets;
    va_start(targets, format);
    i32 n = r.tagged ? ScanTaggedLineV(r.line, format, targets) : vsscanf(r.line, format, targets);
    va_end(targets);
    return n;
}

bool NextLine(SurfaceReader &r) {
    return (r.tagged ? ReadTaggedLine(r.handle, r.line, LINE_BYTES)
                     : FileReadLine(r.handle, r.line, FRL_CONFIG, LINE_BYTES)) == 0;
}

// A line holding one whole number and nothing else.
bool OneNumber(const SurfaceReader &r, i32 *value) {
    int v = 0, end = 0;
    if (Scan(r, "%d %n", &v, &end) < 1 || r.line[end] != 0) return false;
    *value = v;
    return true;
}

void DropGroup(SurfaceReader &r) {
    ErrorMessage("Bad surface in file : ", r.name, 1, 5);
    ReleaseSurface(Surfaces[r.slot]);
    r.state = 0;
}

// One line of the group being read; false when no slot is left.
bool Step(SurfaceReader &r) {
    Surface &s = Surfaces[r.slot < 0 ? 0 : r.slot];
    switch (r.state) {
    case 0: {
        i32 count;
        if (!OneNumber(r, &count)) return true;
        r.slot = 0;
        while (r.slot < MAXSURFACES && !(Surfaces[r.slot].Flags & SURF_FREE)) ++r.slot;
        if (r.slot == MAXSURFACES) {
            Error(0, 7, "Out of Surfaces.  Increase MAXSURFACES.\n");
            return false;
        }
        Surface &fresh = Surfaces[r.slot];
        fresh = Surface{};
        fresh.Flags = 0; // in use; a surface read has no instance and no wraps
        r.count = count;
        r.state = 1;
        if (count <= 0 || count > 32767 || !(fresh.Coefficients = AllocSurfaceCells(count))) {
            DropGroup(r);
            return true;
        }
        fresh.CellCount = (i16)count;
        return true;
    }
    case 1: {
        int across = 0, down = 0;
        Scan(r, "%d,%d", &across, &down);
        if (across <= 0 || down <= 0 || (i64)across * down != r.count) {
            DropGroup(r);
            return true;
        }
        s.CellsAcross = (i16)across;
        s.CellsDown = (i16)down;
        r.state = 2;
        return true;
    }
    case 2:
        Scan(r, "%f,%f,%f,%f", &s.X0, &s.Z0, &s.X1, &s.Z1);
        r.state = 3;
        return true;
    case 3: {
        int width = 0, depth = 0;
        Scan(r, "%d,%d", &width, &depth);
        if (width == 0 || depth == 0) {
            DropGroup(r);
            return true;
        }
        s.CellWidth = width;
        s.CellDepth = depth;
        r.lines = 0;
        r.state = 4;
        return true;
    }
    default: {
        const i32 cell = r.lines / (i32)CELL_LINES, k = r.lines % (i32)CELL_LINES;
        const i32 a = k / 3, axis = k % 3;
        float *block = &s.Coefficients[cell * SURFACE_CELL_FLOATS];
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Scan(r, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
        for (i32 b = 0; b < 4; ++b) block[3 * (4 * a + b) + axis] = v[b];
        if (++r.lines == r.count * (i32)CELL_LINES) r.state = 0;
        return true;
    }
    }
}

bool Put(u16 handle, const char *format, ...) {
    char text[LINE_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0 || n >= (int)sizeof text) return false;
    return FileWrite(handle, text, (u32)n) == (u32)n;
}

bool WriteSurface(u16 handle, const Surface &s) {
    bool ok = Put(handle, "%d\n", s.CellCount) &&
              Put(handle, "%d,%d\n", s.CellsAcross, s.CellsDown) &&
              Put(handle, "%f,%f,%f,%f\n", s.X0, s.Z0, s.X1, s.Z1) &&
              Put(handle, "%d,%d\n", s.CellWidth, s.CellDepth);
    for (i32 cell = 0; ok && cell < s.CellCount; ++cell) {
        const float *block = &s.Coefficients[cell * SURFACE_CELL_FLOATS];
        for (i32 a = 0; a < 4; ++a)
            for (i32 axis = 0; ok && axis < 3; ++axis) {
                const float *k = &block[3 * (4 * a) + axis];
                ok = Put(handle, "%f,%f,%f,%f\n", k[0], k[3], k[6], k[9]);
            }
    }
    return ok;
}

bool TaggedName(const char *name) {
    const size_t n = strlen(name);
    return n >= 4 && strcmp(name + n - 4, ".bbf") == 0;
}

} // namespace

i16 WriteSurfaceFile(const char *name) {
    const u16 handle = FileOpen(name, "wt");
    if (handle == NO_HANDLE) return -1;
    bool ok = true;
    for (const Surface &s : Surfaces)
        if (ok && !(s.Flags & SURF_FREE) && s.Coefficients) ok = WriteSurface(handle, s);
    return FileClose(handle) == 0 && ok ? 0 : -1;
}

i16 ReadSurfaceFile(const char *name) {
    SurfaceReader r{};
    r.name = name;
    r.tagged = TaggedName(name);
    r.slot = -1;
    r.handle = FileOpen(name, r.tagged ? "rb" : "rt");
    if (r.handle == NO_HANDLE) return -1;
    bool ok = true;
    while (ok && NextLine(r)) ok = Step(r);
    // A group that ends before its cell sizes cannot be used; one cut among its
    // coefficients keeps the cells read and zeros after them.
    if (ok && r.state >= 1 && r.state <= 3) DropGroup(r);
    FileClose(r.handle);
    return ok ? 0 : -1;
}
