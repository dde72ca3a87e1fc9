// Stand-ins until the messages and panel (Present 2), the replay (Present 3)
// and the computer drivers (Race 5) arrive: each message keeps its slot's priority, time and text as
// the real one will, so tests read the same fields.
#include "game/race/pending_rules.h"
#include <cstdio>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/pending_present.h"
#include "game/race/race_state.h"
#include "game/shell/message_texts.h"

namespace {
void NamedText(u16 car, u32 number, i16 priority) {
    char text[64];
    snprintf(text, sizeof text, "%s %s", PlayerDisplayName(car), GameText(number));
    PostMessage(car, text, priority);
}
} // namespace

void ShowPenaltyMessage(u16 car) { NamedText(car, 255, 15); }
void ShowRetiredMessage(u16 car) { NamedText(car, 256, 16); }
void ShowWinnerMessage(u16 car) {
    char text[64];
    snprintf(text, sizeof text, "%s %s", PlayerDisplayName(car), GameText(263));
    ShowMessageToAll(text, 12);
}
void ShowFinishedMessage(u16 car) { NamedText(car, 258, 9); }
void ShowTimedLapMessage(u16 car) { PostMessage(car, GameText(336), 10); }
void ShowLapRecordMessage(u16 car) { NamedText(car, 316, 6); }
void ShowDemoEndingMessage(u16 car) {
    char text[64];
    snprintf(text, sizeof text, "%s DEMO ENDING", PlayerDisplayName(car));
    PostMessage(car, text, 18);
}
void SetLapTimeDisplay(u16, i32) {}
void ShowPitStopMessage(u16) {}
void CycleDisplayPanelStatus(CameraControl *) {}
// Answers from the keys already typed: Y is yes, anything else no.
i16 AskYesNo(const char *) {
    i16 answer = 0;
    while (KeyHit())
        if ((GetKey() & 0xFF) == 21) answer = 1;
    return answer;
}
void FadeRaceScreenOut(i16) {}
bool ScreenFadeRunning() { return false; }


void StartPlayBack(u16, i16) {}
void ResetPlayBack() {}
void SetReplayCameras(u32) {}

