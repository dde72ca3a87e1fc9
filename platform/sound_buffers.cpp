// Sound samples: .wav files checked and loaded whole into the 64 sound slots,
// and the slot routines that start, stop, loop and shape them.
#include <atomic>
#include <cstdio>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "platform/host/host.h"
#include "platform/host/host_fs.h"
#include "platform/host/wav_file.h"
#include "platform/platform_internal.h"
#include "platform/sound.h"

namespace {

constexpr i32 LOOPING = -1;

struct SoundState {
    // Read by the timer thread's setters while the main thread loads.
    std::atomic<u8> filled[MAXSOUNDS];
    std::atomic<i32> loop[MAXSOUNDS];
    bool deviceOpen;
};
SoundState S;

void ClearSlots() {
    for (u32 i = 0; i < MAXSOUNDS; ++i) {
        if (S.filled[i].load()) CurrentHost()->voiceRelease(i);
        S.filled[i].store(0);
        S.loop[i].store(0);
    }
}

bool Filled(i32 slot) {
    return slot >= 0 && (u32)slot < MAXSOUNDS && S.filled[slot].load();
}

// With the mask switched on, slot s may be filled only when its bit is set.
bool MaskAllows(u32 slot) {
    if (!SoundMaskEnable) return true;
    u32 mask = (u32)(slot < 32 ? ASoundMask : BSoundMask);
    return (mask >> (slot % 32)) & 1;
}

bool ReadWhole(FILE *file, std::vector<u8> *bytes) {
    u8 block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    return !ferror(file);
}

} // namespace

void ResetSoundBuffers() {
    for (u32 i = 0; i < MAXSOUNDS; ++i) {
        S.filled[i].store(0);
        S.loop[i].store(0);
    }
    S.deviceOpen = false;
}

i32 OpenSoundDevice() {
    ClearSlots();
    if (!S.deviceOpen && CurrentHost()->soundOpen() != HOST_OK) return -1;
    S.deviceOpen = true;
    return 0;
}

void CloseSoundDevice() {
    ClearSlots();
    if (S.deviceOpen) CurrentHost()->soundClose();
    S.deviceOpen = false;
}

i32 WOpenSound() {
    if (OpenSoundDevice() == 0) {
        Printf("WOpenSound ok...\n");
        return 0;
    }
    Printf("WOpenSound not ok...\n");
    return -1;
}

i32 WCreateSoundBuffer(i32 slot, u16 channels, u32 rate, u16 bits, const u8 *samples, u32 length) {
    if (slot < 0 || (u32)slot >= MAXSOUNDS || S.filled[slot].load()) return 0;
    HostSoundFormat format = {channels, bits, rate};
    if (CurrentHost()->voiceCreate((u32)slot, &format, samples, length) != HOST_OK) return 0;
    S.loop[slot].store(0);
    S.filled[slot].store(1);
    return 1;
}

// The whole file is checked before a slot is filled: a short or foreign file is
// refused instead of being played from whatever follows its header.
i32 WLoadSound(const char *name) {
    FILE *file = name ? HostFopen(name, "rb") : nullptr;
    if (!file) {
        Printf("WLoadSound failed to open %s\n", name ? name : "");
        return -1;
    }
    i32 slot = -1;
    for (u32 i = 0; i < MAXSOUNDS && slot < 0; ++i)
        if (!S.filled[i].load()) slot = (i32)i;
    if (slot < 0 || !MaskAllows((u32)slot)) {
        fclose(file);
        return -1;
    }
    std::vector<u8> bytes;
    bool read = ReadWhole(file, &bytes);
    fclose(file);
    HostSoundFormat format;
    const u8 *data = nullptr;
    u32 length = 0;
    if (!read || !ParseWav(bytes.data(), bytes.size(), &format, &data, &length)) {
        Printf("Not a valid .wav file : %s\n", name);
        return -1;
    }
    if (!WCreateSoundBuffer(slot, format.channels, format.rate, format.bits, data, length)) {
        Error(ERR_MINOR, 0, "No Sound buffer! : %x : %d bytes..\n", 0, (i32)length);
        return -1;
    }
    return slot;
}

i32 WSetSoundFrequency(i32 slot, u32 frequency) {
    if (!Filled(slot)) return -1;
    CurrentHost()->voiceSetFrequency((u32)slot, frequency);
    return 0;
}

i32 WSetSoundVolume(i32 slot, i32 volume) {
    if (!Filled(slot)) return -1;
    CurrentHost()->voiceSetVolume((u32)slot, volume);
    return 0;
}

i32 WSetSoundPan(i32 slot, i32 pan) {
    if (!Filled(slot)) return -1;
    CurrentHost()->voiceSetPan((u32)slot, pan);
    return 0;
}

i32 WPlaySound(i32 slot, i32 loop) {
    if (!Filled(slot)) return -1;
    S.loop[slot].store(loop);
    CurrentHost()->voicePlay((u32)slot, 1, loop == LOOPING);
    return 0;
}

// The position stays where the sample stopped.
i32 WStopSound(i32 slot) {
    if (!Filled(slot)) return -1;
    CurrentHost()->voiceStop((u32)slot);
    return 0;
}

i32 WResumeSound(i32 slot) {
    if (!Filled(slot)) return -1;
    CurrentHost()->voicePlay((u32)slot, 0, S.loop[slot].load() == LOOPING);
    return 0;
}

i32 WIsSoundPlaying(i32 slot) {
    if (!Filled(slot)) return 0;
    return CurrentHost()->voicePlaying((u32)slot) ? 1 : 0;
}
