// The championship's rounds, points and standing, and the finding of a car by
// its finishing position.
#include <cstring>
#include "game/shell/front_end_program.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

class ChampionshipRoundsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        memset(TrackList, 0, sizeof TrackList);
        // Four usable tracks, 1 and 3 in the championship; 5 is past the first
        // unused entry and never counts.
        for (int t : {0, 1, 2, 3, 5}) TrackList[t].Flags = TRACK_ENTRY_USED;
        TrackList[1].Championship = TrackList[3].Championship = TrackList[5].Championship = 1;
        GameConfig.Vehicles = 8;
        memset(&results, 0, sizeof results);
        memset(&champ, 0, sizeof champ);
        // Car k finishes in position 7 - k, all on the winner's lap.
        for (u16 car = 0; car < 8; ++car) {
            results.FinalPositions[car] = (u16)(7 - car);
            results.TotalLaps[car] = 3;
        }
    }
    void TearDown() override {
        memset(TrackList, 0, sizeof TrackList);
        ShellTest::TearDown();
    }
    RaceResultsRecord results;
    ChampionshipRecord champ;
};

TEST_F(ChampionshipRoundsTest, RoundsAreTheFlaggedUsableTracksOrEveryUsableOne) {
    EXPECT_EQ(ChampionshipRounds(), 2);
    EXPECT_EQ(ChampionshipRoundTrack(0), 1);
    EXPECT_EQ(ChampionshipRoundTrack(1), 3);
    EXPECT_EQ(ChampionshipRoundTrack(2), -1);
    EXPECT_EQ(ChampionshipRoundTrack(-1), -1);
    TrackList[1].Championship = TrackList[3].Championship = TrackList[5].Championship = 0;
    EXPECT_EQ(ChampionshipRounds(), 4);
    EXPECT_EQ(ChampionshipRoundTrack(2), 2);
    // Never more than the sixteen rows of results.
    for (auto &entry : TrackList) entry.Flags = TRACK_ENTRY_USED;
    EXPECT_EQ(ChampionshipRounds(), 16);
}

TEST_F(ChampionshipRoundsTest, TheFirstFivePlacesScoreOnTheWinnersLap) {
    AddRaceToChampionship(&results, &champ);
    const i16 expected[8] = {0, 0, 0, 1, 2, 3, 5, 8};
    for (u16 car = 0; car < 8; ++car) {
        EXPECT_EQ(champ.TotalScores[car], expected[car]) << car;
        EXPECT_EQ(champ.RaceResults[0][car], 7 - car);
    }
    // Car 6 came second but a lap down.
    memset(&champ, 0, sizeof champ);
    results.TotalLaps[6] = 2;
    AddRaceToChampionship(&results, &champ);
    EXPECT_EQ(champ.TotalScores[6], 0);
    EXPECT_EQ(champ.TotalScores[5], 3);
    EXPECT_EQ(champ.WhosInPosition[0], 7);
    EXPECT_EQ(champ.WhosInPosition[1], 5);
}

TEST_F(ChampionshipRoundsTest, RoundZeroClearsTheScoresAndLaterRoundsAddToThem) {
    for (i16 &s : champ.TotalScores) s = 50;
    AddRaceToChampionship(&results, &champ);
    EXPECT_EQ(champ.TotalScores[7], 8);
    EXPECT_EQ(champ.TotalScores[0], 0);
    champ.CurrentRound = 1;
    AddRaceToChampionship(&results, &champ);
    EXPECT_EQ(champ.TotalScores[7], 16);
    EXPECT_EQ(champ.RaceResults[1][7], 0);
}

TEST_F(ChampionshipRoundsTest, EqualScoresGoToTheLowerCarNumber) {
    champ.CurrentRound = 1;
    champ.TotalScores[2] = 5;  // car 6 scores 5 this round: level with car 2
    champ.TotalScores[4] = 9;
    AddRaceToChampionship(&results, &champ);
    const i16 order[6] = {4, 7, 2, 6, 5, 3};
    for (u16 k = 0; k < 6; ++k) EXPECT_EQ(champ.WhosInPosition[k], order[k]) << k;
    // The cars without points follow in car order.
    EXPECT_EQ(champ.WhosInPosition[6], 0);
    EXPECT_EQ(champ.WhosInPosition[23], 23);
}

TEST_F(ChampionshipRoundsTest, ARoundOutsideTheChampionshipAddsNothing) {
    for (i16 round : {-1, 2, 20}) {
        memset(&champ, 0x11, sizeof champ);
        champ.CurrentRound = round;
        ChampionshipRecord before = champ;
        AddRaceToChampionship(&results, &champ);
        EXPECT_EQ(memcmp(&champ, &before, sizeof champ), 0) << round;
    }
}

TEST_F(ChampionshipRoundsTest, APositionNobodyHoldsIsReportedAndFindsNoCar) {
    EXPECT_EQ(DFindCarInPosition(&results, 0), 7);
    EXPECT_EQ(DFindCarInPosition(&results, 7), 0);
    results.FinalPositions[7] = 3;  // position 0 left out, 3 doubled
    EXPECT_EQ(DFindCarInPosition(&results, 0), -1);
    EXPECT_TRUE(ConsoleHas("DFindCarInPosition can't find player in position 0\n"));
    // A position outside 0..23 is no position, even when asked for.
    results.FinalPositions[2] = 40;
    EXPECT_EQ(DFindCarInPosition(&results, 40), -1);
    // And scores nothing.
    champ.CurrentRound = 0;
    results.FinalPositions[3] = 0xFFFF;
    AddRaceToChampionship(&results, &champ);
    EXPECT_EQ(champ.RaceResults[0][3], -1);
    EXPECT_EQ(champ.RaceResults[0][2], -1);
}

} // namespace
