// Timed CD music over the engine's CD call-throughs.
#include "game/presentation/cd_music.h"
#include "engine/core/sound.h"
#include "engine/core/timer.h"

namespace {

// Plays a CD track for a span of timer ticks and changes to the next from the per-frame update.
// The record M holds the current span; a track of 0 means nothing is being timed, and the update
// then does nothing.
struct CdMusicState {
    u16 track, nextTrack;
    u32 end, nextDuration;
    u16 paused;
};
CdMusicState M;

} // namespace

void PlayCdTrackTimed(u16 track, u32 duration, u16 nextTrack, u32 nextDuration) {
    PlayCDTracks(track, track + 1);
    M.track = track;
    M.end = ReadTimer() + duration;
    M.nextTrack = nextTrack;
    M.nextDuration = nextDuration;
}

void StopCdMusic() {
    StopCDAudio();
    M.track = M.nextTrack = 0;
}

void UpdateCdMusic() {
    if (!M.track) return;
    // Signed difference: the end time may lie across the timer's wrap.
    if ((i32)(ReadTimer() - M.end) < 0) return;
    // The next track is handed on as its own successor, so it starts again after each span.
    if (M.nextTrack)
        PlayCdTrackTimed(M.nextTrack, M.nextDuration, M.nextTrack, M.nextDuration);
    else
        M.track = 0;
}

void PauseCdMusic() {
    PauseCDAudio();
    M.paused = 1;
}

void ResumeCdMusic() {
    ResumeCDAudio();
    M.paused = 0;
}

u16 CdMusicTrack() { return IsCDPlaying() == 1 ? M.track : 0; }
u16 CdMusicPaused() { return M.paused; }
