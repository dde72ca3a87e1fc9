// The test circuit's speeds: each point of the racing line at the speed the
// player's car holds round the curve a car takes there, acceleration curves
// after the bends and braking curves before them from the cars' own tables,
// and the lap time the speeds give.
#include "tools/datagen/circuit.h"
#include <algorithm>
#include <cmath>
#include "game/shell/units.h"
#include "tools/datagen/car_files.h"

namespace {

constexpr i32 TOP_MPH = 180;
// A computer car's speed moves once every two ticks, by its table entry.
constexpr i32 STEP_TICKS = 2;
// The braking curves ask three quarters of the table's deceleration: a car
// runs up to a hundredth above its target and reads only a moment ahead, so
// the curve leaves it room to be on it by the bend.
constexpr i32 BRAKING_SHARE = 3;
constexpr i32 BRAKING_PARTS = 4;
constexpr i32 CAR_FAST_SPEED = 4469;  // above it the table gives way to a fixed step
constexpr i32 CAR_FAST_STEP = 20;

i32 Wrap(i32 i, i32 n) { return ((i % n) + n) % n; }

i32 TableIndex(i32 speed) { return std::clamp(speed / 44, 1, 199); }

// The speed a car reaches over one section from `speed`: at the computer
// cars' table's rate, which above its fast speed gives way to a fixed step
// the player's car does not make; there the player's car's own rate.
i32 Accelerated(i32 speed) {
    i32 covered = 0;
    while (covered < SECTION_LENGTH) {
        covered += std::max(1, speed * STEP_TICKS / 100);
        speed += speed > CAR_FAST_SPEED
                     ? std::clamp(GeneratedCarAcceleration(speed) * STEP_TICKS / 100, 1, CAR_FAST_STEP)
                     : GeneratedAccEntry((u32)TableIndex(speed));
    }
    return speed;
}

// The speed from which braking over one section ends at `speed`.
i32 BrakedFrom(i32 speed) {
    i32 covered = 0;
    while (covered < SECTION_LENGTH) {
        const i32 r = std::min<i32>(GeneratedDccEntry((u32)TableIndex(speed)), -10);
        speed += -r * BRAKING_SHARE / BRAKING_PARTS;
        covered += speed * STEP_TICKS / 100;
    }
    return speed;
}

// The speed between control points as the track's speed spline gives it.
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

// A point of the racing line at a place along it (sections, fractional):
// the Catmull-Rom curve through the racing points the track's spline follows.
void RacingLineAt(const std::vector<SplinePoint> &line, double place, double out[2]) {
    const i32 n = (i32)line.size();
    const i32 i = (i32)std::floor(place);
    const double t = place - i;
    const SplinePoint *p[4];
    for (i32 k = 0; k < 4; ++k) p[k] = &line[Wrap(i - 1 + k, n)];
    out[0] = CatmullRom(p[0]->X, p[1]->X, p[2]->X, p[3]->X, t);
    out[1] = CatmullRom(p[0]->Z, p[1]->Z, p[2]->Z, p[3]->Z, t);
}

// The radius a car takes round the racing line at a place: the circle through
// the line two sections behind and two ahead, as a car steering for a point
// that far ahead runs round the line's swings from side to side, not along
// them.
double DrivenRadius(const std::vector<SplinePoint> &line, double place) {
    double a[2], b[2], c[2];
    RacingLineAt(line, place - 2, a);
    RacingLineAt(line, place, b);
    RacingLineAt(line, place + 2, c);
    return CircleRadius(a, b, c);
}

// The speed the player's car holds at racing point i, round the tightest
// turn within half a section either side of it: the square root of grip
// times radius, the grip read at the speed it gives (a few rounds settle it).
i32 BendSpeed(const std::vector<SplinePoint> &line, i32 i) {
    constexpr i32 SAMPLES = 8;
    double radius = 1e12;
    for (i32 k = 0; k <= SAMPLES; ++k) radius = std::min(radius, DrivenRadius(line, i - 0.5 + (double)k / SAMPLES));
    i32 speed = 32767;
    for (i32 round = 0; round < 4; ++round)
        speed = (i32)std::min(std::sqrt(GeneratedCarGrip(speed) * radius), 32767.0);
    return speed;
}

} // namespace

double CircleRadius(const double a[2], const double b[2], const double c[2]) {
    const double ab = std::hypot(b[0] - a[0], b[1] - a[1]), bc = std::hypot(c[0] - b[0], c[1] - b[1]);
    const double ca = std::hypot(a[0] - c[0], a[1] - c[1]);
    const double cross = std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    return cross > 0 ? ab * bc * ca / (2 * cross) : 1e12;
}

void PlanCircuitSpeeds(CircuitModel &c) {
    const i32 N = c.N;
    std::vector<SplinePoint> line(N);
    for (i32 i = 0; i < N; ++i) line[i] = CircuitPoint(c, i, c.racingOffset[i], 0);
    std::vector<i32> v(N);
    for (i32 i = 0; i < N; ++i) v[i] = std::min(MphToSpeed(TOP_MPH), BendSpeed(line, i));
    // Twice round the closed lap, so that every curve reaches back over the
    // lap's end.
    for (i32 pass = 0; pass < 2; ++pass) {
        for (i32 i = 0; i < N; ++i) {
            const i32 next = Wrap(i + 1, N);
            v[next] = std::min(v[next], Accelerated(v[i]));
        }
        for (i32 i = N - 1; i >= 0; --i) v[i] = std::min(v[i], BrakedFrom(v[Wrap(i + 1, N)]));
    }
    c.mph.resize(N);
    for (i32 i = 0; i < N; ++i) c.mph[i] = SpeedToMph(v[i]);
    // The lap at the speeds the game reads back, whole mph, along the spline.
    constexpr i32 PARTS = 64;
    double seconds = 0;
    for (i32 i = 0; i < N; ++i) {
        double p[4];
        for (i32 k = 0; k < 4; ++k) p[k] = MphToSpeed(c.mph[Wrap(i - 1 + k, N)]);
        for (i32 j = 0; j < PARTS; ++j) {
            const double speed = CatmullRom(p[0], p[1], p[2], p[3], (j + 0.5) / PARTS);
            seconds += (double)SECTION_LENGTH / PARTS / std::max(speed, 1.0);
        }
    }
    c.lapTime = (i32)(seconds * 100 + 0.5);
}
