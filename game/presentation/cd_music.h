// The race's CD music: a track played for a timed span, then another one
// repeated for its own span, on the engine timer.
#pragma once
#include "engine/core/qtypes.h"

// Plays track to its end and, once duration ticks have passed, nextTrack for
// nextDuration ticks again and again (0 for none).
void PlayCdTrackTimed(u16 track, u32 duration, u16 nextTrack, u32 nextDuration);
void StopCdMusic();
// Per frame: starts the next span when the current one is over.
void UpdateCdMusic();
void PauseCdMusic();
void ResumeCdMusic();
// The track while the CD plays, else 0.
u16 CdMusicTrack();
u16 CdMusicPaused();
