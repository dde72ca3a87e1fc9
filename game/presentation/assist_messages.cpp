// The messages a player's assist keys show: the assist's caption and whether
// it is now on or off.
#include <cstdio>
#include "game/presentation/camera_control.h"
#include "game/presentation/hud.h"
#include "game/presentation/messages.h"
#include "game/race/cars.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"

namespace {

// Joins an assist's caption and the on or off text and shows the result for the car the camera
// follows. The public functions supply only the caption and the state. A null camera or an invalid
// car ends the call here with nothing shown.
void ShowAssist(const CameraControl *camera, u32 caption, bool on) {
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return;
    char text[MESSAGE_PART_BYTES];
    snprintf(text, sizeof text, "%s%s", GameText(caption), GameText(on ? TEXT_ON : TEXT_OFF));
    ShowMessage(camera->FollowedCar, text);
}

}  // namespace

void ShowUseHelpMessage(const CameraControl *camera) {
    ShowAssist(camera, TEXT_HELP_CAPTION, camera && camera->HelpLevel);
}

void ShowAutoBrakeMessage(const CameraControl *camera) {
    // The state is worked out before ShowAssist makes its own checks, so camera and car must be
    // tested here before CarTable is read.
    ShowAssist(camera, TEXT_AUTO_BRAKE_CAPTION,
               camera && CarIsValid((i16)camera->FollowedCar) && CarTable[camera->FollowedCar]->AutoBrakeFlag);
}

void ShowSteeringAssistMessage(const CameraControl *camera) {
    ShowAssist(camera, TEXT_STEERING_CAPTION,
               camera && CarIsValid((i16)camera->FollowedCar) && CarTable[camera->FollowedCar]->SteeringAssistFlag);
}
