// Fixture of the race tests: an open quiet system in a fresh folder with the
// generated data set, the race's module state back at its start, and the 3D
// layer opened as the game opens it when a test asks.
#pragma once
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "game/track/track_records.h"
#include "tests/support/fixture.h"

class RaceTest : public QenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the console has shown since the last call.
    std::string Shown();
    // The 3D layer at the game's limits with an object list current, the
    // vehicle textures and shapes read.
    void OpenCarWorld();
    // The event: cars, the human cars' slots (-1: none) and the race kind.
    void SetEvent(i16 vehicles, i16 humanCar, i16 raceType = 2);
    // Sections in memory (no files): n sections along +z from the origin,
    // heading 0, pit lane 2000 to the left; or the rows given.
    void UseStraight(u32 n);
    void UseSections(const std::vector<TrackSection> &rows);
    // The generated circuit's records in memory.
    void UseGeneratedCircuit();
    // Bare records for cars 0..count-1 (no objects): human where the mask has
    // the car's bit.
    void MakeCars(i16 count, u32 humanMask);
    // The world, then OpenCars for the event (car humanCar driven by player 1).
    void OpenEvent(i16 vehicles, i16 humanCar, i16 raceType = 2);
};

// A fatal report ends the process: the statement runs in a death test with
// the console copied to stderr, so its text can be matched.
#define EXPECT_FATAL(statement, code, regex)                                             \
    EXPECT_EXIT(                                                                          \
        {                                                                                 \
            RaceEchoToStderr();                                                           \
            statement;                                                                    \
        },                                                                                \
        ::testing::ExitedWithCode(code), regex)
void RaceEchoToStderr();
