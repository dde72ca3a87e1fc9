// The race's own fades seen through the display: the race fades in over its
// first frames without the fade's waits counting as race time, and every race
// in the process fades as the first did, whatever the last one left fading.
#include <gtest/gtest.h>
#include <vector>
#include "engine/display2d/screen_palette.h"
#include "game/presentation/screen_fades.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

u32 Brightness(const std::vector<u8> &rgb) {
    u32 sum = 0;
    for (u8 v : rgb) sum += v;
    return sum;
}

struct SeenRace {
    std::vector<std::vector<u8>> palettes;  // every palette handed over, load included
    std::vector<size_t> handedBy;           // palettes handed over by the end of each pass
    std::vector<bool> fading;               // a stepped fade runs after each pass
    std::vector<u32> blanks;                // vertical blanks waited by the end of each pass
    std::vector<SteppedFrame> frames;
};

class RaceFadesTest : public RaceRunTest {
  protected:
    SeenRace Watch(i32 passes) {
        SeenRace seen;
        HeadlessClearFrames();
        EXPECT_EQ(Race(passes, {4}, [&](i32, bool) {
                      seen.handedBy.push_back(HeadlessPalettes().size());
                      seen.fading.push_back(FadeRunning());
                      seen.blanks.push_back(HeadlessVerticalBlanks());
                      // The race's palette handed over whole, last.
                      if ((i32)seen.handedBy.size() == passes) SetPalette();
                  }),
                  0);
        for (const HeadlessPaletteRecord &p : HeadlessPalettes()) seen.palettes.push_back(p.rgb);
        seen.frames = frames;
        return seen;
    }
};

TEST_F(RaceFadesTest, TheRaceFadesInStepByStepWithoutTakingRaceTime) {
    const SeenRace seen = Watch(14);
    ASSERT_EQ(seen.handedBy.size(), 14u);
    // The load's fades are of the front end's high-colour screen, which has no
    // palette; the race's screen has one. The first pass starts the fade and
    // the next eight each hand over one step, brighter each time.
    const size_t before = seen.handedBy[0];
    for (i32 pass = 2; pass <= 9; ++pass) {
        const size_t k = before + (size_t)pass - 2;
        EXPECT_EQ(seen.handedBy[pass - 1], k + 1) << pass;
        EXPECT_EQ(seen.fading[pass - 1], pass < 9) << pass;
        if (pass > 2) EXPECT_GT(Brightness(seen.palettes[k]), Brightness(seen.palettes[k - 1])) << pass;
    }
    EXPECT_EQ(seen.handedBy.back(), before + 8);
    // The last step is the race's whole palette, as handed over at once.
    ASSERT_EQ(seen.palettes.size(), before + 9);
    const std::vector<u8> &whole = seen.palettes.back();
    EXPECT_EQ(seen.palettes[before + 7], whole);
    EXPECT_LT(Brightness(seen.palettes[before]), Brightness(whole) / 4);
    // Each step waited a display frame, and yet every frame is the schedule's
    // four ticks long.
    EXPECT_EQ(seen.blanks[8] - seen.blanks[0], 8u);
    for (const SteppedFrame &f : seen.frames) EXPECT_EQ(f.ticks, 4) << f.clock;
}

TEST_F(RaceFadesTest, ASecondRaceFadesAndStepsLikeTheFirst) {
    const SeenRace first = Watch(30);
    // Whatever the race before left: a fade-out started and partly stepped.
    StartPaletteFade(-30);
    StepFade();
    StepFade();
    const SeenRace second = Watch(30);
    EXPECT_EQ(second.palettes, first.palettes);
    EXPECT_EQ(second.handedBy, first.handedBy);
    EXPECT_EQ(second.blanks.back() - second.blanks.front(), first.blanks.back() - first.blanks.front());
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (size_t k = 0; k < first.frames.size(); ++k) {
        EXPECT_EQ(second.frames[k].ticks, first.frames[k].ticks) << k;
        EXPECT_EQ(second.frames[k].hash, first.frames[k].hash) << k;
    }
}

}  // namespace
