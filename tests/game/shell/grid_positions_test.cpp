// The grid of the next race: a stored grid copied, a random one drawn with the
// players' cars moved to their slots, and slots that cannot be held.
#include <algorithm>
#include <cstring>
#include "game/race/race_globals.h"
#include "game/shell/front_end_program.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Runs CalcGridPositions on a results record and its validity tag, then checks the starting slots
// left in GameConfig.Positions. A tag that matches the race has the record's FinalPositions
// copied; otherwise a grid is drawn, its finish times go into the record and the tag is filled in.
// The record and the tag thus carry state from one call to the next, and a test that wants a fresh
// draw has to clear the tag first.
class GridPositionsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        memset(&grid, 0, sizeof grid);
        tag = StoredResultsValidity{};
        MyCar = 8;
        MyCar2 = 9;
        GameConfig.Track = 1;
        GameConfig.Players = 1;
        // Player slots drive cars of other numbers, so a slot is never taken
        // for its car.
        const i16 cars[10] = {4, 7, 1, 6, 6, 6, 6, 6, 5, 3};
        // MyCar 8 and MyCar2 9 index this table, so the local players drive cars 5 and 3, and
        // three network players drive cars 4, 7 and 1. The pairs expected further down rest on
        // these numbers.
        memcpy(GameConfig.PlayerCars, cars, sizeof cars);
        SeedGeneralRandom(1234);
    }
    bool IsPermutation(u16 cars) {
        std::vector<i16> slots(GameConfig.Positions, GameConfig.Positions + cars);
        // Once sorted, slot k must sit at index k, which rules out duplicates and slots outside
        // the grid together: {0, 2, 2} fails at index 1.
        std::sort(slots.begin(), slots.end());
        for (u16 k = 0; k < cars; ++k)
            if (slots[k] != (i16)k) return false;
        return true;
    }
    RaceResultsRecord grid;
    StoredResultsValidity tag;
};

TEST_F(GridPositionsTest, AValidStoredGridIsCopied) {
    GameConfig.Vehicles = 4;
    tag = StoredResultsValidity{1, 1, 4, 1};
    const u16 slots[4] = {2, 0, 3, 1};
    memcpy(grid.FinalPositions, slots, sizeof slots);
    CalcGridPositions(&grid, &tag);
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(GameConfig.Positions[car], slots[car]);
    EXPECT_EQ(grid.RaceFinishTime[0], 0u);  // nothing drawn
    // A grid of another track, number of cars or kind is drawn again.
    for (StoredResultsValidity other : {StoredResultsValidity{1, 0, 4, 1}, StoredResultsValidity{1, 1, 5, 1},
                                   StoredResultsValidity{2, 1, 4, 1}, StoredResultsValidity{1, 1, 4, 0}}) {
        memcpy(grid.FinalPositions, slots, sizeof slots);
        // Zero stands for "not drawn", since even slot 0 draws a time of at least 180 * 2500 =
        // 450000.
        grid.RaceFinishTime[0] = 0;
        tag = other;
        CalcGridPositions(&grid, &tag);
        EXPECT_NE(grid.RaceFinishTime[0], 0u);
        EXPECT_EQ(tag.kind, 1);
        EXPECT_EQ(tag.track, 1);
        EXPECT_EQ(tag.cars, 4);
        EXPECT_EQ(tag.valid, 1);
    }
}

struct GridCase {
    i16 multiplayer, players, netPlayers, vehicles;
    // car, slot pairs that must hold (-1 slot: any of 0..2)
    std::vector<std::pair<u16, i16>> fixed;
};

