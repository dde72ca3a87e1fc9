// The test circuit's speeds: each bend's speed from its radius, braking
// curves before the bends and acceleration curves after them from the cars'
// own tables, and the lap time the speeds give.
#include "tools/datagen/circuit.h"
#include <algorithm>
#include "game/shell/units.h"
#include "tools/datagen/car_files.h"

namespace {

// Lateral grip in a bend, in units (centimetres) a second squared: 4 g.
constexpr i64 CORNER_GRIP = 3924;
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

i64 SquareRoot(i64 v) {
    i64 r = 0;
    for (i64 bit = (i64)1 << 30; bit; bit >>= 1)
        if ((r + bit) * (r + bit) <= v) r += bit;
    return r;
}

i32 TableIndex(i32 speed) { return std::clamp(speed / 44, 1, 199); }

// The speed a car reaches over one section from `speed` at the table's rate.
i32 Accelerated(i32 speed) {
    i32 covered = 0;
    while (covered < SECTION_LENGTH) {
        covered += std::max(1, speed * STEP_TICKS / 100);
        speed += speed > CAR_FAST_SPEED ? CAR_FAST_STEP : GeneratedAccEntry((u32)TableIndex(speed));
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

// The bend's speed: the square root of grip times its radius, the radius
// being the section's length over the turn of a step in radians.
i32 BendSpeed(const CircuitBend &b) {
    const i64 turn = b.delta < 0 ? -b.delta : b.delta;
    const i64 radius = (i64)SECTION_LENGTH * 4096 * 1000000 / (6283185 * turn);
    return (i32)SquareRoot(CORNER_GRIP * radius);
}

// The speed between control points as the track's speed spline gives it.
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

} // namespace

void PlanCircuitSpeeds(CircuitModel &c) {
    const i32 N = c.N;
    std::vector<i32> v(N, MphToSpeed(TOP_MPH));
    for (const CircuitBend &b : c.bends)
        for (i32 k = 0; k <= b.steps; ++k) {
            i32 &at = v[Wrap(b.first + k, N)];
            at = std::min(at, BendSpeed(b));
        }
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
