// Matrices, point transforms and 16.16 and float vectors, ns per call over 4096
// seeded inputs, beside yardsticks doing the same arithmetic inline or in the
// standard library: a 48-byte matrix copy (the matrix routines turn a copy, so
// that no input drifts over millions of calls), a 3x4 product, std::hypot and
// the double square root of the same squares. Each checks that it allocated
// nothing.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/qmalloc.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/fixed_vector.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"

namespace {

// Times the engine's matrix, point and vector routines one call at a time over shared tables of
// random inputs. Data builds the tables on first use; a benchmark takes the reference, then passes
// a lambda to Each, which feeds it sample numbers 0 to 4095 round and round. Results go to
// DoNotOptimize so that the compiler cannot drop the work. Bodies that alter an operand work on a
// local copy, because other benchmarks read the same tables.
constexpr u32 SAMPLES = 4096; // a power of two: the index wraps with a mask
constexpr u32 CHAINS = 64;    // three-level parent chains

// Not to be copied, nor objects resized, once built: the Parent pointers lead into objects, and
// those of a copy would still lead to the first one's elements.
struct Inputs {
    std::vector<u16> ax, ay, az;
    std::vector<Matrix> matrices, others;
    std::vector<ShapePoint> points;
    std::vector<FloatVector> world, floats[3];
    std::vector<FixedVector> fixed[3];   // 16.16 track coordinates
    std::vector<FixedVector> integer[3]; // plain integer points, a few thousand apart
    std::vector<RamObject> objects;      // CHAINS x (grandparent, parent, child)
    ViewPort view{};

    Inputs()
        : ax(SAMPLES), ay(SAMPLES), az(SAMPLES), matrices(SAMPLES), others(SAMPLES),
          points(SAMPLES), world(SAMPLES), objects(3 * CHAINS) {
        // The constant seed repeats the same tables from run to run. All draws share this state:
        // adding, removing or moving one changes the values drawn after it.
        u64 state = 0x3D3D3D3Dull;
        auto next = [&state]() {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return (u32)(state >> 32);
        };
        auto coordinate = [&next](float range) {
            // Spreads a draw over -range / 2 to range / 2: 3221225472 is 0.75 of 2^32, and with
            // range 20000 gives (0.75 - 0.5) * 20000 = 5000.
            return ((float)next() / 4294967296.0f - 0.5f) * range;
        };
        for (int v = 0; v < 3; ++v) {
            floats[v].resize(SAMPLES);
            fixed[v].resize(SAMPLES);
            integer[v].resize(SAMPLES);
        }
        for (u32 i = 0; i < SAMPLES; ++i) {
            ax[i] = (u16)next(), ay[i] = (u16)next(), az[i] = (u16)next();
            MakeRotationMatrix(ax[i], ay[i], az[i], &matrices[i]);
            MakeRotationMatrix(az[i], ax[i], ay[i], &others[i]);
            // Column 3 is the translation, which BM_InlineMatrixTimesPoint adds without
            // multiplying; it reaches 10000 either way.
            for (int r = 0; r < 3; ++r) others[i].Row[r][3] = coordinate(20000);
            points[i] = {(i16)next(), (i16)next(), (i16)next()};
            world[i] = {coordinate(60000), coordinate(4000), coordinate(60000)};
            for (int v = 0; v < 3; ++v) {
                floats[v][i] = {coordinate(2000), coordinate(2000), coordinate(2000)};
                // Track coordinates in 16.16: a few thousand units across.
                fixed[v][i] = {(i32)next() >> 3, (i32)next() >> 6, (i32)next() >> 3};
                // The shifts keep the sign. Above, >> 3 leaves X and Z within 2^28 either way,
                // 4096 units of 65536, and >> 6 leaves Y within 512 units. Here >> 11 and >> 14
                // give whole numbers within 2^20 and 2^17.
                integer[v][i] = {(i32)next() >> 11, (i32)next() >> 14, (i32)next() >> 11};
            }
        }
        for (u32 c = 0; c < CHAINS; ++c)
            for (u32 level = 0; level < 3; ++level) {
                RamObject &o = objects[3 * c + level];
                o.Position = {coordinate(20000), coordinate(500), coordinate(20000)};
                MakeRotationMatrix((u16)next(), (u16)next(), (u16)next(), &o.Matrix);
                o.Flags = ROF_ROTATED;
                // Level 0 is the grandparent and gets neither ROF_PARENTED nor a parent here;
                // levels 1 and 2 each point at the element before them.
                if (level) {
                    o.Flags |= ROF_PARENTED;
                    o.Parent = &objects[3 * c + level - 1];
                }
            }
        view.Eye = {{100, 1500, -300}, 0};
        MakeRotationMatrix(200, 1000, 0, &view.ViewMatrix);
    }

    // The child is the third of each group of three, and i wraps over the 64 chains: i = 70 gives
    // chain 6, element 20.
    RamObject *Child(u32 i) { return &objects[3 * (i & (CHAINS - 1)) + 2]; }
};

// Call this before Each: the first call fills the tables and allocates, which must not fall inside
// the guard or the timing.
Inputs &Data() {
    static Inputs inputs;
    return inputs;
}

// Runs body(i) over the samples in turn, checking the allocator around it.
template <typename Body> void Each(benchmark::State &state, Body body) {
    NoAllocation guard(state);
    // k may overflow without a jump in the index, as 2^32 is a multiple of 4096: 4095 is still
    // followed by 0.
    u32 k = 0;
    for (auto _ : state) body(k++ & (SAMPLES - 1));
}

// Yardsticks.

void BM_MatrixCopy48(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        Matrix m;
        memcpy(&m, &in.matrices[i], sizeof(Matrix));
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_MatrixCopy48);

// One 3x3 product with translation written out inline: what a point transform
// costs the compiler's own code.
void BM_InlineMatrixTimesPoint(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        const Matrix &m = in.others[i];
        const ShapePoint &p = in.points[i];
        float x = p.X, y = p.Y, z = p.Z;
        FloatVector out{m.Row[0][0] * x + m.Row[0][1] * y + m.Row[0][2] * z + m.Row[0][3],
                        m.Row[1][0] * x + m.Row[1][1] * y + m.Row[1][2] * z + m.Row[1][3],
                        m.Row[2][0] * x + m.Row[2][1] * y + m.Row[2][2] * z + m.Row[2][3]};
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_InlineMatrixTimesPoint);

void BM_StdHypot3(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        const FloatVector &v = in.floats[0][i];
        benchmark::DoNotOptimize(std::hypot(v.X, v.Y, v.Z));
    });
}
BENCHMARK(BM_StdHypot3);

