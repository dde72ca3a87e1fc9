// Fog tables, sky dome, palette, renderer set-up and the track's textures.
#include "game/track/track_graphics.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/timer.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_group.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/texture_access.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_objects.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

// Keeps the handles of a track's graphics and sets up or releases what they refer to, with -1 or
// 0xFFFF marking a handle that refers to nothing. CreateSkydome has to succeed before
// PositionSkydome has any effect. Texture coordinates come from one pool whose next free place can
// be marked and rewound, until FreeTrackTextures empties the pool and cancels the mark. The choice
// of renderer is remembered between calls, so that SetUpRender switches back to hardware only
// after software was in use.
i16 FogShadeTables[FOG_TABLES] = {-1, -1, -1, -1, -1, -1};
u16 SkydomeHandle = 0xFFFF;
u16 TrackBitmapGroup = 0xFFFF;

namespace {

constexpr u16 SKYDOME_GROUP = 30000;
constexpr u16 TRACK_FILE_ID = 3, TEMP_FILE_ID = 2;

// The one instance is static, so software starts false and the first hardware set-up makes no
// switch. The mark is meaningful only while markMissing is false.
struct GraphicsState {
    bool software;      // the engine's rasteriser chosen over the device
    TCoord *mark;       // the saved texture-coordinate position
    bool markMissing = true;
};
GraphicsState G;

// Takes the handle by pointer so that it can be marked closed; a second call then only prints the
// missing text.
void CloseGroup(u16 *group, const char *closed, const char *missing) {
    if (*group == 0xFFFF) {
        Printf("%s", missing);
        return;
    }
    CloseBitmapGroup((i16)*group);
    *group = 0xFFFF;
    Printf("%s", closed);
}

} // namespace

// Overwrites the stored ids without freeing them, so FreeFogShading must run before a second load.
// It must also run after a failure, to release the tables loaded up to then.
i16 LoadFogShading() {
    for (u16 i = 0; i < FOG_TABLES; ++i) {
        char path[TRACK_PATH_BYTES];
        // File numbers start at 1 while the table index starts at 0, so FogShadeTables[0] comes
        // from "foggy1.shd".
        snprintf(path, sizeof path, "%sz%cmisc%cfoggy%d.shd", GetZInstallPath(), '\\', '\\', i + 1);
        // Tested first: opening a missing file would stop the game before
        // this report.
        if (!FileExists(path)) {
            Printf("Cant find %s !\n", path);
            return -1;
        }
        const i16 id = NewShadeTable();
        if (id < 0) return -1;
        if (LoadShadeTable(id, path) < 0) {
            // This id is not in FogShadeTables yet, so FreeFogShading could not find it and it has
            // to be freed here.
            FreeShadeTable(id);
            Printf("Cant find %s !\n", path);
            return -1;
        }
        FogShadeTables[i] = id;
    }
    return 0;
}

// Resets each entry to -1 as it goes, so it copes with a partial load and with being called twice.
void FreeFogShading() {
    for (i16 &id : FogShadeTables) {
        if (id >= 0) FreeShadeTable(id);
        id = -1;
    }
}

void CreateSkydome() {
    // Repeats because several instances may carry the name. The break stops the loop from running
    // forever when one cannot be destroyed.
    while (FindRamObject("skydome", CurrentObjectList))
        if (DestroyRamObject("skydome", -1) != 0) break;
    RamObject *instance = nullptr;
    u16 handle = 0xFFFF;
    // Cleared before the attempt, so that after a failed creation PositionSkydome does nothing
    // instead of moving an old handle.
    SkydomeHandle = 0xFFFF;
    if (CreateRamObjectHandle("skydome", &instance, &handle) != 0) {
        Error(ERR_MINOR, EC_TABLES, "Cannot create skydome object\n");
        return;
    }
    SkydomeHandle = handle;
    OrRamObjectFlags(nullptr, ROF_VISIBLE, handle);
    SetRamObjectGroup(nullptr, SKYDOME_GROUP, handle);
    SetRamObjectAngles(nullptr, 0, (u16)CurrentTrackInformation.SkyDomeAngleY, 0, handle);
}

void PositionSkydome(i32, i32 x, i32 y, i32 z) {
    if (SkydomeHandle == 0xFFFF) return;
    // The lift comes from the first camera control whichever view is being placed, and is 0 while
    // that control does not exist.
    const i32 lift = CameraControls[0] ? CameraControls[0]->HorizonOffset : 0;
    SetRamObjectPosition(nullptr, x, y + lift, z, SkydomeHandle);
}

void FreeSkydome() {}

i16 LoadTrackPalette() {
    char path[DATA_PATH_BYTES];
    return LoadPalette(MakeDataPath(path, "z misc palette.pal"));
}

i16 LoadFadeTable() {
    char path[DATA_PATH_BYTES];
    return LoadRemapTable(MakeDataPath(path, "z misc ftable.pal"));
}

// The software branch returns before any texture work. The hardware branch reloads the textures on
// each call, even when the renderer has not changed.
void SetUpRender() {
    if (GameConfig.UseQenRender) {
        SelectSoftwareRender();
        G.software = true;
        if (GameConfig.Debug) Printf("QenRender\n");
        return;
    }
    if (GameConfig.Debug) Printf("TexturesToVram... ");
    if (G.software) {
        SelectHardwareRender();
        G.software = false;
    }
    Printf("*** TEXTURES TO VRAM..\n");
    ReloadTextures();
    if (GameConfig.Debug) Printf("ok\n");
}

void StoreTCoordMark() {
    G.mark = TCoordNext;
    G.markMissing = false;
}

// Rewinding gives up the coordinates handed out since the mark. The mark stays valid, so the same
// position can be restored repeatedly.
void RestoreTCoordPos() {
    if (G.markMissing) {
        Error(ERR_MINOR, EC_TABLES, "TCoords have not been stored\n");
        return;
    }
    TCoordNext = G.mark;
}

// FindTextureByFileId answers 0 when the id is found, so each block runs only if there is
// something to free.
void FreeTrackTextures() {
    if (FindTextureByFileId(TRACK_FILE_ID) == 0) {
        if (GameConfig.Debug) Printf("Freeing track textures\n");
        FreeTextures(TRACK_FILE_ID);
        CloseBitmapsByTag(TRACK_FILE_ID);
    }
    if (FindTextureByFileId(TEMP_FILE_ID) == 0) {
        if (GameConfig.Debug) Printf("Freeing temp textures\n");
        FreeTextures(TEMP_FILE_ID);
        CloseBitmapsByTag(TEMP_FILE_ID);
    }
    CloseGroup(&BikeBitmapGroup, "Just closed BikeBitmapGroup\n", "BikeBitmapGroup was ERR\n");
    CloseGroup(&TrackBitmapGroup, "Just closed TrackBitmapGroup\n", "TrackBitmapGroup was ERR\n");
    FreeVehicleTextures();
    // Empties the whole pool, so coordinates still held by anything else become free for reuse;
    // this belongs after the textures are released.
    TCoordNext = TCoordPool;
    // The mark lay after the vehicles' coordinates, which are gone now.
    G.markMissing = true;
}

u16 ShowTextAndWait(const char *text, u16 window) {
    DrawTextLines(text, 0, 0, Font4x7, 0);
    DumpWindow(window);
    return GetKey();
}

void *GameMalloc(u32 size, const char *tag) { return QMalloc(size, tag); }

u32 GameTimer() { return ReadTimer(); }
