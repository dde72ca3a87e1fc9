// Where the cars start a session: on the grid, in their pit boxes or spread
// round the lap; the grid slot table and the players' slots; the car list.
#pragma once
#include "engine/core/qtypes.h"

// Places the car distance behind the line with a lateral offset: at the
// section's middle when centred, else at 1280 - (distance mod 1280) along it,
// facing the section's heading, its place set from the point.
void PlaceCarAtTrackDistance(u16 car, i32 distance, i32 lateral, bool centred);
// The point and section distance behind the line (see above).
i16 TrackDistancePoint(i32 distance, i32 lateral, bool centred, i32 out[3]);
// The grid slot's distance behind the line and lateral offset.
void GridSlotPosition(i32 slot, i32 *distance, i32 *lateral);
// By GridStartMode: practice spread, qualifying from the pits, race grid.
void PlaceCarOnGrid(u16 car, u16 index);

// Each player's pit board at its car's pit-box point (kept per player), and
// a grid mark at every car's grid slot, both turned to their section.
void PlaceGridObjects();
extern u16 PlayerPitObjects[8];

// GameConfig.Positions for count cars: the computer cars first in car order,
// the players' cars behind them.
void BuildGridTable(i16 count);
// The players (at most Vehicles of them) take distinct random slots among the
// last ones; players beyond Vehicles get none.
void ShufflePlayerGridSlots();

// Letters "a".."p" as model types 0..15 of the cars in turn (at most 24) into
// GameConfig.ModelTypes; other characters are reported. The cars read.
i16 ReadCarList(const char *text);
