// The driving hints: per car, a hint chosen every ten frames from its speed
// against the track's and a help zone's text, run while the cameras step.
// They are the HUD's own tables: drawing never writes the cars.
#include <cstdio>
#include <cstring>
#include "game/presentation/camera_control.h"
#include "game/presentation/hud.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/replay.h"
#include "game/presentation/track_files.h"
#include "game/race/ai_speed.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/message_texts.h"

namespace {

// Chooses and words a driving hint for each car and notes for each of the two cameras whether a
// hint line is on show. CarHelpStep and HelpSpeedMessage filter the cars and pass them to Step,
// which writes the text, counts down and picks the next hint; the small getters at the end read
// the results. All of it shares the table H, which starts as zeros. Zero is a real hint number, so
// the resetting HelpSpeedMessage must run before the first step.
constexpr u16 NO_HINT = 0xFFFF;
constexpr u32 FIRST_HINT_TEXT = 242;  // six captions, one per hint
constexpr i16 HINT_FRAMES = 10;

struct HintState {
    u16 hint[MAX_CARS];
    i16 countdown[MAX_CARS];
    i32 lastSpeed[MAX_CARS];
    char text[MAX_CARS][HINT_TEXT_CHARS + 1];
    bool helpText[2];  // per camera: a hint line is on show
};
HintState H;

// Anything but the second camera counts as the first. The null test matters because
// CameraControls[1] may itself be null.
u16 CameraIndex(const CameraControl *camera) { return camera && camera == CameraControls[1] ? 1 : 0; }

void SetHelpText(const CameraControl *camera, bool on) {
    if (camera) H.helpText[CameraIndex(camera)] = on;
}

// Wrong way comes before everything else. Otherwise the car must be above its target speed,
// without automatic braking and steering by more than 50: an excess of 999 gives hint 0, and 1000
// or more gives hint 1.
u16 ChooseHint(const CarControl *c, u16 car) {
    if (c->WrongWay) return 2;
    const i32 over = c->speed - CalcCarTargetSpeed(car);
    const i32 lock = c->ModelSteer < 0 ? -c->ModelSteer : c->ModelSteer;
    if (over > 0 && !c->AutoBrakeFlag && lock > 50) return over / 1000 < 2 ? (u16)(over / 1000) : 1;
    return NO_HINT;
}

bool FollowsComputerCar(const CameraControl *camera) {
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return false;
    return CarTable[camera->FollowedCar]->CarType == CAR_AUTO;
}

// The text is built from the hint already held and a new one is chosen afterwards, so a fresh
// choice appears one step later.
void Step(u16 car, const CameraControl *camera) {
    const CarControl *c = CarTable[car];
    const HelpZone *zone = FindHelpZone(c->TrackSection);
    if (!RaceStarted) {
        H.hint[car] = 4;
        H.countdown[car] = HINT_FRAMES;
    } else if (StartGo) {
        // Rewritten on every step while StartGo is set, so the 30 begins to run down only once it
        // clears.
        H.hint[car] = 5;
        H.countdown[car] = 30;
    }
    const bool hint = H.hint[car] != NO_HINT;
    if (!PlayBackActive && !RacePaused && (hint || zone) && !FollowsComputerCar(camera)) {
        // A zone's text may fill the line: the caption is cut where it ends.
        snprintf(H.text[car], sizeof H.text[car], "%s%s", zone ? zone->Text : "",
                 hint && H.hint[car] < 6 ? GameText(FIRST_HINT_TEXT + H.hint[car]) : "");
        SetHelpText(camera, true);
    } else {
        // Only the flag is turned off and the old text stays in place, so a reader should ask
        // CameraHelpText before showing it.
        SetHelpText(camera, false);
    }
    if (H.countdown[car] > 0) {
        --H.countdown[car];
    } else {
        H.countdown[car] = HINT_FRAMES;
        H.hint[car] = ChooseHint(c, car);
    }
    H.lastSpeed[car] = c->speed;
}

}  // namespace

// With reset set, the car number is ignored and every car is cleared.
void HelpSpeedMessage(u16 car, bool reset) {
    if (reset) {
        HelpSpeedMessage();
        return;
    }
    if (car >= MAX_CARS || !CarIsValid((i16)car)) return;
    Step(car, CarLinks[car].camera);
}

void HelpSpeedMessage() {
    for (u16 car = 0; car < MAX_CARS; ++car) {
        H.hint[car] = NO_HINT;
        H.countdown[car] = 0;
        H.lastSpeed[car] = 0;
        H.text[car][0] = 0;
    }
    H.helpText[0] = H.helpText[1] = false;
}

// Skips computer cars and cars in the pit lane, and in a network race steps only the first local
// player's car. A skipped car's hint and countdown stay frozen.
void CarHelpStep(CameraControl *camera) {
    if (!camera || !camera->HelpLevel) return;
    const u16 car = camera->FollowedCar;
    if (!CarIsValid((i16)car)) return;
    const CarControl *c = CarTable[car];
    if (c->CarType == CAR_AUTO || c->InPitLane || (c->Flags2 & CF2_PIT_LANE)) return;
    if (NetworkRace && car != (u16)PlayerCar[0]) return;
    Step(car, camera);
}

// Turns off the line left by the camera's previous use until the next step decides again.
void LayoutPanel(CameraControl *camera) { SetHelpText(camera, false); }

const char *CarHintText(u16 car) { return car < MAX_CARS ? H.text[car] : ""; }
u16 CarHintIndex(u16 car) { return car < MAX_CARS ? H.hint[car] : NO_HINT; }
bool CameraHelpText(const CameraControl *camera) { return camera && H.helpText[CameraIndex(camera)]; }
