// Stand-ins until the in-race command keys and the pause menu arrive: the
// demo key routine, no command keys, and a menu that continues at once.
#include <cstring>
#include "engine/core/keys.h"
#include "game/presentation/pending_present.h"
#include "game/race/car_attitude.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/pending_race.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/track/pending_track3.h"
#include "game/track/track_records.h"

void (*InGameMenuHook)();

i16 HandleRaceKeys() { return 0; }

i16 DemoRaceKeys() {
    if (!PlayBackActive) StartCountdown = (i16)(StartCountdown - FrameTicks);
    return StartCountdown <= 0 || KeyDown(0x01);
}

i16 InGameMenuLoop(u16) {
    if (InGameMenuHook) InGameMenuHook();
    return 0;
}
