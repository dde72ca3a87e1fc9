// The track's answers about one car or one race camera.
#include "game/track/car_track.h"
#include <cstring>
#include "engine/world3d/ram_object.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_objects.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"

// Answers questions from a car's position, section and race distance, mostly without changing
// anything. The exceptions are ShadeCarByGround, which sets the brightness of the car's model
// parts, and MarkSectionVisited, which keeps VisitedSections. A section number passes OnTrack
// before it indexes a table, because a car's section may lie outside the track.
CameraControl *CameraControls[2];
u8 VisitedSections[MAX_CARS][MAX_TRACK_SECTIONS];

namespace {

constexpr i32 NEAR_RACING_LINE = 300;

// Bounded by the loaded track and by the fixed width of VisitedSections, whichever is smaller.
bool OnTrack(i16 section) { return section >= 0 && section < NumSections() && section < (i32)MAX_TRACK_SECTIONS; }

void CarPoint(const CarControl *car, i32 out[3]) {
    out[0] = car->xp;
    out[1] = car->yp;
    out[2] = car->zp;
}

i32 Sections() { return NumSections() < (i32)MAX_TRACK_SECTIONS ? NumSections() : (i32)MAX_TRACK_SECTIONS; }

} // namespace

bool CarIsOnRoad(const CarControl *car) {
    if (!OnTrack(car->TrackSection)) return false;
    const RoadEdgeRow &r = RoadEdges[car->TrackSection];
    return r.LeftEdge <= car->SectionX && car->SectionX <= r.RightEdge;
}

i32 CarOffsetFromRacingLine(const CarControl *car) {
    // Without a usable section there is no line to measure from, and SectionX is returned as it
    // stands.
    if (!OnTrack(car->TrackSection) || !TrackSections) return car->SectionX;
    const i32 heading = TrackSections[car->TrackSection].Heading;
    // Subtracted as unsigned, so extreme values wrap instead of overflowing a signed integer.
    return (i32)((u32)car->SectionX - (u32)DistanceFromCentreLine(car->TrackSection, car->SectionDist, heading));
}

bool CarNearRacingLine(const CarControl *car) {
    const i32 offset = CarOffsetFromRacingLine(car);
    return offset > -NEAR_RACING_LINE && offset < NEAR_RACING_LINE;
}

bool CarSideOfLine(const i32 point[3], i32 heading, const CarControl *car) {
    const i32 *wheel[2] = {car->WheelPos[0], car->WheelPos[1]};
    const i32 near = Distance3D(point, wheel[1]) <= Distance3D(point, wheel[0]) ? 1 : 0;
    return PointOnLeftOf(point, heading, wheel[near]);
}

i32 GroundShadeOf(const CarControl *car) { return car->GroundProbe / 2 - 100; }

void ShadeCarByGround(const CarControl *car) {
    if (car->CarIndex >= MAX_CARS) return;
    // A probe of 300 gives 150 - 100 = 50. The result fits an i8 up to a probe of 455, which gives
    // 127.
    const i8 shade = (i8)GroundShadeOf(car);
    // Starts at 1, so part 0 keeps its brightness.
    for (u16 part = 1; part < CAR_PARTS; ++part)
        SetRamObjectBrightness(nullptr, shade, CarModelFrames[car->CarIndex][part]);
}

CameraControl *CameraControlOf(u16 player) { return player == 1 ? CameraControls[1] : CameraControls[0]; }

i32 MarkSectionVisited(const CarControl *car, u16 clear, u16 count) {
    if (car->CarIndex >= MAX_CARS) return 0;
    u8 *visited = VisitedSections[car->CarIndex];
    const i32 n = Sections();
    // Clearing comes before marking, so the current section survives it.
    if (clear && n > 0) memset(visited, 0, (size_t)n);
    if (OnTrack(car->TrackSection)) visited[car->TrackSection] = 1;
    if (!count) return 0;
    i32 marked = 0;
    for (i32 s = 0; s < n; ++s) marked += visited[s] ? 1 : 0;
    return marked;
}

i32 SignedCarGap(const CarControl *carA, const CarControl *carB) {
    i32 a[3], b[3];
    CarPoint(carA, a);
    CarPoint(carB, b);
    const i32 gap = DistanceXZ(a, b);
    // Equal race distances give a positive gap.
    return carA->RaceDistance < carB->RaceDistance ? -gap : gap;
}

i32 CameraToCarDistance(const CameraControl *camera, const CarControl *car) {
    i32 p[3];
    CarPoint(car, p);
    return Distance3D(p, camera->Eye);
}
