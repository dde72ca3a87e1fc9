// What the track tells a car or a race camera: on the road or off it, near
// the racing line or not, the ground's shade, the sections it has visited,
// and the distances between cars and cameras.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"
#include "game/track/track_records.h"

struct CameraControl;

// Left edge <= SectionX <= right edge of the car's section.
bool CarIsOnRoad(const CarControl *car);
i32 CarOffsetFromRacingLine(const CarControl *car);
// Within 300 of the racing line (exclusive).
bool CarNearRacingLine(const CarControl *car);
// Whether the nearer of the car's first two wheels (the second on a tie) lies
// left of a viewer at the point facing the heading.
bool CarSideOfLine(const i32 point[3], i32 heading, const CarControl *car);
// The car's ground brightness / 2 - 100.
i32 GroundShadeOf(const CarControl *car);
// That shade as the brightness of the car's 15 model instances.
void ShadeCarByGround(const CarControl *car);
CameraControl *CameraControlOf(u16 player);

// One byte per car and section: 1 once the car has been there.
extern u8 VisitedSections[MAX_CARS][MAX_TRACK_SECTIONS];
// With clear, the car's bytes zeroed first; then its section marked; with
// count, how many of its sections are marked (else 0).
i32 MarkSectionVisited(const CarControl *car, u16 clear, u16 count);

// The two cars' distance in x and z, negative when carA has run less far.
i32 SignedCarGap(const CarControl *carA, const CarControl *carB);
i32 CameraToCarDistance(const CameraControl *camera, const CarControl *car);
