// The debug graph: a list of line and point commands drawn scaled into a
// frame, and a history ring of one row of values per car.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 GRAPH_ENTRIES = 1025;
constexpr u32 HISTORY_ROWS = 24;
constexpr u32 HISTORY_SLOTS = 1024;

struct DebugGraphList {
    i32 Entries[GRAPH_ENTRIES];
    u32 Count;
    i32 MinX, MinY, MaxX, MaxY;
    i32 Frame[4];  // x, y, width, height in the port
};
extern DebugGraphList DebugGraph;
extern i32 HistoryRing[HISTORY_ROWS][HISTORY_SLOTS];

// Empties the list and takes the frame.
void GraphBegin(i32 x, i32 y, i32 width, i32 height);
// 0, or -1 when the list is full.
i16 GraphAdd(i32 value);
i16 GraphAddMinMax(i32 value, i32 *min, i32 *max);
// A command is appended whole or not at all: 0, or -1 when it does not fit.
i16 GraphLine(i32 x1, i32 y1, i32 x2, i32 y2, i32 colour);
i16 GraphPoint(i32 x, i32 y, i32 colour);
// The list scaled into its frame; a range below 1 counts as 1, so a single
// point or a flat line sits on the frame's edge. An empty list draws nothing.
void DrawDebugLines();

// The ring slot of the race clock plus offset, always within the ring.
u32 HistorySlot(i32 offset);
void ClearHistory();
// Clears the 50 slots ahead and keeps the larger of the slot and the value.
void AddHistory(u16 car, i32 value);
// Each car's row across the frame, as the graph mode shows it.
void DrawHistory(i32 x, i32 y, i32 width, i32 height);
