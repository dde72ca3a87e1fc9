// SDL backend sound: one audio device whose callback plays the shared mixer
// (the 64 voices and the CD music), and the CD command strings.
#include <cstdlib>
#include "platform/host/cd_commands.h"
#include "platform/host/sdl/sdl_internal.h"
#include "platform/host/sound_mixer.h"

namespace {

constexpr int WANTED_RATE = 44100;
constexpr Uint16 WANTED_FRAMES = 1024; // about 23 ms a block at 44.1 kHz

struct SoundState {
    SDL_AudioDeviceID device = 0;
    bool exitHandler = false;
};
SoundState S;

void Play(void *, Uint8 *stream, int bytes) {
    mixer::Render(reinterpret_cast<i16 *>(stream), (u32)bytes / 4);
}

// The device's thread must stop before the exit takes the mixer apart.
void CloseAtExit() {
    sdlhost::SoundClose();
}

} // namespace

namespace sdlhost {

HostStatus SoundOpen() {
    if (S.device) return HOST_OK;
    if (!StartSubsystem(SDL_INIT_AUDIO)) return HOST_UNAVAILABLE;
    SDL_AudioSpec want = {}, have = {};
    want.freq = WANTED_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = WANTED_FRAMES;
    want.callback = Play;
    S.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!S.device) return HOST_UNAVAILABLE;
    mixer::Open((u32)have.freq);
    if (!S.exitHandler) S.exitHandler = atexit(CloseAtExit) == 0;
    SDL_PauseAudioDevice(S.device, 0);
    return HOST_OK;
}

// Closing the device waits for its callback to finish, so the mixer's voices
// are released with nothing playing them.
void SoundClose() {
    if (!S.device) return;
    SDL_CloseAudioDevice(S.device);
    S.device = 0;
    mixer::Close();
}

u32 CdCommandSent(const char *command, char *answer, u32 answerSize) {
    return CdCommand(command, answer, answerSize);
}

} // namespace sdlhost
