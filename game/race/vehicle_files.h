// The vehicle class's shapes and textures, and the chimney smoke of a track.
#pragma once
#include "engine/core/qtypes.h"

// The texture file id of the vehicles' textures and bitmaps.
constexpr u16 VEHICLE_TEXTURE_ID = 1;
// The bike bitmaps' group (none until the track opens one).
extern u16 BikeBitmapGroup;

// "z\OW\textures\general.tex" then "all.tex", unless vehicle textures are in.
void LoadVehicleTextures();
// "z\OW\obs\kx.obs".
i16 ReadVehicleRomObjects();
// The debug loaders of the bike class.
i16 ReadAllVehicleRomObjects();
i16 ReadAllBikeAndRiderTextures();
void FreeVehicleTextures();
void FreeAllRomAndRamObjects();

// Each "CHIMSMOK" object of the current list (at most 4, with detail above
// 0) becomes rising smoke 40 above it, and is destroyed.
void OpenChimneySmoke();
void CloseChimneySmoke();
// The first smoke moves to the car and its group.
void MoveChimneySmokeToCar(u16 car);
constexpr u16 MAX_CHIMNEY_SMOKES = 4;
// The smokes started (NO_HANDLE ends the list), for the tests.
const u16 *ChimneySmokes();
