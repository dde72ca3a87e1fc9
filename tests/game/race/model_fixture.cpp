// Fixture of the handling-model tests.
#include "tests/game/race/model_fixture.h"
#include <cstdio>
#include <cstring>
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"

// Opens human cars on bare records and runs the handling model on them a frame at a time. SetUp
// seeds the random numbers and reads the track list first, then OpenModelCars builds the cars, and
// only then can a test set controls and call Step. The frame's length reaches the model through
// the globals FrameTicks and HalfFrameTicks, which Step writes before each call.
i32 SpeedOfMph(i32 mph) { return mph * MPH60 / 60; }

void ModelTest::SetUp() {
    RaceTest::SetUp();
    InitRandom(GameConfig.RandomSeed);
    // The current track names the set-up file.
    ReadTrackList();
    RaceStarted = 1;
    FrameTicks = 4;
    HalfFrameTicks = 2;
}

void ModelTest::OpenModelCars(i16 count, u16 automatic) {
    CloseCars();
    // Empties the console text gathered so far, so that `opened` holds just what opening the cars
    // prints.
    Shown();
    MakeCars(count, (1u << count) - 1);
    for (i16 car = 0; car < count; ++car) {
        CarControl *c = Car((u16)car);
        CarSetup *s = Setup((u16)car);
        SetDefaultCarSetup(s);
        // The hook runs after the defaults and before InitCarModel, or its edits would be
        // overwritten or come too late.
        if (editSetup) editSetup(s, (u16)car);
        c->AutoGearFlag = (u8)automatic;
        c->xp = s->xp;
        c->zp = s->zp;
        for (i16 &cof : c->wheelcof) cof = 16384;
        InitCarModel(Model((u16)car), s);
        ApplyGearMode((u16)car);
        FinishCarModel(c, Model((u16)car));
        c->angleY = Model((u16)car)->yag;
    }
    opened = Shown();
}

void ModelTest::NoTrackFile() { std::remove("setups/circuit.0"); }

void ModelTest::Step(u16 ticks, u16 car) {
    FrameTicks = ticks;
    HalfFrameTicks = (u16)(ticks / 2);
    StepCarModel(car, Model(car));
}

void ModelTest::Steps(u32 frames, u16 ticks, u16 car) {
    for (u32 i = 0; i < frames; ++i) Step(ticks, car);
}

void ModelTest::Drive(i16 throttle, i16 brake, i16 steer, u16 car) {
    Car(car)->throttle = throttle;
    Car(car)->brake = brake;
    Car(car)->steer = steer;
}

void ModelTest::Surfaces(i16 s0, i16 s1, i16 s2, i16 s3, u16 car) {
    const i16 s[4] = {s0, s1, s2, s3};
    memcpy(Car(car)->wheelsurface, s, sizeof s);
}

// The flag is up for exactly one step, so the model sees a single key press.
void ModelTest::EngageFirst(u16 car) {
    Car(car)->UpGearFlag = 1;
    Step(4, car);
    Car(car)->UpGearFlag = 0;
}
