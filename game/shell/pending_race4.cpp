// Stand-ins until the controls and joysticks arrive (Race 4): the live records,
// and the store that copies the live calibrations over their saved copies.
#include <cstring>
#include "game/shell/info_records.h"
#include "game/shell/pending_startup.h"

JoystickCalibration JoyCalibration1, JoyCalibration2;
i16 LiveControls[2][32];

void SetDefaultControls() { NotePendingCall("SetDefaultControls"); }

void StoreJoystickCalibration() {
    NotePendingCall("StoreJoystickCalibration");
    memcpy(UserData.Joy1, JoyCalibration1.Values, sizeof JoyCalibration1);
    memcpy(UserData.Joy2, JoyCalibration2.Values, sizeof JoyCalibration2);
}
