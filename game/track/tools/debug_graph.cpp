// The debug graph and the per-car history ring.
#include "game/track/tools/debug_graph.h"
#include <cstdint>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "game/race/race_state.h"

// Drawing commands are gathered as plain integers in one flat list, then scaled together into a
// frame once their bounds are known. GraphBegin has to come before the adders, because it resets
// the count and the bounds that they extend and DrawDebugLines reads. The history ring is
// separate: AddHistory writes at a slot derived from the race clock, and DrawHistory plots the
// slots that are not negative. ClearHistory should run before the ring is used, since its initial
// zeros would be plotted as values.
DebugGraphList DebugGraph;
i32 HistoryRing[HISTORY_ROWS][HISTORY_SLOTS];

namespace {

constexpr u32 HISTORY_CLEARED_AHEAD = 50;

void Track(i32 x, i32 y) {
    if (x < DebugGraph.MinX) DebugGraph.MinX = x;
    if (x > DebugGraph.MaxX) DebugGraph.MaxX = x;
    if (y < DebugGraph.MinY) DebugGraph.MinY = y;
    if (y > DebugGraph.MaxY) DebugGraph.MaxY = y;
}

i16 Append(const i32 *values, u32 count) {
    // The room is checked before anything is written, so a command is never cut. With 1020 entries
    // used, a line of 6 would need 1026 and is refused, while a point of 4 ends at 1024 and fits.
    if (DebugGraph.Count + count > GRAPH_ENTRIES) return -1;
    for (u32 k = 0; k < count; ++k) DebugGraph.Entries[DebugGraph.Count++] = values[k];
    return 0;
}

i64 Range(i32 low, i32 high) {
    // Widened before subtracting, as the span of two 32-bit values can exceed 32 bits. The floor
    // of 1 keeps the divisions in ScreenX and ScreenY from dividing by zero.
    const i64 r = (i64)high - low;
    return r < 1 ? 1 : r;
}

// A range wider than a word prints as the largest word.
int Printable(i64 range) { return range > INT32_MAX ? INT32_MAX : (int)range; }

i32 ScreenX(i32 x, i64 range) {
    const DebugGraphList &g = DebugGraph;
    // With MinX 100, a range of 200 and a frame at 10 that is 320 wide, x 150 gives 10 + 50 * 320
    // / 200 = 90.
    return g.Frame[0] + (i32)(((i64)x - g.MinX) * g.Frame[2] / range);
}

// Larger values higher up.
i32 ScreenY(i32 y, i64 range) {
    const DebugGraphList &g = DebugGraph;
    return g.Frame[1] + g.Frame[3] - (i32)(((i64)y - g.MinY) * g.Frame[3] / range);
}

}  // namespace

void GraphBegin(i32 x, i32 y, i32 width, i32 height) {
    DebugGraph.Count = 0;
    // The minima start above the maxima, so a list that holds only plain values still has MinX
    // above MaxX, which DrawDebugLines takes as nothing to draw.
    DebugGraph.MinX = DebugGraph.MinY = 0x7fffffff;
    DebugGraph.MaxX = DebugGraph.MaxY = 0;
    DebugGraph.Frame[0] = x;
    DebugGraph.Frame[1] = y;
    DebugGraph.Frame[2] = width;
    DebugGraph.Frame[3] = height;
}

i16 GraphAdd(i32 value) { return Append(&value, 1); }

i16 GraphAddMinMax(i32 value, i32 *min, i32 *max) {
    if (min && value < *min) *min = value;
    if (max && value > *max) *max = value;
    return GraphAdd(value);
}

i16 GraphLine(i32 x1, i32 y1, i32 x2, i32 y2, i32 colour) {
    const i32 command[6] = {1, x1, y1, x2, y2, colour};
    // The bounds grow only after the command is stored, so a refused line does not change the
    // scale.
    if (Append(command, 6) < 0) return -1;
    Track(x1, y1);
    Track(x2, y2);
    return 0;
}

i16 GraphPoint(i32 x, i32 y, i32 colour) {
    const i32 command[4] = {0, x, y, colour};
    if (Append(command, 4) < 0) return -1;
    Track(x, y);
    return 0;
}

void DrawDebugLines() {
    const DebugGraphList &g = DebugGraph;
    if (g.Count == 0 || g.MinX > g.MaxX) return;
    const i64 rx = Range(g.MinX, g.MaxX), ry = Range(g.MinY, g.MaxY);
    Printf("Draw Index %d Range %d %d\n", (int)g.Count, Printable(rx), Printable(ry));
    for (u32 at = 0; at < g.Count;) {
        const i32 *e = &g.Entries[at];
        // The length test keeps a command's fields from being read past the used part of the list.
        if (e[0] == 1 && at + 6 <= g.Count) {
            const i32 x1 = ScreenX(e[1], rx), y1 = ScreenY(e[2], ry), x2 = ScreenX(e[3], rx), y2 = ScreenY(e[4], ry);
            Printf("DrawLine %d %d %d %d %d\n", x1, y1, x2, y2, e[5]);
            DrawLine(x1, y1, x2, y2, (u32)e[5]);
            at += 6;
        } else if (e[0] == 0 && at + 4 <= g.Count) {
            DrawFilledBox(ScreenX(e[1], rx), ScreenY(e[2], ry), 1, 1, (u32)e[3]);
            at += 4;
        } else {
            // Plain values added between commands are not drawn.
            ++at;
        }
    }
}

u32 HistorySlot(i32 offset) {
    // Two clock steps share one slot. A negative remainder is moved up by the ring size: clock 10
    // with offset -8 gives 5 - 8 = -3, which becomes slot 1021.
    const i64 slot = ((i64)(RaceClock / 2) + offset) % (i64)HISTORY_SLOTS;
    return (u32)(slot < 0 ? slot + HISTORY_SLOTS : slot);
}

void ClearHistory() {
    for (auto &row : HistoryRing)
        for (i32 &v : row) v = -1;
}

void AddHistory(u16 car, i32 value) {
    if (car >= HISTORY_ROWS) return;
    i32 *row = HistoryRing[car];
    // Clearing ahead wipes what the previous trip round the ring left, so the current slot starts
    // at -1 and the comparison below keeps the largest value of this visit only.
    for (u32 k = 1; k <= HISTORY_CLEARED_AHEAD; ++k) row[HistorySlot((i32)k)] = -1;
    i32 &slot = row[HistorySlot(0)];
    if (value > slot) slot = value;
}

void DrawHistory(i32 x, i32 y, i32 width, i32 height) {
    // Starting at 1 keeps the division below valid when the ring is empty or holds only zeros. All
    // cars share this one scale, so their rows can be compared.
    i32 top = 1;
    for (const auto &row : HistoryRing)
        for (i32 v : row)
            if (v > top) top = v;
    for (u32 car = 0; car < HISTORY_ROWS; ++car)
        for (u32 s = 0; s < HISTORY_SLOTS; ++s) {
            const i32 v = HistoryRing[car][s];
            if (v < 0) continue;
            const i32 px = x + (i32)((i64)s * width / HISTORY_SLOTS);
            const i32 py = y + height - (i32)((i64)v * height / top);
            DrawFilledBox(px, py, 1, 1, 1 + car);
        }
}
