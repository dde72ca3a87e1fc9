// Stand-in until the track's renderer set-up arrives (Track 2): the engine's
// own renderer when the settings choose it.
#include "engine/render3d/render_support.h"
#include "game/shell/game_settings.h"
#include "game/shell/pending_startup.h"

void SetUpRender() {
    NotePendingCall("SetUpRender");
    if (GameConfig.UseQenRender) SelectSoftwareRender();
}
