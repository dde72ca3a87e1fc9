// Stand-ins until the race cameras and detail levels arrive (Present 1): two
// camera records, each with its viewport over its part of the race window,
// following its car; the camera stays where it is.
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/render3d/viewport.h"
#include "game/presentation/pending_present.h"
#include "game/presentation/camera_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"

// Gives each camera slot a zeroed record, opens its viewport over the whole race window or half of
// it, and ties the record to a car. The records must be allocated before InitCamera, which does
// nothing on a null one, and freeing them closes their viewports first. Slots already filled are
// kept, so allocating again is harmless to them. The remaining routines are empty or report that
// there is nothing to load.
void AllocCameraControls() {
    for (CameraControl *&camera : CameraControls) {
        if (camera) continue;
        camera = (CameraControl *)QMalloc(sizeof(CameraControl), "camera");
        if (!camera) {
            Error(ERR_FATAL, EC_TABLES, "Cannot allocate camera structures\n");
            return;
        }
        memset(camera, 0, sizeof *camera);
        camera->ViewPort = NO_HANDLE;
    }
}

void FreeCameraControls() {
    for (CameraControl *&camera : CameraControls) {
        if (!camera) continue;
        // The handle lives in the record, so the viewport is closed before the record is freed.
        // NO_HANDLE marks a camera that has none.
        if (camera->ViewPort != NO_HANDLE) CloseViewPort(camera->ViewPort);
        QFree(camera);
        camera = nullptr;
    }
}

void InitCamera(CameraControl *camera, u16 slot, u16 car, u16 full, u16 reopen) {
    if (!camera) return;
    const i16 height = SplitScreen ? (i16)(RaceViewHeight / 2) : RaceViewHeight;
    // In split screen slot 2 takes the lower half: a view 480 high gives both halves a height of
    // 240, and slot 2 a top of 240.
    const i16 top = SplitScreen && slot == 2 ? height : 0;
    const u16 flags = GameConfig.WindowHeight > 240 ? 1028 : 4;
    // A non-zero reopen leaves the camera's viewport as it is, as does 3D not being open.
    if (!reopen && (SystemFlags & SF_3D_OPEN)) {
        const u16 port = OpenViewPort(0, 0, 0, 0, top, RaceViewWidth, height, RaceViewWidth, height,
                                      300, 50, 130000, 0, 0, 0, 0, RaceWindow,
                                      PlaceholderObjectList, TrackLightList, flags);
        camera->ViewPort = port == (u16)-1 ? NO_HANDLE : port;
    }
    // The car is checked before CarTable is read; an invalid car leaves the record's car and
    // settings untouched.
    if (full && CarIsValid((i16)car)) {
        camera->Flags = 0;
        camera->OwnCar = camera->FollowedCar = car;
        camera->FollowedCarRecord = CarTable[car];
        // The link goes both ways: the camera holds the car's record and the car's links hold the
        // camera.
        CarLinks[car].camera = camera;
        camera->View = CarTable[car]->PreferredView;
        camera->PanelSwitches[0] = DemoMode ? 0 : 1;
        camera->Demo = (u8)DemoMode;
        const u16 player = slot == 2 ? 1 : 0;
        camera->HelpShown = 1;
        camera->HelpLevel = DemoMode ? 0 : GameConfig.UseHelp[player];
        camera->RacingLine = DemoMode ? 0 : GameConfig.RaceLine[player];
        if (!DemoMode && GameConfig.UseMirrors[player]) camera->Flags |= CCF_MIRROR;
    }
}

void StepCamera(CameraControl *) {}
void ResetCameraView(CameraControl *camera) {
    // Returns the camera to its own car after it has followed another.
    if (camera && CarIsValid((i16)camera->OwnCar)) camera->FollowedCar = camera->OwnCar;
}
void SelectViewSections(CameraControl *) {}
void ApplyDetailLevel() {}
void CycleDetailMode() {}

i16 LoadGameViews() {
    Error(ERR_MINOR, EC_FILES, "No Game Views file, see Tov for one now\n");
    return -1;
}

void ResetQuickViews() {}
void CreateRacingLineMarkers() {}
void ForgetRacingLineMarkers() {}
void InitScanner(u16, u16) {}
