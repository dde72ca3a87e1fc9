// Fuzz target: any text as the track's help file, then the zone lookup over
// every section; every zone's text must stay terminated within 40 characters.
// Seeds: z/OW/help/circuit/.hlp
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "fuzz/fuzz_support.h"
#include "game/presentation/track_files.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/track_list.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    std::error_code ec;
    std::filesystem::create_directories("z/OW/help/circuit", ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("z/OW/help/circuit/.hlp", data, size)) return 0;
    // The folder is given with backslashes, though the file was written under forward slashes.
    GameTexts[TEXT_HELP_PATH] = "z\\OW\\help\\";
    memset(TrackList, 0, sizeof TrackList);
    TrackList[0].Flags = TRACK_ENTRY_USED;
    strcpy(TrackList[0].DirName, "circuit\\");
    GameConfig.Track = 0;
    const i16 result = ReadHelp();
    // A result of 0 and HelpZonesOn must agree: zones on after a failure, or off after a success,
    // aborts.
    if ((result == 0) != HelpZonesOn) abort();
    for (const HelpZone &zone : HelpZones)
        if (!memchr(zone.Text, 0, sizeof zone.Text)) abort();
    // Tries each section from -1 to 2000, then every 97th (2097, 2194) up to 70000, past what 16
    // bits hold.
    for (i32 section = -1; section <= 70000; section += section < 2000 ? 1 : 97) {
        const HelpZone *zone = FindHelpZone(section);
        // No zone is a valid answer, but one starting at 50 may be returned only for sections 50
        // to 60.
        if (zone && (zone->StartSection > section || section > zone->StartSection + 10)) abort();
    }
    ResetFuzzEngine();
    return 0;
}
