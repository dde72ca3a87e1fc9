// Vehicle shapes and textures, and the chimney smoke.
#include "game/race/vehicle_files.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/race/car_control.h"
#include "game/race/car_objects.h"
#include "game/race/car_paths.h"
#include "game/shell/game_settings.h"
#include "game/track/track_graphics.h"

// Loads and frees the vehicles' textures and shapes through the engine's readers, and swaps a
// track's chimney marker objects for smoke effects. The smoke handles fill S.effects from slot 0
// without gaps and NO_HANDLE marks a free slot, which is why a look at slot 0 tells whether there
// is smoke at all. Opening the smoke needs the track's objects in the current list and uses the
// markers up.
u16 BikeBitmapGroup = NO_HANDLE;

namespace {

struct SmokeState {
    // One slot more than can be filled, so a full list still ends with NO_HANDLE. The handles must
    // start as NO_HANDLE because the first open closes them before use.
    u16 effects[MAX_CHIMNEY_SMOKES + 1] = {NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE};
    u16 groups[MAX_CHIMNEY_SMOKES] = {};
};
SmokeState S;

constexpr const char *CHIMNEY_NAME = "CHIMSMOK";
constexpr float SMOKE_RISE = 40;

i16 ReadTexturesFile(const char *folder, const char *name) {
    char path[CAR_PATH_BYTES];
    CarDataFileName(path, folder, name);
    return ReadTextures(path, VEHICLE_TEXTURE_ID, 1);
}

} // namespace

void LoadVehicleTextures() {
    BikeBitmapGroup = NO_HANDLE;
    // A result of 0 means a texture with this id is already in, so neither file is read again; the
    // bitmap group has been reset all the same.
    if (FindTextureByFileId(VEHICLE_TEXTURE_ID) == 0) return;
    if (GameConfig.Debug) Printf("Loading general.tex\n");
    ReadTexturesFile("textures", "general.tex");
    ReadTexturesFile("textures", "all.tex");
    // The track's texture coordinates come after the vehicles'.
    StoreTCoordMark();
}

i16 ReadVehicleRomObjects() {
    char path[CAR_PATH_BYTES];
    CarDataFileName(path, "obs", "kx.obs");
    return ReadRom(path);
}

i16 ReadAllVehicleRomObjects() {
    if (GameConfig.Debug) Printf("ReadAllVehicleRomObjects\n");
    char path[CAR_PATH_BYTES];
    InstallFileName(path, "z\\bike\\obs\\all.obs");
    return ReadRom(path);
}

i16 ReadAllBikeAndRiderTextures() {
    if (GameConfig.Debug) Printf("ReadAllBikeAndRiderTextures\n");
    char path[CAR_PATH_BYTES];
    InstallFileName(path, "z\\bike\\textures\\all.tex");
    return ReadTextures(path, VEHICLE_TEXTURE_ID, 1);
}

void FreeVehicleTextures() { FreeTextures(VEHICLE_TEXTURE_ID); }

void FreeAllRomAndRamObjects() {
    if (GameConfig.Debug) Printf("FreeAllRomAndRamObjects\n");
    FreeAllRomObjects();
    DestroyAllRamObjects(0xFFFF);
}

void OpenChimneySmoke() {
    // Comes before the detail check, so with detail at 0 any earlier smoke still ends.
    CloseChimneySmoke();
    if (GameConfig.LevelOfDetail <= 0) return;
    u16 count = 0;
    ObjectListNode *node = NextObjectListNode(nullptr, 0);
    while (node && count < MAX_CHIMNEY_SMOKES) {
        // Taken before the object is destroyed, as its node may go with it.
        ObjectListNode *next = NextObjectListNode(node, 0);
        RamObject *o = node->Object;
        if (strncmp(o->Name, CHIMNEY_NAME, strlen(CHIMNEY_NAME)) == 0) {
            const FloatVector at = o->Position;
            u16 effect = StartRisingEffect(at.X, at.Y + SMOKE_RISE, at.Z, 0);
            // A marker at height 100 starts its smoke at 140, with the floor at 100.
            if (effect != NO_HANDLE) {
                SetEffectFloor((i16)effect, at.Y);
                SetEffectGroup((i16)effect, o->Group);
                S.groups[count] = o->Group;
                S.effects[count++] = effect;
            }
            // Done even when no effect could be started, so a marker that was handled does not
            // stay in the list.
            DestroyRamObjectInList(o, CurrentObjectList);
        }
        node = next;
    }
}

void CloseChimneySmoke() {
    for (u16 k = 0; k < MAX_CHIMNEY_SMOKES; ++k) {
        if (S.effects[k] != NO_HANDLE) DestroyEffect((i16)S.effects[k]);
        S.effects[k] = NO_HANDLE;
    }
}

void MoveChimneySmokeToCar(u16 car) {
    if (car >= MAX_CARS || !CarTable[car] || S.effects[0] == NO_HANDLE) return;
    const CarControl *c = CarTable[car];
    SetEffectPosition((i16)S.effects[0], (float)c->xp, (float)c->yp, (float)c->zp);
    SetEffectGroup((i16)S.effects[0], 1000);
}

const u16 *ChimneySmokes() { return S.effects; }
