// Fuzz target: any text as CD command strings, one a line, sent to the command
// interpreter over a disc of two generated music tracks (16-bit stereo and
// 8-bit mono) after a data track; what plays is mixed between the commands.
// No seeds: command strings are no files of the data set; the dictionary
// beside this file holds their words.
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "fuzz/fuzz_support.h"
#include "platform/host/cd_commands.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/sound_files.h"

namespace {

constexpr size_t MAX_COMMANDS = 24;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessSetSoundAvailable(true);
    OpenFuzzEngine();
    mkdir("cdaudio", 0755);
    // A fifth of a second of the generator's own track, and a short mono one.
    std::vector<u8> stereo = MusicTrackSamples(FIRST_MUSIC_TRACK);
    stereo.resize(MUSIC_RATE / 5 * 4);
    std::string two = MakeWav(2, MUSIC_RATE, 16, stereo);
    std::vector<u8> mono(MUSIC_RATE / 10);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (u8)(128 + (i % 64) - 32);
    std::string three = MakeWav(1, MUSIC_RATE / 2, 8, mono);
    WriteScratchFile("cdaudio/track02.wav", two.data(), two.size());
    WriteScratchFile("cdaudio/track03.wav", three.data(), three.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text((const char *)data, size);
    size_t start = 0, commands = 0;
    char answer[64];
    while (start <= text.size() && commands++ < MAX_COMMANDS) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Answers are cut to the room given: sometimes almost none.
        CdCommand(line.c_str(), answer, (commands & 3) ? sizeof answer : 3);
        HeadlessRenderSound(200);
        start = end + 1;
    }
    CdReset();
    ResetFuzzEngine();
    return 0;
}
