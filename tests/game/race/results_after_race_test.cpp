// The results page over the record a race on the generated circuit leaves
// behind: stopped by its time limit, the race is decided and the cars on the
// leader's lap show a time or a gap; ended by a retirement before anything was
// decided (the session ends when no car that could end it runs on), no car
// shows one.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/championship.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/front_end_program.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/results_pages.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using ResultsAfterRaceTest = RaceRunTest;

TEST_F(ResultsAfterRaceTest, TheTimeLimitDecidesTheRaceAndAnEarlyRetirementDecidesNothing) {
    struct Case {
        const char *what;
        std::function<void()> atStart;
        std::function<void(i32 pass)> during;
        bool decided;
    };
    const Case cases[] = {
        {"stopped by the time limit", [] { StartCountdown = 300; }, [](i32) {}, true},
        {"a car retired before the time limit", [] {}, [](i32 pass) { if (pass == 20) RetireCar(3); }, false},
    };
    const std::string none = std::string("  ") + ClassText(FT_NO_FINISH);
    for (const Case &k : cases) {
        GameConfig.RaceType = 2;
        GameConfig.Laps = 3;
        GameConfig.NoReplayAfterRace = 1;
        atStart = k.atStart;
        ASSERT_EQ(Race(400, {4}, [&](i32 pass, bool) { k.during(pass); }), 0) << k.what;
        EXPECT_LT(loopFrames, 300) << k.what << ": the session ended by itself";
        const i16 winner = DFindCarInPosition(&RaceResults, 0);
        ASSERT_GE(winner, 0) << k.what;
        for (i16 place = 0; place < 8; ++place) {
            ResultsRowText row;
            ASSERT_TRUE(DResultsRowText(&RaceResults, place, false, &row)) << k.what;
            const i16 car = DFindCarInPosition(&RaceResults, place);
            const bool onTheLap = RaceResults.TotalLaps[car] == RaceResults.TotalLaps[winner];
            if (!k.decided || !onTheLap) {
                EXPECT_EQ(row.time, none) << k.what << " " << place;
            } else if (place == 0) {
                EXPECT_NE(row.time, none) << k.what;
                EXPECT_EQ(row.time[0], ' ') << k.what;
            } else {
                // Every car still running stopped at the same clock.
                EXPECT_STREQ(row.time, " +0:00.00") << k.what << " " << place;
            }
        }
    }
}

} // namespace
