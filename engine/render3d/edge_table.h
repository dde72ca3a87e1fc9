// Filled shapes built point by point at one byte per pixel: boundary points
// go into a per-row table of left and right edges, and the fill paints every
// row between its edges. Circles (two at a time), circle and ellipse point
// sets and lines feed the table; beside them, a clipped pixel plot, a 2D
// fixed-point normalisation and scaled keyed strips. Coordinates are window
// columns and rows unless said otherwise; everything is cut to the clip box.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 EDGE_TABLE_ROWS = 1200;
constexpr i16 EDGE_EMPTY = (i16)0x8000; // an EdgeLeft entry of a row with no point
constexpr i16 EDGE_NO_TOP = 0x7FFF;     // EdgeTop and EdgeBottom of an empty table
constexpr i16 EDGE_NO_BOTTOM = (i16)0x8000;
constexpr u8 EDGE_FILL_COLOUR = 0x87;

extern i16 EdgeLeft[EDGE_TABLE_ROWS];
extern i16 EdgeRight[EDGE_TABLE_ROWS];
extern i16 EdgeTop, EdgeBottom; // the first and last rows touched

// A boundary point: rows outside the clip box, or past the table, are
// ignored; the row's edges widen to take x.
void EdgeTablePoint(i32 x, i32 y);
// (cx ± dx, cy ± dy).
void EdgeTableEllipsePoints(i32 cx, i32 cy, i32 dx, i32 dy);
// The eight points (cx ± x, cy ± y) and (cx ± y, cy ± x).
void EdgeTableCirclePoints(i32 cx, i32 cy, i32 x, i32 y);
// The midpoint circle of radius r about (cx, cy); a negative radius adds
// nothing.
void EdgeTableCircle(i16 cx, i16 cy, i16 r);
// Every point of a Bresenham line, its error starting at half the major
// length.
void EdgeTableLine(i16 x0, i16 y0, i16 x1, i16 y1);
// Fills the 600 32-bit words of a table (EdgeLeft or EdgeRight) with
// 0x80008000 and empties EdgeTop and EdgeBottom.
void ResetEdgeTable(i16 *table);
// Every row from EdgeTop to EdgeBottom with points, between its edges, in
// colour 0x87.
void FillEdgeTable8();
// For each circle whose radius is not 0: the table emptied, the circle added,
// the table filled.
void FillTwoCircles8(i16 x1, i16 y1, i16 r1, i16 x2, i16 y2, i16 r2);

// One byte at port point (x, y) (the port's origin and drawing offset added),
// when that lies inside the clip box.
void PlotPortPixel8(i32 x, i32 y, u8 colour);
// (x, y) scaled to length 1.0 in 16.16: each becomes (value << 24) /
// (floor(sqrt(x^2 + y^2)) << 8). The zero vector is left as it is.
void NormaliseFixed2D(i32 *x, i32 *y);
// `length` pixels along the row at `row` from column x (or down the column x
// of the surface at `base` from row y), sampling a source of `sourceLength`
// pixels in 8.8 steps; source 0 is transparent. A strip of length 0 draws
// nothing.
void KeyedStripH8(u8 *row, i32 x, const u8 *pixels, i32 length, i32 sourceLength);
void KeyedStripV8(u8 *base, i32 x, i32 y, const u8 *pixels, i32 length, i32 sourceLength);
