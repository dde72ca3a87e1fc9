// Float matrices: rotations from angles, turns about world or own axes,
// concatenation, transposition and the tests the transforms rely on.
#include "engine/world3d/matrix.h"
#include "engine/core/trig.h"
#include "engine/world3d/float_vector.h"

namespace {

struct SinCos {
    float s, c;
};

FloatVector RowOf(const Matrix *m, u32 r) {
    return FloatVector{m->Row[r][0], m->Row[r][1], m->Row[r][2]};
}

void SetRow(Matrix *m, u32 r, const FloatVector &v) {
    m->Row[r][0] = v.X, m->Row[r][1] = v.Y, m->Row[r][2] = v.Z;
}

// The table's 16.16 values are exact in a float.
SinCos Angle(u16 angle) {
    return {(float)Sin(angle) / 65536.0f, (float)Cos(angle) / 65536.0f};
}

// b := A x b over `columns` columns of b; column 3 is b's translation.
void Concat(const Matrix *a, Matrix *b, u32 columns) {
    Matrix old = *b;
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < columns; ++j)
            b->Row[r][j] = a->Row[r][0] * old.Row[0][j] + a->Row[r][1] * old.Row[1][j] +
                           a->Row[r][2] * old.Row[2][j];
}

} // namespace

Matrix *SetIdentityMatrix(Matrix *m) {
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < 4; ++j) m->Row[r][j] = r == j ? 1.0f : 0.0f;
    return m;
}

i16 IsIdentityMatrix(const Matrix *m) {
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < 3; ++j)
            if (m->Row[r][j] != (r == j ? 1.0f : 0.0f)) return -1;
    return 0;
}

void MakeRotationMatrix(u16 ax, u16 ay, u16 az, Matrix *m) {
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < 3; ++j) m->Row[r][j] = r == j ? 1.0f : 0.0f;
    RotateMatrixX(ax, m);
    RotateMatrixY(ay, m);
    RotateMatrixZ(az, m);
}

// World-axes turns mix two rows; each new row is formed from the old pair.
void RotateMatrixX(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 j = 0; j < 3; ++j) {
        float r1 = m->Row[1][j], r2 = m->Row[2][j];
        m->Row[1][j] = a.c * r1 + a.s * r2;
        m->Row[2][j] = a.c * r2 - a.s * r1;
    }
}

void RotateMatrixY(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 j = 0; j < 3; ++j) {
        float r0 = m->Row[0][j], r2 = m->Row[2][j];
        m->Row[0][j] = a.c * r0 - a.s * r2;
        m->Row[2][j] = a.c * r2 + a.s * r0;
    }
}

void RotateMatrixZ(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 j = 0; j < 3; ++j) {
        float r0 = m->Row[0][j], r1 = m->Row[1][j];
        m->Row[0][j] = a.c * r0 + a.s * r1;
        m->Row[1][j] = a.c * r1 - a.s * r0;
    }
}

// Own-axes turns mix two columns in every row.
void PostRotateMatrixX(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 r = 0; r < 3; ++r) {
        float m1 = m->Row[r][1], m2 = m->Row[r][2];
        m->Row[r][1] = a.c * m1 - a.s * m2;
        m->Row[r][2] = a.s * m1 + a.c * m2;
    }
}

void PostRotateMatrixY(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 r = 0; r < 3; ++r) {
        float m0 = m->Row[r][0], m2 = m->Row[r][2];
        m->Row[r][0] = a.c * m0 + a.s * m2;
        m->Row[r][2] = a.c * m2 - a.s * m0;
    }
}

void PostRotateMatrixZ(u16 angle, Matrix *m) {
    SinCos a = Angle(angle);
    for (u32 r = 0; r < 3; ++r) {
        float m0 = m->Row[r][0], m1 = m->Row[r][1];
        m->Row[r][0] = a.c * m0 - a.s * m1;
        m->Row[r][1] = a.s * m0 + a.c * m1;
    }
}

void ConcatMatrix(const Matrix *a, Matrix *b) {
    Concat(a, b, 4);
}

void ConcatMatrixRotation(const Matrix *a, Matrix *b) {
    Concat(a, b, 3);
}

void TransposeMatrix(Matrix *m) {
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = r + 1; j < 3; ++j) {
            float t = m->Row[r][j];
            m->Row[r][j] = m->Row[j][r];
            m->Row[j][r] = t;
        }
}

// Entry (i, j) is the 2x2 determinant left when row i and column j are struck
// out, unsigned and in place: for a rotation that is the matrix itself with
// the four odd-placed entries negated.
Matrix *MatrixMinors(Matrix *m) {
    Matrix old = *m;
    static const u32 other[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
            u32 r0 = other[i][0], r1 = other[i][1], c0 = other[j][0], c1 = other[j][1];
            m->Row[i][j] = old.Row[r0][c0] * old.Row[r1][c1] - old.Row[r0][c1] * old.Row[r1][c0];
        }
    return m;
}

void OrthonormaliseRotation(Matrix *m) {
    FloatVector r0 = RowOf(m, 0), r1, r2 = RowOf(m, 2);
    NormaliseFloatVector(&r2);
    NormaliseFloatVector(&r0);
    CrossFloatVector(&r2, &r0, &r1);
    NormaliseFloatVector(&r1);
    NormaliseFloatVector(&r2);
    CrossFloatVector(&r1, &r2, &r0);
    SetRow(m, 0, r0);
    SetRow(m, 1, r1);
    SetRow(m, 2, r2);
}
