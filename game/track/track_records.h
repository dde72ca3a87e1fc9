// The track's own records: the section count and carried bytes of the ".inf",
// the 128-byte section rows of the ".sct" and the named settings of "info.cfg".
#pragma once
#include <cstddef>
#include "engine/core/qtypes.h"
#include "engine/world3d/spline.h"
#include "game/shell/structure_file.h"

// Every fixed per-section table has room for this many sections.
constexpr u32 MAX_TRACK_SECTIONS = 1000;
constexpr i32 SECTION_LENGTH = 1280;       // world units along one section
constexpr i32 TRACKPOS_PER_SECTION = 256;  // spline steps of one section

// The ".inf" file, read whole.
struct TrackInfo {
    u32 NumSections;
    u8 Carried4[6];
    u8 PitSide;  // non-zero turns the pit-path offsets to the other side
    u8 Carried11[53];
};
static_assert(sizeof(TrackInfo) == 64);
static_assert(offsetof(TrackInfo, Carried4) == 4);
static_assert(offsetof(TrackInfo, PitSide) == 10);
static_assert(offsetof(TrackInfo, Carried11) == 11);

// One row of the ".sct" file. The carried bytes are loaded and saved unchanged.
struct TrackSection {
    u8 PitLaneFlag;  // 1: a section of the pit-lane stretch
    u8 Carried1[3];
    SplinePoint CentrePoint;
    SplinePoint RacingPoint;  // what "raceline.bin" stores
    SplinePoint PitPoint;
    u8 Carried52[20];
    u16 Heading;  // centre-line heading; road edges are measured at right angles to it
    u8 Carried74[2];
    u16 IndicatorTurn;
    u8 Carried78[6];
    u16 RacingHeading;
    u16 PitHeading;
    i16 LowerSpeed;   // speed units
    i16 TargetSpeed;  // speed units; written as mph in "cars.spd"
    u8 Carried92[36];
};
static_assert(sizeof(TrackSection) == 128);
static_assert(offsetof(TrackSection, CentrePoint) == 4);
static_assert(offsetof(TrackSection, RacingPoint) == 20);
static_assert(offsetof(TrackSection, PitPoint) == 36);
static_assert(offsetof(TrackSection, Carried52) == 52);
static_assert(offsetof(TrackSection, Heading) == 72);
static_assert(offsetof(TrackSection, Carried74) == 74);
static_assert(offsetof(TrackSection, IndicatorTurn) == 76);
static_assert(offsetof(TrackSection, Carried78) == 78);
static_assert(offsetof(TrackSection, RacingHeading) == 84);
static_assert(offsetof(TrackSection, PitHeading) == 86);
static_assert(offsetof(TrackSection, LowerSpeed) == 88);
static_assert(offsetof(TrackSection, TargetSpeed) == 90);
static_assert(offsetof(TrackSection, Carried92) == 92);

constexpr u32 TRACK_TEXT_BYTES = 256;

// "info.cfg" (read from its ".jfg" twin); every field naturally aligned, so
// the struct is the file's image (checked against the field table).
struct TrackInformation {
    u32 CheckSum;  // CRC-32 of the bytes that follow
    i32 LapLengthInMetres;
    u16 LeapableSections[32];
    i16 FirstCornerSection;
    i16 HeadForSection;
    i16 HeadForCornerAtSection;
    i16 BadStartFirstSection;
    i16 HorizonHeight;
    i16 ViewSections;
    i16 BikeCanLeapInAir;
    i16 CarCanLeapInAir;
    i16 TrackSoundVolumes[16];
    i16 StopStartPenaltySection[2];
    i16 Camber;
    i16 MinorBumpY;
    i16 BikeMaximumSpeed;
    i16 CarMaximumSpeed;
    char StartLightName[TRACK_TEXT_BYTES];
    u16 StartLightFacets[8];
    i16 PitWidth;
    u8 HasPits;
    u8 PitIsOnRight;
    i16 PitStart;
    i16 PitEnd;
    i32 StretchGridPercentage;
    i16 GridSpacingWidth;
    i16 PitSpeedLimit;
    i16 GarageSection;
    i16 SkyDomeAngleY;
    char AnimatingFlagBaseName[TRACK_TEXT_BYTES];
    i16 GearBox;
    i16 ChanceOfFog;
    i32 BonusEnablingLapTime;
    i32 ChaseEnablingLapTime;
    i32 HazeStart;
    i32 HazeEnd;
    i32 HazeValue;
    u16 HazeRGB[4];
    i32 FogStart;
    i32 FogEnd;
    i32 FogValue;
    u16 FogRGB[4];
    i16 GarageSectionXOffset;
    u8 PoleOnLeft;
    u8 Reversed;  // driven in reverse: per-section tables are looked up mirrored
};
static_assert(sizeof(TrackInformation) == 736);

constexpr u32 TRACK_INFORMATION_ROWS = 45;
extern const FieldRow TrackInformationFields[TRACK_INFORMATION_ROWS + 1];

extern TrackInfo CurrentTrackInfo;
// NumSections rows from ReadSections until ReleaseTrackSections; null while absent.
extern TrackSection *TrackSections;
extern TrackInformation CurrentTrackInformation;

// The section count of the loaded ".inf" (0 before any).
inline i32 NumSections() { return (i32)CurrentTrackInfo.NumSections; }
