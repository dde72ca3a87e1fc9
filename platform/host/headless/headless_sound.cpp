// Headless sound: a device that exists only when a test asks for it, whose mixer
// renders only when a test asks for samples; what its voices were told; and the
// CD command strings, kept in order before the shared interpreter runs them.
#include <string>
#include <vector>
#include "platform/host/cd_commands.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/sound_mixer.h"

namespace {

// Room for the calls of a few hundred frames, taken when the device opens so
// that a frame's calls allocate nothing.
constexpr size_t VOICE_LOG_CAPACITY = 1 << 16;

struct SoundState {
    bool available = false;
    bool open = false;
    std::vector<std::string> cdCommands;
    std::vector<HeadlessVoiceEvent> voiceLog;
};
SoundState S;

void Keep(u32 slot, HeadlessVoiceCall call, i32 value) {
    if (S.voiceLog.size() < S.voiceLog.capacity()) S.voiceLog.push_back({slot, call, value});
}

} // namespace

namespace headless {

void ResetSound() {
    CdReset();
    mixer::Close();
    S = SoundState();
}

HostStatus SoundOpen() {
    if (!S.available) return HOST_UNAVAILABLE;
    mixer::Open(HEADLESS_SOUND_RATE);
    S.open = true;
    S.voiceLog.clear();
    S.voiceLog.reserve(VOICE_LOG_CAPACITY);
    return HOST_OK;
}

void SoundClose() {
    mixer::Close();
    S.open = false;
}

u32 CdCommandRecorded(const char *command, char *answer, u32 answerSize) {
    S.cdCommands.emplace_back(command ? command : "");
    return CdCommand(command, answer, answerSize);
}

void VoiceSetFrequency(u32 slot, u32 frequency) {
    Keep(slot, VOICE_FREQUENCY, (i32)frequency);
    mixer::VoiceSetFrequency(slot, frequency);
}

void VoiceSetVolume(u32 slot, i32 volume) {
    Keep(slot, VOICE_VOLUME, volume);
    mixer::VoiceSetVolume(slot, volume);
}

void VoiceSetPan(u32 slot, i32 pan) {
    Keep(slot, VOICE_PAN, pan);
    mixer::VoiceSetPan(slot, pan);
}

void VoicePlay(u32 slot, i32 restart, i32 looping) {
    Keep(slot, VOICE_PLAY, looping);
    mixer::VoicePlay(slot, restart, looping);
}

void VoiceStop(u32 slot) {
    Keep(slot, VOICE_STOP, 0);
    mixer::VoiceStop(slot);
}

} // namespace headless

void HeadlessSetSoundAvailable(bool available) {
    S.available = available;
}

std::vector<i16> HeadlessRenderSound(u32 frames) {
    std::vector<i16> samples((size_t)frames * 2);
    mixer::Render(samples.data(), frames);
    return samples;
}

const std::vector<std::string> &HeadlessCdCommands() {
    return S.cdCommands;
}

void HeadlessClearCdCommands() {
    S.cdCommands.clear();
}

const std::vector<HeadlessVoiceEvent> &HeadlessVoiceLog() {
    return S.voiceLog;
}

void HeadlessClearVoiceLog() {
    S.voiceLog.clear();
}
