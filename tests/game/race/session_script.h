// A scripted session on the generated circuit: cars moved along the sections
// by given distances each frame (no handling model), then the lap step, the
// race order and the session clocks in the race loop's order.
#pragma once
#include <vector>
#include "game/race/race_rules.h"
#include "tests/game/race/race_fixture.h"

class SessionTest : public RaceTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Cars 0..count-1 (human where the mask has the car's bit) of a session
    // of the kind, with its lap count, race words and replay buffers opened.
    void OpenSession(i16 count, u32 humanMask, i16 raceType);
    // The car at a section and distance along it (0..1279), left at the side.
    void Place(u16 car, i16 section, i32 dist = 640, i32 lateral = 0);
    // The car moved along the track (backwards when negative), wrapping.
    void Advance(u16 car, i32 distance);
    // One frame: each car still racing moved by its entry (missing entries
    // stand), then
    // every valid car's lap step, the order and the clocks; their result.
    i16 Frame(const std::vector<i32> &moves, u16 ticks = 2);
    // Frames until the clocks end the session or the count runs out.
    i32 RunUntilOver(const std::vector<i32> &moves, i32 most, u16 ticks = 2);

    EventResultRecord results{};
};
