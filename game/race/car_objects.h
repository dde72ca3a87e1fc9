// A car's 16 placed objects: made from its model's part offsets, bound into a
// family, given detail levels and the shapes of the view that shows them.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"
#include "game/race/car_offsets.h"

struct CameraControl;
struct RamObject;

// Per car number, the handle of each part's object (row index = part number).
extern u16 CarModelFrames[MAX_CARS][CAR_PARTS];

// An instance of the shape with its handle: 0; -1 unreported without an
// instance; a fatal report when no handle is free.
i16 CreateRamObjectHandle(const char *shapeName, RamObject **instance, u16 *handle);
// The 16 objects of a model's offsets, parented and placed, into frames; the
// family made from the parent into *family.
void CreateCarObjects(const CarPartOffset *offsets, u16 *frames, u16 *family);
// Every part of the model has its shape among those read: its objects can be
// made (a missing one ends the program).
bool CarModelHasShapes(i16 model);
// The car's number, model and objects; its family flagged, grouped (1000) and
// its parent parked at (0, 0, car x 400); base frames set.
void BindCar(u16 car);

// a x b / 312, halved at detail level 0 and doubled at 2.
i32 ScaleByLevelOfDetail(i32 a, i32 b);
// The factor of a car no camera shows.
constexpr i32 NO_CAMERA_DETAIL = 312;
// On: each part's four shapes and distances scaled by the factor; off: its
// first shape at 100000.
void SetCarDetailLevels(u16 car, bool on, i32 factor);

// View flags that choose the cockpit shapes.
constexpr u32 VIEW_COCKPIT = 0x8000000, VIEW_COCKPIT_REAR = 0x80000000u;
// The body and wheel shapes of each valid human car (every car with allCars)
// for a view with these flags.
void SetCarRomFramesForFlags(u32 viewFlags, bool allCars);
// The same for the view the camera shows.
void SetCarRomFrames(const CameraControl *camera, bool allCars);

// The car-offset editor's adjusted offset: the part it edits and where the
// part is to sit in its parent's frame.
struct CarOffsetEdit {
    u16 Part;
    i16 Offset[3];
};
extern CarOffsetEdit AdjustedCarOffset;
// Places the edited part of a car (its objects in frames) at an x, y, z
// offset: the editor's adjusted one, or with useAdjusted 0 the model's own
// from offsets. 0, or -1 for a part outside the car or without an object.
i16 SetCarFrameOffset(u16 useAdjusted, const u16 *frames, const CarPartOffset *offsets);
