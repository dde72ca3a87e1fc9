// Stand-ins until the menu screens arrive (Shell 3): the laps as set, a plain
// message pump, the default set-up and the small engine font.
#include "game/shell/pending_shell3.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "platform/platform.h"

i16 GetNumberOfRaceLaps() { return GameConfig.Laps; }

i16 PlenWindowsMaintenance(i16) {
    WProcessMessages();
    return 0;
}

CarSetup *UpdateActiveCarSetup(i16 player, i16) {
    static CarSetup setups[2];
    CarSetup *s = &setups[player == 1 ? 1 : 0];
    SetDefaultCarSetup(s);
    return s;
}

u16 DFont(u16) { return Font4x7; }
