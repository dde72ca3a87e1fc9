// Float vectors: lengths, normalising, normals of three points, cosines and
// cross products, each formula in the order the results are agreed in.
#include "engine/world3d/float_vector.h"
#include <cmath>

void CrossFloatVector(const FloatVector *a, const FloatVector *b, FloatVector *out) {
    // Gathered in a local because out may be a or b: storing X straight away would change the X
    // that the Y and Z lines still read.
    FloatVector n;
    n.X = a->Y * b->Z - a->Z * b->Y;
    n.Y = a->Z * b->X - a->X * b->Z;
    n.Z = a->X * b->Y - a->Y * b->X;
    *out = n;
}

float FloatVectorLength(const FloatVector *v) {
    return std::sqrt(v->X * v->X + v->Y * v->Y + v->Z * v->Z);
}

void NormaliseFloatVector(FloatVector *v) {
    float length = FloatVectorLength(v);
    // For a zero vector the divisions below would be 0 / 0 and leave NaN in each component.
    if (length == 0.0f) return;
    v->X = v->X / length;
    v->Y = v->Y / length;
    v->Z = v->Z / length;
}

void CalcFloatNormal(const FloatVector *p0, const FloatVector *p1, const FloatVector *p2,
                     FloatVector *out) {
    FloatVector u{p0->X - p1->X, p0->Y - p1->Y, p0->Z - p1->Z};
    FloatVector w{p2->X - p1->X, p2->Y - p1->Y, p2->Z - p1->Z};
    // With both edges at length 1 the cross product is as long as the sine of the angle at p1:
    // about 1 for a right angle, 0 when the points lie on one line.
    NormaliseFloatVector(&u);
    NormaliseFloatVector(&w);
    CrossFloatVector(&u, &w, out);
}

float VectorCosine(const FloatVector *a, const FloatVector *b) {
    FloatVector u = *a, w = *b;
    NormaliseFloatVector(&u);
    NormaliseFloatVector(&w);
    return u.X * w.X + u.Y * w.Y + u.Z * w.Z;
}

void CrossNormalised(FloatVector *a, FloatVector *b, FloatVector *out) {
    NormaliseFloatVector(a);
    NormaliseFloatVector(b);
    CrossFloatVector(a, b, out);
}

void InverseRotateScaled(FloatVector *v, const Matrix *m) {
    // Copied first, since each line below needs the old values. Reading the matrix by columns
    // applies its transpose.
    float x = v->X, y = v->Y, z = v->Z;
    v->X = (x * m->Row[0][0] + y * m->Row[1][0] + z * m->Row[2][0]) / 65536.0f;
    v->Y = (x * m->Row[0][1] + y * m->Row[1][1] + z * m->Row[2][1]) / 65536.0f;
    v->Z = (x * m->Row[0][2] + y * m->Row[1][2] + z * m->Row[2][2]) / 65536.0f;
}
