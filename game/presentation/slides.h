// The slide shows before and after the race event.
#pragma once
#include "engine/core/qtypes.h"

// The chosen language's "front<l><n>.bif" (intro) or "back<l><n>.bif" slides
// from n = 0 while they exist, each faded in and shown for 100 x 12 ms; Esc
// fades out and ends the show.
void ShowDemoPictures(u16 window, u16 intro);
// The path of slide n.
void SlidePath(char *out, u32 bytes, bool intro, u32 slide);
