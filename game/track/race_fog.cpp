// Race fog: the chance is drawn whatever the setting, so the random order
// never depends on it.
#include "game/track/race_fog.h"
#include "engine/core/config.h"
#include "game/race/race_random.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"

// Chooses the race's fog or haze from the track's record and the configuration. The fog values are
// written even when fog is off; haze replaces them only when there is no fog, and sets Fogging
// while FogOn stays 0.
u16 FogOn;

namespace {

u32 Rgb(const u16 rgb[4]) { return ((u32)(rgb[0] & 0xFF) << 16) | ((u32)(rgb[1] & 0xFF) << 8) | (rgb[2] & 0xFF); }

} // namespace

void SetUpFog() {
    const TrackInformation &t = CurrentTrackInformation;
    const i32 r = (i32)Random(100);
    // Setting 1 forces fog; setting 2 leaves it to the draw, so a chance of 30 needs a draw below
    // 30.
    bool fog = GameConfig.Fog == 1 || (GameConfig.Fog == 2 && r < t.ChanceOfFog);
    // Drops only the fog; haze can still be chosen below.
    if (GameConfig.UseQenRender) fog = false;
    FogOn = fog ? 1 : 0;
    Fogging = FogOn;
    if (t.FogEnd != 0) {
        FogStart = (float)t.FogStart;
        FogEnd = (float)t.FogEnd;
        FogValue = t.FogValue;
        FogColour = Rgb(t.FogRGB);
    } else {
        FogStart = 4000.0f;
        FogEnd = 14000.0f;
        FogValue = 255;
        FogColour = 0xFFFFFF;
    }
    if (!fog && GameConfig.Haze && t.HazeStart != 0) {
        FogStart = (float)t.HazeStart;
        FogEnd = (float)t.HazeEnd;
        FogValue = t.HazeValue;
        FogColour = Rgb(t.HazeRGB);
        Fogging = 1;
    }
}
