// Stand-ins until the race loop's fades and the loading display arrive
// (Present 2).
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "game/presentation/pending_present.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/track/text_lines.h"
#include "platform/display.h"


// The race loop's own fades: each step waits for the vertical blank, which
// moves the clock the race's frame lengths are read from, and a drawn race
// then steps otherwise than an undrawn one. Until the loop paces them outside
// its timing, the race's palette is shown whole at once, without a wait.
void StepScreenFade() {}
void StartRaceScreenFade(i16) { ShowPaletteAtOnce(); }
void FadeRaceScreenIn(i16) { ShowPaletteAtOnce(); }