TEST_F(GridPositionsTest, ADrawnGridIsAPermutationWithThePlayersInTheirSlots) {
    // Players fill the grid from the back: of 24 slots player 1 gets 23 and player 2 gets 22. With
    // one local player, car 3 lands in the first three slots. Car 5 is out of a race of 5, whose
    // cars are 0 to 4.
    const GridCase cases[] = {
        {0, 1, 0, 24, {{5, 23}, {3, -1}}},
        {0, 2, 0, 24, {{5, 23}, {3, 22}}},
        {0, 2, 0, 12, {{5, 11}, {3, 10}}},
        {2, 1, 3, 24, {{4, 23}, {7, 22}, {1, 21}}},
        {0, 2, 0, 5, {{3, 3}}},  // player 1's car is not in the race
        {0, 1, 0, 3, {}},  // neither player's car is in the race
    };
    for (const GridCase &c : cases) {
        for (u32 seed : {1u, 77u, 4242u}) {
            SeedGeneralRandom(seed);
            GameConfig.Multiplayer = c.multiplayer;
            GameConfig.Players = c.players;
            GameConfig.NetPlayers = c.netPlayers;
            GameConfig.Vehicles = c.vehicles;
            // The previous call left a valid tag, so without this reset the next seed would copy
            // the old grid instead of drawing.
            tag = StoredResultsValidity{};
            CalcGridPositions(&grid, &tag);
            EXPECT_TRUE(IsPermutation((u16)c.vehicles)) << c.vehicles << " seed " << seed;
            for (auto [car, slot] : c.fixed) {
                if (slot >= 0)
                    EXPECT_EQ(GameConfig.Positions[car], slot) << car;
                else
                    EXPECT_LE(GameConfig.Positions[car], 2) << car;
            }
        }
    }
}

TEST_F(GridPositionsTest, TimesFollowTheSlotsAndOnlyComputerCarsHaveALap) {
    GameConfig.Vehicles = 24;
    GameConfig.Players = 2;
    CalcGridPositions(&grid, &tag);
    const u32 *laps = &grid.Times[0][0];
    for (u16 car = 0; car < 24; ++car) {
        // Slots lie 2500 apart and the random part adds at most 500, so times keep the slots'
        // order: slot 0 ends by 450500, slot 1 starts at 452500.
        const u32 base = ((u32)grid.FinalPositions[car] + 180) * 2500;
        EXPECT_GE(grid.RaceFinishTime[car], base);
        EXPECT_LE(grid.RaceFinishTime[car], base + 500);
        EXPECT_EQ(laps[car * 100], grid.RaceFinishTime[car] / 10);
        EXPECT_EQ(grid.TotalLaps[car], car == 5 || car == 3 ? 0 : 1) << car;
    }
}

TEST_F(GridPositionsTest, ASlotThatCannotBeHeldTakesTheHighestFreeOne) {
    GameConfig.Vehicles = 4;
    tag = StoredResultsValidity{1, 1, 4, 1};
    // Car 1 repeats slot 1 and gets 3, the highest free; car 2 asks for 9 in a grid of 4 and gets
    // 2, the one left.
    const u16 slots[4] = {1, 1, 9, 0};
    memcpy(grid.FinalPositions, slots, sizeof slots);
    CalcGridPositions(&grid, &tag);
    EXPECT_EQ(Shown(),
              "** CalcGridPositions Error : Bike 1 can't be in 1\n"
              "** CalcGridPositions Error : Bike 2 can't be in 9\n");
    const i16 expected[4] = {1, 3, 2, 0};
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(GameConfig.Positions[car], expected[car]);
}

TEST_F(GridPositionsTest, ANumberOfCarsFromTheSettingsIsHeldWithinTheGrid) {
    for (i16 vehicles : {0, 30, -5}) {
        // The fill exposes a write past the grid: Positions[24] must still read 0x5555 when 30
        // vehicles are held to 24.
        memset(GameConfig.Positions, 0x55, sizeof GameConfig.Positions);
        GameConfig.Vehicles = vehicles;
        tag = StoredResultsValidity{};
        CalcGridPositions(&grid, &tag);
        const u16 cars = vehicles == 30 ? 24 : 1;
        EXPECT_EQ(tag.cars, (i16)cars);
        EXPECT_TRUE(IsPermutation(cars)) << vehicles;
        EXPECT_EQ(GameConfig.Positions[24], 0x5555);
        EXPECT_EQ(Shown().find("can't be"), std::string::npos);
    }
}

} // namespace
