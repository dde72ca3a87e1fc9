// Fuzz target: any bytes as the music track files of a CD ("cdaudio\track02.wav"
// and "track04.wav", tracks 1 and 3 being data tracks), played through a fixed
// run of commands: stretches within and across tracks, positions, pause and
// resume, volume, mixed as they play.
// Seeds: cdaudio/*.wav sfx/*.wav
#include <cstdint>
#include <sys/stat.h>
#include "fuzz/fuzz_support.h"
#include "platform/host/cd_commands.h"
#include "platform/host/headless/headless.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessSetSoundAvailable(true);
    OpenFuzzEngine();
    mkdir("cdaudio", 0755);
    return 0;
}

// Tracks are cut to their first samples: a fraction of a second plays as well
// as minutes, and the run stays fast.
constexpr size_t TRACK_BYTES = 1 << 15;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > TRACK_BYTES) size = TRACK_BYTES;
    if (!WriteScratchFile("cdaudio/track02.wav", data, size) ||
        !WriteScratchFile("cdaudio/track04.wav", data, size))
        return 0;
    static const char *const script[] = {
        "open cdaudio wait",
        "set cdaudio time format tmsf wait",
        "status cdaudio mode",
        "play cdaudio from 2 to 5",
        "",
        "status cdaudio position",
        "pause cdaudio",
        "play cdaudio",
        "",
        "play cdaudio from 2:0:0:10 to 4:0:1:5",
        "",
        "status cdaudio position wait",
        "play cdaudio from 1 to 3",
        "",
        "setaudio cdaudio audio left volume to 300",
        "stop cdaudio",
        "status cdaudio mode",
        "close cdaudio wait",
    };
    char answer[64];
    for (const char *command : script) {
        if (*command)
            CdCommand(command, answer, sizeof answer);
        else
            HeadlessRenderSound(700);
    }
    CdReset();
    ResetFuzzEngine();
    return 0;
}
