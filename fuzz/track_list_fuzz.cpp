// Fuzz target: any text as the track list; every entry's names must stay
// terminated within their fields, a forced name must pick a used entry below
// 17, and every entry's paths must fit. Nothing may be left loaded.
// Seeds: z/OW/demotrks.txt
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "engine/world3d/spline.h"
#include "fuzz/fuzz_support.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

namespace {

bool Terminated(const char *text, size_t capacity) { return memchr(text, 0, capacity) != nullptr; }

bool NothingLoaded() {
    if (TrackSections) return false;
    for (Spline *s : Splines)
        if (s) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    std::error_code ec;
    std::filesystem::create_directories("z/OW", ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("z/OW/demotrks.txt", data, size)) return 0;
    memset(TrackList, 0, sizeof TrackList);
    memset(&GameCfg, 0, sizeof GameCfg);
    memset(&GameConfig, 0, sizeof GameConfig);
    if (!ReadTrackList()) abort();
    for (const TrackListEntry &e : TrackList)
        if (!Terminated(e.RealName, sizeof e.RealName) || !Terminated(e.FileName, sizeof e.FileName) ||
            !Terminated(e.DirName, sizeof e.DirName))
            abort();
    // Force the first used entry's name (cut to the settings field).
    for (const TrackListEntry &e : TrackList)
        if (e.Flags & TRACK_ENTRY_USED) {
            strncpy(GameConfig.TrackName, e.RealName, sizeof GameConfig.TrackName - 1);
            break;
        }
    GameConfig.Track = (i16)(size ? data[0] % 40 - 10 : 0);
    i16 before = GameConfig.Track;
    ApplyForcedTrackName();
    if (GameConfig.Track != before &&
        (GameConfig.Track < 0 || GameConfig.Track > 16 || !(TrackList[GameConfig.Track].Flags & TRACK_ENTRY_USED)))
        abort();
    char base[TRACK_PATH_BYTES];
    for (i16 n = 0; n < (i16)TRACK_LIST_ENTRIES; ++n) {
        GameConfig.Track = n;
        TrackBasePath(base);
        if (!Terminated(base, sizeof base)) abort();
    }
    if (!NothingLoaded()) abort();
    ResetFuzzEngine();
    return 0;
}
