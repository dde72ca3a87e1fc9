// Fixture of the handling-model tests: human cars opened on bare records from
// the generated data set, stepped frame by frame with the controls and
// surfaces a test sets.
#pragma once
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "tests/game/race/race_fixture.h"

class ModelTest : public RaceTest {
  protected:
    void SetUp() override;
    // Human cars 0..count-1 with the default set-up (changed by the hook)
    // and the gearbox given, through InitCarModel.
    void OpenModelCars(i16 count, u16 automatic = 1);
    CarControl *Car(u16 car = 0) { return CarTable[car]; }
    CarModel *Model(u16 car = 0) { return CarLinks[car].model; }
    CarSetup *Setup(u16 car = 0) { return CarLinks[car].setup; }
    // One frame of the given ticks for the car.
    void Step(u16 ticks = 4, u16 car = 0);
    void Steps(u32 frames, u16 ticks = 4, u16 car = 0);
    void Drive(i16 throttle, i16 brake, i16 steer, u16 car = 0);
    void Surfaces(i16 s0, i16 s1, i16 s2, i16 s3, u16 car = 0);
    // Engages first from neutral as a player does, then releases the key.
    void EngageFirst(u16 car = 0);
    // Without the track's set-up file the set-up stays as the hook made it.
    void NoTrackFile();
    // The console while the cars opened.
    std::string opened;
    // A hook that edits each car's set-up before the model takes it.
    void (*editSetup)(CarSetup *setup, u16 car) = nullptr;
};

// speed words of miles per hour.
constexpr i32 MPH60 = 2682;
i32 SpeedOfMph(i32 mph);
