// Stand-ins until replays and sounds arrive (Present 3): no replay is ever
// active, nothing is recorded and nothing sounds.
#include "game/presentation/pending_present.h"

u16 PlayBackActive;
u16 PlayBackPlaying;
u16 PlayBackCommand;

i16 AllocPlayBack() { return 0; }
void FreePlayBack() {}
i16 LoadPlayBackFile(const char *) { return 0; }
i16 ReadPlayBackHeader(const char *, GameConfigRecord *) { return 0; }
i16 (*PlayBackFrameHook)(u16 car);
i16 PlayBackFrame(u16 car) { return PlayBackFrameHook ? PlayBackFrameHook(car) : 0; }
void RecordPlayBackFrame(u16) {}
void UpdateCarSounds() {}
void UpdatePassBySounds(CameraControl *) {}
