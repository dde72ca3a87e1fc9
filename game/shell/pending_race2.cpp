// Stand-ins until the race loader and its own stand-ins arrive (Race 2): the
// race screen's records, the cameras, and a race event that runs no race.
#include <cstdio>
#include "game/shell/game_settings.h"
#include "game/shell/pending_startup.h"

u16 RaceWindow = 0xFFFF, RacePort = 0xFFFF;
i16 RaceScreenWidth, RaceScreenHeight, RaceViewWidth, RaceViewHeight;
CameraControl *PlayerCameras[2];
i32 (*RaceLoopHook)(u32 stepped);

void ClearMessageTimers() { NotePendingCall("ClearMessageTimers"); }

void InitCamera(CameraControl *, u16 player, i16, u16, u16 reopen) {
    char call[32];
    snprintf(call, sizeof call, "InitCamera %d%s", player, reopen ? " reopen" : "");
    NotePendingCall(call);
}

void ApplyDetailLevel() { NotePendingCall("ApplyDetailLevel"); }
void InitScanner() { NotePendingCall("InitScanner"); }

// Notes the track the event would race.
i16 RunGame(GameConfigRecord *config, const void *, void *) {
    char call[32];
    snprintf(call, sizeof call, "RunGame Track %d", config->Track);
    NotePendingCall(call);
    return 0;
}