void BM_StdSqrtOfFixedSquares(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        const FixedVector &v = in.fixed[0][i];
        // Squares of these 16.16 values reach 2^56, so the products are made in double. The root
        // keeps the scale: 3.0 and 4.0, stored as 196608 and 262144, give 327680, which is 5.0.
        benchmark::DoNotOptimize(
            std::sqrt((double)v.X * v.X + (double)v.Y * v.Y + (double)v.Z * v.Z));
    });
}
BENCHMARK(BM_StdSqrtOfFixedSquares);

// Matrices.

void BM_MakeRotationMatrix(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        Matrix m;
        MakeRotationMatrix(in.ax[i], in.ay[i], in.az[i], &m);
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_MakeRotationMatrix);

void BM_RotateMatrixY(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        Matrix m = in.matrices[i];
        RotateMatrixY(in.ay[i], &m);
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_RotateMatrixY);

void BM_PostRotateMatrixX(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        Matrix m = in.matrices[i];
        PostRotateMatrixX(in.ax[i], &m);
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_PostRotateMatrixX);

void BM_ConcatMatrix(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        Matrix m = in.others[i];
        ConcatMatrix(&in.matrices[i], &m);
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_ConcatMatrix);

// Point transforms.

void BM_TransformByGlobalMatrix(benchmark::State &state) {
    // Has to come before the loop: the transform below is passed no matrix, so it relies on the
    // one built here for the child of chain 0. Building it once also keeps that cost out of the
    // timing.
    BuildGlobalMatrix(Data().Child(0));
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        FloatVector out;
        TransformByGlobalMatrix(&in.points[i], nullptr, &out);
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_TransformByGlobalMatrix);

void BM_RamObjectPointToWorld3Levels(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        FloatVector out;
        // Consecutive samples take different chains, so the matrices change at each call, where
        // BM_TransformByGlobalMatrix stays with one.
        RamObjectPointToWorld(&in.points[i], in.Child(i), &out);
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_RamObjectPointToWorld3Levels);

void BM_WorldToView(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        FloatVector out;
        WorldToView(&in.view, &in.world[i], &out);
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_WorldToView);

// 16.16 vectors.

void BM_FixedVectorLength(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) { benchmark::DoNotOptimize(FixedVectorLength(&in.fixed[0][i])); });
}
BENCHMARK(BM_FixedVectorLength);

void BM_FastFixedVectorLength(benchmark::State &state) {
    Inputs &in = Data();
    // Same vectors as BM_FixedVectorLength and BM_StdSqrtOfFixedSquares, so the three times
    // compare directly.
    Each(state, [&in](u32 i) { benchmark::DoNotOptimize(FastFixedVectorLength(&in.fixed[0][i])); });
}
BENCHMARK(BM_FastFixedVectorLength);

void BM_NormaliseFixed(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        // Normalising the table itself would hand unit vectors to later passes and to the other
        // benchmarks reading fixed[0].
        FixedVector v = in.fixed[0][i];
        NormaliseFixed(&v);
        benchmark::DoNotOptimize(v);
    });
}
BENCHMARK(BM_NormaliseFixed);

void BM_CalcFixedNormal(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        FixedVector n;
        CalcFixedNormal(&in.fixed[0][i], &in.fixed[1][i], &in.fixed[2][i], &n);
        benchmark::DoNotOptimize(n);
    });
}
BENCHMARK(BM_CalcFixedNormal);

void BM_CalcShortNormal(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        ShapePoint n;
        // These corners are plain integers, unlike the 16.16 ones of BM_CalcFixedNormal.
        benchmark::DoNotOptimize(
            CalcShortNormal(&in.integer[0][i], &in.integer[1][i], &in.integer[2][i], &n));
    });
}
BENCHMARK(BM_CalcShortNormal);

void BM_PointDistance(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        benchmark::DoNotOptimize(PointDistance(&in.integer[0][i], &in.integer[1][i]));
    });
}
BENCHMARK(BM_PointDistance);

// Float vectors.

void BM_FloatVectorLength(benchmark::State &state) {
    Inputs &in = Data();
    // Reads floats[0] as BM_StdHypot3 does, which makes that its yardstick.
    Each(state, [&in](u32 i) { benchmark::DoNotOptimize(FloatVectorLength(&in.floats[0][i])); });
}
BENCHMARK(BM_FloatVectorLength);

void BM_CalcFloatNormal(benchmark::State &state) {
    Inputs &in = Data();
    Each(state, [&in](u32 i) {
        FloatVector n;
        // The three corners are drawn independently, each within 1000 units of the origin on every
        // axis.
        CalcFloatNormal(&in.floats[0][i], &in.floats[1][i], &in.floats[2][i], &n);
        benchmark::DoNotOptimize(n);
    });
}
BENCHMARK(BM_CalcFloatNormal);

} // namespace
