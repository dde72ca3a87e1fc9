// The track records and the field table of the track's named settings.
#include "game/track/track_records.h"
#include "game/shell/record_layout.h"

// Holds the loaded track's records and describes TrackInformation as a table of named fields with
// their element sizes and counts. One macro list is expanded twice, into that table and into the
// members' places in the struct, and compile-time checks compare the two. The list and the struct
// therefore have to be changed together.
TrackInfo CurrentTrackInfo;
TrackSection *TrackSections;
TrackInformation CurrentTrackInformation;

// Each row gives the element size in bytes, then the element count, in struct order:
// LeapableSections is 2 x 32 = 64 bytes.
#define TRACK_INFORMATION_LIST(X) \
    X(CheckSum, 4, 1) \
    X(LapLengthInMetres, 4, 1) \
    X(LeapableSections, 2, 32) \
    X(FirstCornerSection, 2, 1) \
    X(HeadForSection, 2, 1) \
    X(HeadForCornerAtSection, 2, 1) \
    X(BadStartFirstSection, 2, 1) \
    X(HorizonHeight, 2, 1) \
    X(ViewSections, 2, 1) \
    X(BikeCanLeapInAir, 2, 1) \
    X(CarCanLeapInAir, 2, 1) \
    X(TrackSoundVolumes, 2, 16) \
    X(StopStartPenaltySection, 2, 2) \
    X(Camber, 2, 1) \
    X(MinorBumpY, 2, 1) \
    X(BikeMaximumSpeed, 2, 1) \
    X(CarMaximumSpeed, 2, 1) \
    X(StartLightName, 1, 256) \
    X(StartLightFacets, 2, 8) \
    X(PitWidth, 2, 1) \
    X(HasPits, 1, 1) \
    X(PitIsOnRight, 1, 1) \
    X(PitStart, 2, 1) \
    X(PitEnd, 2, 1) \
    X(StretchGridPercentage, 4, 1) \
    X(GridSpacingWidth, 2, 1) \
    X(PitSpeedLimit, 2, 1) \
    X(GarageSection, 2, 1) \
    X(SkyDomeAngleY, 2, 1) \
    X(AnimatingFlagBaseName, 1, 256) \
    X(GearBox, 2, 1) \
    X(ChanceOfFog, 2, 1) \
    X(BonusEnablingLapTime, 4, 1) \
    X(ChaseEnablingLapTime, 4, 1) \
    X(HazeStart, 4, 1) \
    X(HazeEnd, 4, 1) \
    X(HazeValue, 4, 1) \
    X(HazeRGB, 2, 4) \
    X(FogStart, 4, 1) \
    X(FogEnd, 4, 1) \
    X(FogValue, 4, 1) \
    X(FogRGB, 2, 4) \
    X(GarageSectionXOffset, 2, 1) \
    X(PoleOnLeft, 1, 1) \
    X(Reversed, 1, 1)

// size and count are accepted only because the list passes three arguments; the place comes from
// the struct itself, which makes the comparison independent of the typed numbers.
#define TRACK_INFORMATION_PLACE(name, size, count) QEN_MEMBER_PLACE(TrackInformation, name)

// The "End" row of size 0 closes the table, hence the + 1. A new field also needs
// TRACK_INFORMATION_ROWS raised.
constexpr FieldRow TrackInformationFields[TRACK_INFORMATION_ROWS + 1] = {
    TRACK_INFORMATION_LIST(QEN_FIELD_ROW) FieldRow{"End", 0, 0}};

namespace {
constexpr MemberPlace TRACK_INFORMATION_PLACES[] = {TRACK_INFORMATION_LIST(TRACK_INFORMATION_PLACE)};
} // namespace

static_assert(RowsMatchMembers(TrackInformationFields, TRACK_INFORMATION_PLACES));
static_assert(DescribedBytes(TrackInformationFields) == sizeof(TrackInformation));
// The rows before it add up to this offset: 8 + 64 + 16 + 32 + 4 + 8 = 132.
static_assert(offsetof(TrackInformation, StartLightName) == 132);
static_assert(offsetof(TrackInformation, AnimatingFlagBaseName) == 424);
static_assert(offsetof(TrackInformation, GarageSectionXOffset) == 732);
