// The generated circuit read back through the game's own readers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <cstring>
#include "game/shell/game_settings.h"
#include "game/shell/units.h"
#include "game/track/road_data.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_fixture.h"
#include "tools/datagen/car_files.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/track_files.h"

namespace {

class DataSetTest : public TrackTest {
  protected:
    CircuitModel model;
    char base[TRACK_PATH_BYTES];
    // Writes the circuit and loads its list entry, records and sections.
    void Load(i32 M) {
        model = MakeCircuit(M);
        ASSERT_TRUE(WriteCircuitFiles(dir, M));
        ASSERT_TRUE(ReadTrackList());
        GameConfig.Track = 0;
        TrackBasePath(base);
        ASSERT_EQ(ReadTrkInfo((std::string(base) + ".inf").c_str()), 0);
        ASSERT_EQ(ReadSections((std::string(base) + ".sct").c_str()), 1);
    }
};

bool In(i32 i, i32 low, i32 high) { return i >= low && i <= high; }

TEST_F(DataSetTest, EveryFileReadsBackAsTheModel) {
    Load(CIRCUIT_DATA_SET_M);
    EXPECT_STREQ(TrackRealName(0), "Qen Test Circuit");
    EXPECT_STREQ(TrackFileName(), "circuit");
    EXPECT_STREQ(TrackDirName(0), "circuit\\");
    EXPECT_EQ(TrackList[0].Icon, 'Q' | 'C' << 8);
    EXPECT_EQ(BytesString(&CurrentTrackInfo, sizeof CurrentTrackInfo), BytesString(&model.info, sizeof model.info));
    EXPECT_EQ(BytesString(TrackSections, model.N * sizeof(TrackSection)),
              BytesString(model.sections.data(), model.N * sizeof(TrackSection)));

    // The file's own CRC passed the reader, and the record's CheckSum matches.
    EXPECT_EQ(LoadTrackInformation(), 0);
    EXPECT_EQ(BytesString(&CurrentTrackInformation, sizeof CurrentTrackInformation),
              BytesString(&model.information, sizeof model.information));
    EXPECT_EQ(CurrentTrackInformation.CheckSum, TrackInformationCrc(&CurrentTrackInformation));
    EXPECT_EQ(CurrentTrackInformation.LapLengthInMetres, 1408);
    EXPECT_EQ(CurrentTrackInformation.PitStart, 95);
    EXPECT_EQ(CurrentTrackInformation.GarageSection, 97);
    EXPECT_EQ(TrackSoundLevels[1], 127);

    ResetExtraCollisionMasks();
    EXPECT_EQ(LoadExtraCollisionFile(), 0);
    for (i32 i = 0; i < model.N; ++i) EXPECT_EQ(ExtraCollisionMask((i16)i), In(i, 95, 109) ? 0x03 : 0x0B) << i;

    // cars.spd holds the model's whole mph: each section reads back the speed
    // the section file has (42 mph, 1877 units, at section 60).
    for (i32 i = 0; i < model.N; ++i) TrackSections[i].TargetSpeed = 0;
    EXPECT_EQ(LoadSpeedFile(), 0);
    for (i32 i = 0; i < model.N; ++i) EXPECT_EQ(TrackSections[i].TargetSpeed, model.sections[i].TargetSpeed) << i;
    EXPECT_EQ(TrackSections[60].TargetSpeed, 1877);

    for (i32 i = 0; i < model.N; ++i) TrackSections[i].RacingPoint = SplinePoint{};
    EXPECT_EQ(LoadRacingLineFile(), 0);
    for (i32 i = 0; i < model.N; ++i) EXPECT_EQ(TrackSections[i].RacingPoint.X, model.sections[i].RacingPoint.X);

    EXPECT_EQ(LoadTrackSound(), 0);
    for (i32 i = 0; i < model.N; ++i) EXPECT_EQ(SectionSoundFlags((i16)i), model.soundBits[i]) << i;
    char names[16 * SOUND_FLAG_NAME_BYTES];
    EXPECT_STREQ(SoundFlagNames(SectionSoundFlags(0), names), "CROWD");

    EXPECT_EQ(LoadRoadData(), 0);
    EXPECT_EQ(BytesString(RoadEdges, model.N * sizeof(RoadEdgeRow)),
              BytesString(model.road.data(), model.N * sizeof(RoadEdgeRow)));

    EXPECT_EQ(LoadViewSections(), 0);
    for (i32 i : {0, 50, 100, 109}) {
        for (i32 k = 0; k < 20; ++k) EXPECT_EQ(ViewSectionList[i].Sections[k], WrapSection((i16)(i + 1 + k)));
        EXPECT_EQ(ViewSectionList[i].Sections[20], 0xFFFF);
    }
    EXPECT_EQ(Shown(), "");
}

TEST_F(DataSetTest, SplinesCurvatureAndRacingOffsetsOfTheCircuit) {
    Load(CIRCUIT_DATA_SET_M);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    for (i32 i = 0; i < model.N; ++i) {
        i32 at[3];
        CentreLinePointAt((i16)i, 0, at);
        EXPECT_EQ(std::vector<i32>(at, at + 3),
                  (std::vector<i32>{model.centre[i].X, model.centre[i].Y, model.centre[i].Z})) << i;
    }
    CalcSectionCurvature();
    for (i32 i = 0; i < model.N; ++i) {
        bool curved = In(i, 3, 7) || In(i, 11, 13) || In(i, 16, 18) || In(i, 31, 33) || In(i, 58, 62) ||
                      In(i, 66, 68) || In(i, 71, 73) || In(i, 86, 88);
        EXPECT_EQ(SectionIsCurved((i16)i), curved) << i;
        i16 c = SectionCurvature((i16)i);
        if (c > 227) {
            EXPECT_TRUE(In(i, 11, 13) || In(i, 66, 68)) << i;
        }
        EXPECT_GE(std::abs((i32)AngleAbs(c) - 227), 25) << i;
        if (In(i, 21, 27) || In(i, 76, 82)) {
            EXPECT_LE(AngleAbs(c), 129) << i;
        }
    }
    for (i16 i : {10, 14, 65, 69}) EXPECT_TRUE(SectionCurvature(i) == 63 || SectionCurvature(i) == 64) << i;

    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    for (i32 i = 0; i < model.N; ++i) {
        EXPECT_EQ(RoadRacingLineOffset((i16)i), RacingLineOffset((i16)i));
        EXPECT_NEAR(RoadRacingLineOffset((i16)i), model.racingOffset[i], 2) << i;
        if (In(i, 91, 109) || In(i, 0, 3)) {
            EXPECT_EQ(RoadRacingLineOffset((i16)i), model.racingOffset[i]) << i;
        }
    }
    EXPECT_EQ(Shown(), "");
}

// A computer car reads its speed a moment ahead, so the braking is in the
// speeds: the cars' own tables take every section's speed to the next one's
// (braking at the table's rate over a section ends at or below it, and
// accelerating reaches it, whole mph apart), every bend is taken at a speed
// the drivers' steering (at most 728 of 4096 a second) turns with, and the
// file's first line names the lap its speeds give along the speed spline.
TEST_F(DataSetTest, TheSpeedFileBrakesBeforeEveryBendAndNamesItsLap) {
    const auto index = [](i32 v) { return (u32)std::clamp(v / 44, 1, 199); };
    for (i32 m : {CIRCUIT_DATA_SET_M, CIRCUIT_BENCH_M}) {
        Load(m);
        ASSERT_EQ(LoadSpeedFile(), 0);
        const i32 N = model.N, mph = MphToSpeed(1);
        for (i32 i = 0; i < N; ++i) {
            const i32 from = TrackSections[i].TargetSpeed, to = TrackSections[(i + 1) % N].TargetSpeed;
            i32 braked = from, accelerated = from;
            // A slow section's speed may brake to a stop within it.
            for (i32 covered = 0; covered < SECTION_LENGTH && braked > 0;) {
                covered += braked * 2 / 100;
                braked += std::min<i32>(GeneratedDccEntry(index(braked)), -10);
            }
            for (i32 covered = 0; covered < SECTION_LENGTH;) {
                covered += std::max(1, accelerated * 2 / 100);
                accelerated += accelerated > 4469 ? 20 : GeneratedAccEntry(index(accelerated));
            }
            EXPECT_LE(braked, to + mph) << m << " section " << i;
            EXPECT_GE(accelerated + mph, to) << m << " section " << i;
        }
        for (const CircuitBend &b : model.bends)
            for (i32 k = 0; k <= b.steps; ++k)
                EXPECT_LE((i64)TrackSections[(b.first + k) % N].TargetSpeed * std::abs(b.delta), 728 * SECTION_LENGTH)
                    << m << " bend " << b.first;
        std::ifstream file(dir + "/circuit/cars.spd");
        std::string first;
        std::getline(file, first);
        i32 minutes = -1, seconds = -1, hundredths = -1;
        ASSERT_EQ(sscanf(first.c_str(), "; Lap Time %d:%d.%d", &minutes, &seconds, &hundredths), 3) << first;
        const double named = minutes * 60 + seconds + hundredths / 100.0;
        ASSERT_EQ(OpenSpeedDataSpline(), 0);
        double lap = 0;
        for (i32 i = 0; i < N; ++i)
            for (i32 at = 20; at < SECTION_LENGTH; at += 40) lap += 40.0 / TrackSpeedAt((i16)i, at);
        CloseSpeedDataSpline();
        EXPECT_NEAR(named, lap, lap / 100) << m;
    }
    EXPECT_EQ(Shown(), "");
}

// The benchmarks' circuit fills every fixed table: its files load the same way.
TEST_F(DataSetTest, ThousandSectionCircuitLoads) {
    Load(CIRCUIT_BENCH_M);
    EXPECT_EQ(NumSections(), 1000);
    EXPECT_EQ(LoadRoadData(), 0);
    EXPECT_EQ(LoadTrackSound(), 0);
    EXPECT_EQ(LoadViewSections(), 0);
    EXPECT_EQ(ViewSectionList[999].Sections[0], 0);
    EXPECT_EQ(ViewSectionList[999].Sections[19], 19);
    EXPECT_EQ(LoadSpeedFile(), 0);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    CalcSectionCurvature();
    EXPECT_TRUE(SectionIsCurved(5));
    EXPECT_EQ(Shown(), "");
}

} // namespace

