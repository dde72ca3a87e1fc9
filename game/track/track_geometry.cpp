// Section, track-position and angle arithmetic in integers only.
#include "game/track/track_geometry.h"
#include "engine/core/trig.h"
#include "game/track/track_records.h"

// Does the arithmetic for places and directions on a closed circuit. A section and a distance
// along it become a track position, with the section count asked for on each call, so results
// follow the loaded track. Angles have 4096 steps to the turn and are masked to 12 bits, which
// lets callers add and subtract them freely. The viewpoint tests take a bearing from ArcTan2 and
// fold its difference from the heading into half a turn either way before comparing.
i32 TrackPosLength() { return NumSections() * TRACKPOS_PER_SECTION; }

// Corrects by one lap at most, so the input must lie within a lap of the valid range. A position
// equal to the length is left as it is and not turned into 0.
i32 WrapTrackPos(i32 pos) {
    i32 length = TrackPosLength();
    if (pos < 0) return pos + length;
    if (pos > length) return pos - length;
    return pos;
}

i32 TrackPosFromSection(i16 section, i32 distance) {
    // A distance far along (a long frame, a replay's word) scales in 64 bits.
    const i64 along = (i64)distance * TRACKPOS_PER_SECTION / SECTION_LENGTH;
    return WrapTrackPos((i32)(section * TRACKPOS_PER_SECTION + along));
}

// Division rounds towards zero, so a negative distance keeps a negative remainder: one and a half
// sections back becomes one section back and minus half a section.
void NormaliseSectionDist(i16 *section, i32 *distance) {
    i32 whole = *distance / SECTION_LENGTH;
    *distance -= whole * SECTION_LENGTH;
    *section = WrapSection((i16)(*section + whole));
}

i16 WrapSection(i16 section) {
    i32 n = NumSections();
    if (n <= 0) return section;
    if (section >= 0 && section < n) return section;
    // The remainder keeps the sign of the section, hence the correction after it: with 100
    // sections, -1 stays -1 here and then becomes 99.
    i32 s = section % n;
    if (s < 0) s += n;
    return (i16)s;
}

// Gives the shorter signed way round from b to a, provided both lie within one range. With range
// 100, a = 2 and b = 98, d is -96 and the result is 4.
i16 WrapDifference(i16 a, i16 b, i16 range) {
    i32 d = (i16)(a - b);
    // Both answers are formed and one chosen: car gaps near half a lap would
    // otherwise mispredict a branch every other call.
    i32 ad = d < 0 ? -d : d;
    i32 wrapped = d < 0 ? d + range : d - range;
    return (i16)(ad <= range / 2 ? d : wrapped);
}

// A low bound above the high one means the range crosses the wrap point: from 90 to 10 holds 95
// and 5 but not 50.
bool InRangeWrapped(i32 value, i32 low, i32 high) {
    if (low <= high) return low <= value && value <= high;
    return value >= low || value <= high;
}

u16 AngleAbs(i32 angle) {
    u32 a = (u32)angle & 0xFFF;
    return (u16)(a <= 2048 ? a : 4096 - a);
}

// The result runs from -2047 to 2048, so an exact half turn comes out positive.
i16 AngleSigned(i32 angle) {
    i32 a = (i32)((u32)angle & 0xFFF);
    return (i16)(a <= 2048 ? a : a - 4096);
}

i16 WrapAngleSigned(i32 angle) { return AngleSigned(angle); }

i16 AngleInLeftHalf(i32 angle) { return ((u32)angle & 0xFFF) > 2048 ? 1 : 0; }

i16 AngleInRightHalf(i32 angle) { return ((u32)angle & 0xFFF) <= 2048 ? 1 : 0; }

i32 AngleToDegrees(i32 angle) { return (i32)(((u32)angle & 0xFFF) * 360 >> 12); }

// The sine and cosine carry 16 fraction bits, which the shift removes. Both inputs are copied
// first because x is overwritten before z is computed.
void RotateXZ(i32 angle, i32 *x, i32 *z) {
    i64 c = Cos(angle), s = Sin(angle);
    i64 ox = *x, oz = *z;
    *x = (i32)((c * ox - s * oz) >> 16);
    *z = (i32)((c * oz + s * ox) >> 16);
}

void FloatToIntVector(const float in[3], i32 out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = (i32)in[k];
}

void IntToFloatVector(const i32 in[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = (float)in[k];
}

u16 NextPowerOfTwo(u16 n) {
    u32 p = 1;
    while (p < n) p <<= 1;
    return (u16)p;
}

namespace {

// The angle of q seen from p, relative to the heading.
i16 RelativeAngle(const i32 p[3], i32 heading, const i32 q[3]) {
    // Subtracting as unsigned makes far-apart coordinates wrap instead of overflowing a signed
    // value.
    i32 bearing = ArcTan2((i32)((u32)q[0] - (u32)p[0]), (i32)((u32)p[2] - (u32)q[2]));
    return WrapAngleSigned(bearing - heading);
}

} // namespace

bool InViewCone(const i32 p[3], i32 heading, const i32 q[3]) {
    // A point at the viewer's own spot has no bearing, so it is declared visible before ArcTan2 is
    // asked; height plays no part.
    if (q[0] == p[0] && q[2] == p[2]) return true;
    i32 bearing = ArcTan2((i32)((u32)q[0] - (u32)p[0]), (i32)((u32)p[2] - (u32)q[2]));
    i16 d = WrapDifference((i16)heading, (i16)bearing, 4096);
    return (d < 0 ? -d : d) < 1024;
}

// A relative angle of exactly 0 or 2048 belongs to the right half, so points dead ahead or dead
// behind are not on the left.
bool PointOnLeftOf(const i32 p[3], i32 heading, const i32 q[3]) {
    return AngleInRightHalf(RelativeAngle(p, heading, q)) == 0;
}

// The limits lie 45 and 135 degrees off the heading. Angles exactly on a limit go to the sides:
// 512 gives 0 and -512 gives 1.
i16 PointQuadrant(const i32 p[3], i32 heading, const i32 q[3]) {
    i16 r = RelativeAngle(p, heading, q);
    if (r > -512 && r < 512) return 2;
    if (r < -1536 || r > 1536) return 3;
    return AngleInRightHalf(r) ? 0 : 1;
}
