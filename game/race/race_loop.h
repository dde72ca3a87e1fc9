// The race loop: one pass per displayed frame, stepping the world in whole,
// even race ticks, then drawing and presenting the frame.
#pragma once
#include "engine/core/qtypes.h"

struct EventResultRecord;

// The number of frames that advanced the live race.
i32 RaceLoop(EventResultRecord *results);
void RaceWindowMaintenance(u16 *flag);
// The per-frame input and clock step; 0.
i16 CheckNetworkSync();
void DrawRaceFrame();
u16 NextCarToWatch(u16 car, bool forward);
// The trainer's brake help for a human car behind ChaseTargetCar.
void TrainerBrakeAssist(u16 car);
// Lists every valid car to the console ("Car %d. %s, " and "TSct %d\n").
void ListDebugCars();
// The largest polygon count of a frame so far (below the frame limit).
u32 MostPolygonsDrawn();
// The frame's length from the ticks since the previous step: 2..10, then the
// odd tick paired through car 0's carry bit.
u16 FrameTicksFromGap(u16 gap);
