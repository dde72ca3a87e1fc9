// Fuzz target: any bytes as a sound sample: the .wav checks themselves, then the
// file loaded into a slot, played at a rate and volume taken from the input and
// mixed for a while.
// Seeds: sfx/*.wav cdaudio/*.wav
#include <cstdint>
#include "fuzz/fuzz_support.h"
#include "platform/host/headless/headless.h"
#include "platform/host/wav_file.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessSetSoundAvailable(true);
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    HostSoundFormat format;
    const u8 *samples = nullptr;
    u32 length = 0;
    if (ParseWav(data, size, &format, &samples, &length)) {
        // What was found must lie inside the input, in whole frames.
        if (samples < data || samples + length > data + size ||
            length % (format.channels * format.bits / 8) != 0)
            __builtin_trap();
    }
    // The file is cut to its first samples: a short sound mixes as well as a
    // long one, and the run stays fast.
    if (!WriteScratchFile("fuzz.wav", data, size < (1 << 15) ? size : (1 << 15))) return 0;
    WOpenSound(); // every slot empty again
    i32 slot = WLoadSound("fuzz.wav");
    if (slot >= 0) {
        u32 control = size ? data[0] ^ data[size - 1] : 0;
        WSetSoundFrequency(slot, 100 + control * 700);
        WSetSoundVolume(slot, -(i32)(control * 40));
        WSetSoundPan(slot, (i32)control * 80 - 10000);
        WPlaySound(slot, (control & 1) ? -1 : 0);
        HeadlessRenderSound(512);
        WStopSound(slot);
    }
    ResetFuzzEngine();
    return 0;
}
