// Stand-ins until the messages and panel (Present 2), the replay (Present 3)
// and the computer drivers (Race 5) arrive: each message keeps its slot's priority, time and text as
// the real one will, so tests read the same fields.
#include "game/race/pending_rules.h"
#include <cstdio>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/pending_present.h"
#include "game/race/race_state.h"
#include "game/shell/message_texts.h"

namespace {
void NamedText(u16 car, u32 number, i16 priority) {
    char text[64];
    snprintf(text, sizeof text, "%s %s", PlayerDisplayName(car), GameText(number));
    ShowPriorityMessage(car, text, priority);
}
} // namespace

void ShowFinishedMessage(u16 car) { NamedText(car, 258, 9); }
void ShowLapRecordMessage(u16 car) { NamedText(car, 316, 6); }
void SetLapTimeDisplay(u16, i32) {}
void ShowPitStopMessage(u16) {}
void CycleDisplayPanelStatus(CameraControl *) {}
void FadeRaceScreenOut(i16) {}
bool ScreenFadeRunning() { return false; }


void StartPlayBack(u16, i16) {}
void ResetPlayBack() {}
void SetReplayCameras(u32) {}

