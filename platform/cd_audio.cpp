// CD audio through command strings: open and close, play a range of tracks,
// pause at the exact position and resume from it, and the playing state.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "platform/host/host.h"
#include "platform/platform_internal.h"
#include "platform/sound.h"

namespace {

constexpr u32 ANSWER_BYTES = 64;

struct CdState {
    char answer[ANSWER_BYTES];
    u32 result;               // of the last command
    char saved[ANSWER_BYTES]; // position saved by a pause; empty: none
    char endTrack[16];        // the last track played to, in decimal
};
CdState C;

u32 Send(const char *command, char *answer = nullptr) {
    C.result = CurrentHost()->cdCommand(command, answer ? answer : C.answer, ANSWER_BYTES);
    return C.result;
}

} // namespace

void ResetCdAudio() {
    C = CdState();
}

u32 WOpenCDAudio() {
    Send("open cdaudio wait");
    Send("set cdaudio time format tmsf");
    C.saved[0] = 0;
    return C.result;
}

u32 WCloseCDAudio() {
    Send("close cdaudio");
    C.saved[0] = 0;
    return C.result;
}

u32 WPlayCDTracks(i32 from, i32 to, i32) {
    char command[64];
    snprintf(command, sizeof command, "play cdaudio from %d to %d", from, to);
    Send(command);
    snprintf(C.endTrack, sizeof C.endTrack, "%d", to);
    return C.result;
}

u32 WPauseCDAudio() {
    Send("status cdaudio position");
    snprintf(C.saved, sizeof C.saved, "%s", C.answer);
    Send("pause cdaudio");
    return C.result;
}

u32 WStopCDAudio() {
    return Send("stop cdaudio");
}

i32 WResumeCDAudio() {
    if (!C.saved[0]) return -1;
    char command[160];
    snprintf(command, sizeof command, "play cdaudio from %s to %s", C.saved, C.endTrack);
    return (i32)Send(command);
}

u32 WGetCDPosition(char *buffer) {
    if (!buffer) return Send("status cdaudio position");
    return Send("status cdaudio position", buffer);
}

u32 WSetCDVolume(i32 left, i32 right) {
    char command[64];
    snprintf(command, sizeof command, "setaudio cdaudio audio left volume to %d", left);
    Send(command);
    snprintf(command, sizeof command, "setaudio cdaudio audio right volume to %d", right);
    return Send(command);
}

i32 WIsCDPlaying() {
    Send("status cdaudio mode");
    return strcasecmp(C.answer, "playing") == 0 ? 1 : 0;
}
