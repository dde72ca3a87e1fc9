// Fuzz target: any bytes as track 0's best-lap file, then its entry as the
// loading screen prints it; a taken record must be track 0's with its CRC. An
// input of even length has its record's CRC made right, so that changed
// names, times and splits reach the entry.
// Seeds: seeds/bestlap.lap
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <filesystem>
#include <vector>
#include "engine/core/crc32.h"
#include "fuzz/fuzz_support.h"
#include "game/presentation/track_files.h"
#include "game/shell/game_cfg.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/track_list.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    std::error_code ec;
    std::filesystem::create_directories("circuit", ec);
    std::filesystem::create_directories("z/OW", ec);
    // One track in the list, in the folder the file is written to.
    const char list[] = "REALNAME \"Test\"\nFILENAME \"circuit\"\nDIRNAME \"circuit\\\"\n";
    WriteScratchFile("z/OW/demotrks.txt", list, sizeof list - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<u8> bytes(data, data + size);
    if (size % 2 == 0 && size >= sizeof(BestLapRecord)) {
        const u32 crc = Crc32(bytes.data(), offsetof(BestLapRecord, Crc));
        memcpy(bytes.data() + offsetof(BestLapRecord, Crc), &crc, sizeof crc);
    }
    if (!WriteScratchFile("circuit/.lap", bytes.data(), bytes.size())) return 0;
    strcpy(BasePath, "");
    GameTexts[TEXT_NO_TIME] = "NO TIME";
    LoadBestLaps();
    const BestLapRecord &r = TrackBestLaps[0];
    if (r.Used && (r.Track != 0 || r.Crc != Crc32(&r, 72))) abort();
    char out[80];
    FormatBestLapEntry(out, 0);
    if (!memchr(out, 0, sizeof out)) abort();
    ResetFuzzEngine();
    return 0;
}
