// The detail option: depth-queue zones that draw distant textures with
// cheaper types, set on every race viewport.
#include <cstdio>
#include <initializer_list>
#include "engine/render3d/depth_queue.h"
#include "engine/render3d/viewport.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/messages.h"
#include "game/presentation/mirror.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"

namespace {

// Chooses depth-queue zones from the detail option, each with a distance, a kind and a map that
// swaps texture types for others. ApplyDetailLevel makes each race viewport current before setting
// its zones, then brings the camera flags into line; CycleDetailMode moves the option on and
// applies it at once.
struct ZoneMap {
    u16 from, to;
};

void AddZone(i32 distance, u16 kind, std::initializer_list<ZoneMap> maps) {
    AddDepthQueueZone(distance, -1, kind);
    for (ZoneMap m : maps) SetDepthQueueMap(kind, m.from, m.to);
}

void BaseZones() {
    AddZone(1000, 5, {{22, 5}, {24, 6}});
    AddZone(3000, 4, {{22, 5}, {24, 6}, {26, 15}, {17, 4}, {18, 5}, {25, 6}});
}

void SetUpZones(i16 option) {
    ResetDepthQueue();
    switch (option) {
    // Options 1 and 2 differ only in the distance of the zone that goes in before the two base
    // zones.
    case 1: AddZone(2000, 6, {{26, 15}}), BaseZones(); break;
    case 2: AddZone(-2000, 6, {{26, 15}}), BaseZones(); break;
    case 3:
    case 4: AddZone(-2000, 6, {{15, 5}, {26, 15}, {17, 4}, {18, 5}, {25, 6}}), BaseZones(); break;
    case 5:
        // Every listed type maps to 0 here, and this is the one option without the base zones.
        AddZone(-2000, 6, {{5, 0}, {6, 0}, {15, 0}, {4, 0}, {26, 0}, {17, 0}, {22, 0}, {24, 0}, {18, 0}, {25, 0}});
        break;
    default: BaseZones(); break;  // option 0, and any value the settings have no row for
    }
    EnableDepthQueue();
}

void QenRenderZones() {
    ResetDepthQueue();
    AddZone(0, 6, {{20, 5}, {28, 5}, {29, 5}, {30, 5}, {31, 5}, {15, 26}, {22, 26}});
    AddZone(2000, 5, {{26, 15}, {15, 15}, {17, 4}, {22, 5}, {24, 6}, {18, 5}, {25, 6}});
    EnableDepthQueue();
}

bool MakeCurrent(u16 viewport) {
    // The order matters: the handle is tested before it is looked up, and a viewport that cannot
    // be made current is skipped, so no zones land on the previous one.
    return viewport != NO_HANDLE && ViewPortPointer(viewport) && SetCurrentViewPort(viewport) == 0;
}

}  // namespace

void ApplyDetailLevel() {
    const i16 option = GameConfig.OptimisationMode;
    for (u16 k = 0; k < 2; ++k) {
        CameraControl *camera = CameraControls[k];
        if (!camera) continue;
        // This path takes no notice of the option, the mirrors or split screen.
        if (GameConfig.UseQenRender) {
            if (MakeCurrent(camera->ViewPort)) QenRenderZones();
            continue;
        }
        if (k == 1 && !SplitScreen) continue;
        // A mirror shows the same world behind the car: the same zones.
        for (u16 viewport : {camera->ViewPort, MirrorViewPorts[k]})
            if (MakeCurrent(viewport)) SetUpZones(option);
    }
    if (GameConfig.UseQenRender) return;
    for (CameraControl *camera : CameraControls) {
        if (!camera) continue;
        // Flags change only when option 5 is entered or left, so applying the same level again
        // asks for no rescale.
        const bool on = (camera->Flags & CCF_DETAIL_5) != 0;
        if (option == 5 && !on) camera->Flags |= CCF_DETAIL_5 | CCF_RESCALE;
        if (option != 5 && on) camera->Flags = (camera->Flags & ~CCF_DETAIL_5) | CCF_RESCALE;
    }
}

void CycleDetailMode() {
    i16 &option = GameConfig.OptimisationMode;
    // Steps through 0 to 5 and back to 0; a value outside that range also restarts at 0.
    option = (option < 0 || option >= 5) ? 0 : (i16)(option + 1);
    ApplyDetailLevel();
    const CameraControl *camera = CameraControls[0];
    if (!camera) return;
    char text[80];
    snprintf(text, sizeof text, "%s %d", GameText(339), option);
    ShowMessage(camera->FollowedCar, text, 0);
}
