// Headless sound: a device that exists only when a test asks for it, whose mixer
// renders only when a test asks for samples; and the CD command strings, kept in
// order before the shared interpreter runs them.
#include <string>
#include <vector>
#include "platform/host/cd_commands.h"
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/sound_mixer.h"

namespace {

struct SoundState {
    bool available = false;
    bool open = false;
    std::vector<std::string> cdCommands;
};
SoundState S;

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
