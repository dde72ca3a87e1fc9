// The test circuit's model: points, headings, racing and pit lines, speeds,
// road data and the records its files hold.
#include "tools/datagen/circuit.h"
#include <cstring>
#include "engine/core/trig.h"
#include "game/shell/units.h"
#include "game/track/track_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_sound.h"

namespace {

// The generator runs without the engine open: the model then borrows a sine
// table of its own for as long as it is being built.
struct SineScope {
    i32 table[SINE_TABLE_ENTRIES];
    bool borrowed = false;
    // A table already in place is left alone and borrowed stays false, so a scope opened inside
    // another, as CircuitPoint's is during MakeCircuit, neither refills the table nor clears it on
    // leaving.
    SineScope() {
        if (SineTable) return;
        FillSineTable(table);
        SineTable = table;
        borrowed = true;
    }
    ~SineScope() {
        if (borrowed) SineTable = nullptr;
    }
};

// The C++ remainder takes the sign of i, hence the added n and second remainder: Wrap(-1, 110) is
// -1 + 110 = 109.
i32 Wrap(i32 i, i32 n) { return ((i % n) + n) % n; }

// Subtracting as unsigned lets a difference wrap instead of overflowing a signed value.
u16 HeadingAcross(const SplinePoint &before, const SplinePoint &after) {
    return ArcTan2((i32)((u32)after.X - (u32)before.X), -(i32)((u32)after.Z - (u32)before.Z));
}

// Climbs 100 a section from 40, stays at 600 from 46 to 50 and is back at 0 by 56. At 53 the climb
// is capped at 600, then the way down gives 100 * 3 = 300.
i32 HillHeight(i32 i) {
    if (i < 40 || i > 56) return 0;
    i32 y = 100 * (i - 40);
    if (y > 600) y = 600;
    if (100 * (56 - i) < y) y = 100 * (56 - i);
    return y < 0 ? 0 : y;
}

// Byte k of an uninterpreted stretch of row i.
void FillCarried(u8 *row, i32 i, u32 from, u32 to) {
    // The value depends on row and column, so neighbouring bytes differ; to itself is not written.
    // Row 40, byte 60 gives 340 & 0xFF = 84.
    for (u32 k = from; k < to; ++k) row[k] = (u8)((7 * (u32)i + k) & 0xFF);
}

void LayCentreLine(CircuitModel &c) {
    const i32 M = c.M, N = c.N, s0 = N - M + 4;
    std::vector<SplinePoint> &P = c.centre;
    P.assign(N, SplinePoint{0, 0, 0, 0});
    i32 x = -(M - 4) * SECTION_LENGTH, z = 0, heading = 3072, section = s0;
    P[section] = {x, 0, z, 0};
    auto step = [&](i32 delta) {
        i32 dx = 0, dz = SECTION_LENGTH;
        // The step follows the heading halfway through its turn, which is the chord of the arc;
        // only afterwards is the full delta added.
        RotateXZ(heading + delta / 2, &dx, &dz);
        x += dx;
        z += dz;
        heading += delta;
        section = Wrap(section + 1, N);
        P[section] = {x, 0, z, 0};
    };
    auto straight = [&](i32 n) {
        for (i32 k = 0; k < n; ++k) step(0);
    };
    auto bend = [&](i32 n, i32 delta) {
        // Noted before stepping, so first is the section the bend leaves.
        c.bends.push_back({section, n, delta});
        for (i32 k = 0; k < n; ++k) step(delta);
    };
    // The counts add up to M + 31 steps and the deltas to 2048, half a turn, ending on section 35.
    // Changing either upsets the 35 and 31 used below and the N set in MakeCircuit.
    straight(M);
    bend(4, 256);
    straight(4);
    bend(2, -256);
    straight(3);
    bend(2, 256);
    straight(4);
    bend(4, 64);
    straight(4);
    bend(4, 192);
    // The second half: P(35 + k) = P(35) + P(s0) - P(s0 + k).
    for (i32 k = 1; k < M + 31; ++k) {
        // All three points belong to the half already laid. The last k is M + 30, since M + 31
        // would land on s0 again.
        const SplinePoint &a = P[35], &b = P[s0], &d = P[Wrap(s0 + k, N)];
        P[35 + k] = {a.X + b.X - d.X, 0, a.Z + b.Z - d.Z, 0};
    }
    // The count is fixed before the list grows, and each bend is copied before push_back can move
    // the storage. A half turn keeps left as left, so delta stays: with M = 24 the bend at 4
    // returns at 59.
    for (i32 n = 0, count = (i32)c.bends.size(); n < count; ++n) {
        CircuitBend second = c.bends[n];
        second.first += 31 + M;
        c.bends.push_back(second);
    }
    for (i32 i = 0; i < N; ++i) P[i].Y = HillHeight(i);
    c.heading.resize(N);
    for (i32 i = 0; i < N; ++i) c.heading[i] = HeadingAcross(P[Wrap(i - 1, N)], P[Wrap(i + 1, N)]);
}

void PlanLines(CircuitModel &c) {
    const i32 N = c.N;
    c.racingOffset.assign(N, 0);
    for (const CircuitBend &b : c.bends) {
        // Wide in, tight through, wide out, with negative to the left. A left bend of four steps
        // at 4 gives 200 at 3, -200 at 4, -400 at 5 to 7, -200 at 8 and 200 at 9.
        i32 sign = b.delta > 0 ? 1 : -1, C = b.steps;
        c.racingOffset[Wrap(b.first - 1, N)] = 200 * sign;
        c.racingOffset[Wrap(b.first + C + 1, N)] = 200 * sign;
        c.racingOffset[Wrap(b.first, N)] = -200 * sign;
        c.racingOffset[Wrap(b.first + C, N)] = -200 * sign;
        for (i32 k = 1; k < C; ++k) c.racingOffset[Wrap(b.first + k, N)] = -400 * sign;
    }
    PlanCircuitSpeeds(c);
    c.pitStart = N - 15;
    c.pitEnd = N - 1;
    c.garage = N - 13;
    c.pitOffset.assign(N, 0);
    c.rightBarrier.assign(N, 2000);
    c.extraCollision.assign(N, 0x0B);
    for (i32 i = c.pitStart; i <= c.pitEnd; ++i) {
        c.pitOffset[i] = 1800;
        c.rightBarrier[i] = 1000;  // the pit wall
        c.extraCollision[i] = 0x03;
    }
    // The lane runs on past the end of the loop into section 0; the 900s are half-way points that
    // lead it away from the centre line and back.
    c.pitOffset[0] = 1800;
    c.pitOffset[N - 16] = c.pitOffset[1] = 900;
    c.rightBarrier[N - 16] = c.rightBarrier[0] = c.rightBarrier[1] = 3600;  // the outer wall
    c.soundBits.assign(N, 0);
    for (i32 i = c.pitStart; i <= c.pitEnd; ++i) c.soundBits[i] |= TRACK_SOUND_CROWD;
    for (i32 i = 0; i <= 3; ++i) c.soundBits[i] |= TRACK_SOUND_CROWD;
    for (i32 i = 44; i <= 48; ++i) c.soundBits[i] |= TRACK_SOUND_TUNNEL;
    for (i32 i = 23; i <= 26; ++i) c.soundBits[i] |= TRACK_SOUND_WATER;
}

void MakeRecords(CircuitModel &c) {
    const i32 N = c.N;
    memset(&c.info, 0, sizeof c.info);
    c.info.NumSections = (u32)N;
    u8 *info = (u8 *)&c.info;
    // Byte 10 is skipped and keeps the zero from the memset.
    for (u32 k = 4; k < sizeof c.info; ++k)
        if (k != 10) info[k] = (u8)((3 * k) & 0xFF);
    c.info.PitSide = 0;  // pits on the right for both pit bytes

    std::vector<SplinePoint> racing(N), pit(N);
    for (i32 i = 0; i < N; ++i) {
        racing[i] = CircuitPoint(c, i, c.racingOffset[i], 0);
        // The racing points are kept flat, even on the hill, while the pit points keep the
        // section's height.
        racing[i].Y = 0;
        pit[i] = CircuitPoint(c, i, c.pitOffset[i], 0);
    }
    c.sections.resize(N);
    c.road.resize(N);
    for (i32 i = 0; i < N; ++i) {
        TrackSection &s = c.sections[i];
        memset(&s, 0, sizeof s);
        u8 *row = (u8 *)&s;
        // The pattern goes in before the fields, so a field written below keeps its own value.
        FillCarried(row, i, 1, 4);
        FillCarried(row, i, 52, 72);
        FillCarried(row, i, 74, 76);
        FillCarried(row, i, 78, 84);
        FillCarried(row, i, 92, 128);
        s.PitLaneFlag = i >= c.pitStart && i <= c.pitEnd ? 1 : 0;
        s.CentrePoint = c.centre[i];
        s.RacingPoint = racing[i];
        s.PitPoint = pit[i];
        s.Heading = c.heading[i];
        s.IndicatorTurn = 0;
        // Reads the neighbours on both sides, which is why both lines were completed in a loop of
        // their own.
        s.RacingHeading = HeadingAcross(racing[Wrap(i - 1, N)], racing[Wrap(i + 1, N)]);
        s.PitHeading = HeadingAcross(pit[Wrap(i - 1, N)], pit[Wrap(i + 1, N)]);
        s.TargetSpeed = (i16)MphToSpeed(c.mph[i]);
        s.LowerSpeed = (i16)MphToSpeed(c.mph[i] - 10);
        // The road data's offset as the game measures it: across the heading.
        i32 x = racing[i].X - c.centre[i].X, z = racing[i].Z - c.centre[i].Z;
        // Turning back by the heading undoes CircuitPoint's rotation, so x is the racing offset
        // again, give or take rounding.
        RotateXZ(-(i32)c.heading[i], &x, &z);
        c.road[i] = {-700, 700, -2000, c.rightBarrier[i], (i16)x};
    }

    TrackInformation &t = c.information;
    memset(&t, 0, sizeof t);
    t.LapLengthInMetres = N * SECTION_LENGTH / 100;
    t.ViewSections = 20;
    t.TrackSoundVolumes[0] = 100;
    t.TrackSoundVolumes[1] = 0;
    for (int k = 2; k < 16; ++k) t.TrackSoundVolumes[k] = 80;
    t.CarMaximumSpeed = 200;
    t.BikeMaximumSpeed = 190;
    strcpy(t.StartLightName, "startli");
    // Facets 0 to 4 are the five lamps, which CircuitAnimShapes puts first in the "startli" shape.
    for (int k = 0; k < 8; ++k) t.StartLightFacets[k] = k <= 4 ? (u16)k : 0xFFFF;
    t.HasPits = 1;
    t.PitIsOnRight = 1;
    t.PitStart = (i16)c.pitStart;
    t.PitEnd = (i16)c.pitEnd;
    t.GarageSection = (i16)c.garage;
    t.GarageSectionXOffset = 1800;
    t.PitSpeedLimit = 60;
    t.GridSpacingWidth = 350;
    t.PoleOnLeft = 1;
    for (int k = 0; k < 32; ++k) t.LeapableSections[k] = 0xFFFF;
    strcpy(t.AnimatingFlagBaseName, "banner");
    t.ChanceOfFog = 30;
    t.FogStart = 6000;
    t.FogEnd = 20000;
    t.FogValue = 200;
    t.FogRGB[0] = 160;
    t.FogRGB[1] = 160;
    t.FogRGB[2] = 176;
    t.FogRGB[3] = 0;
    // Off the grid the cars run down the straight and, from four sections
    // before the first bend, head for its turn-in point: ahead of them, never
    // back at the line they have just crossed.
    const i16 corner = (i16)c.bends.front().first;
    // The first bend always leaves section 4, because s0 + M is N + 4; the cars therefore head for
    // it from section 0.
    t.FirstCornerSection = corner;
    t.BadStartFirstSection = corner;
    t.HeadForSection = corner;
    t.HeadForCornerAtSection = (i16)Wrap(corner - 4, N);
    // Taken last, once the other fields are final.
    t.CheckSum = TrackInformationCrc(&t);
}

} // namespace

// Opens its own scope because it is also called after MakeCircuit has returned. Any section number
// will do, negative ones included, as it is wrapped.
SplinePoint CircuitPoint(const CircuitModel &c, i32 section, i32 s, i32 t) {
    SineScope trig;
    const SplinePoint &p = c.centre[Wrap(section, c.N)];
    RotateXZ(c.heading[Wrap(section, c.N)], &s, &t);
    return {p.X + s, p.Y, p.Z + t, 0};
}

// The order matters: the lines need the bends and headings, and the records need the lines and
// speeds. M must be at least 20 for the pit entry at N - 16 to lie on the straight that starts at
// N - M + 4.
CircuitModel MakeCircuit(i32 M) {
    SineScope trig;
    CircuitModel c;
    c.M = M;
    c.N = 2 * (M + 31);
    LayCentreLine(c);
    PlanLines(c);
    MakeRecords(c);
    return c;
}
