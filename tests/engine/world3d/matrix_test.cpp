// Matrices: rotations from angles against the products of the elementary
// rotations, turns about world and own axes, concatenation with translation,
// transposition, minors and the exact identity test.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "engine/core/trig.h"
#include "engine/world3d/matrix.h"
#include "tests/support/fixture.h"

namespace {

using Exact = double[3][3];

// Expected rotations are worked out here in double precision from the engine's own sine table,
// then compared with the engine's float matrices, either within a tolerance or bit for bit. SetUp
// has to open the system first, since the table is filled there.
class MatrixTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0); // the sine table
    }

    // The elementary rotations, from the same 16.16 table.
    static void Elementary(char axis, u16 angle, Exact r) {
        // The table is 16.16 fixed point, so 65536 stands for 1.0. A full turn has 4096 steps:
        // angle 1024 gives s = 1 and c = 0, and the x matrix becomes {1,0,0}, {0,0,1}, {0,-1,0}.
        double s = Sin(angle) / 65536.0, c = Cos(angle) / 65536.0;
        const double x[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
        const double y[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
        const double z[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        memcpy(r, axis == 'x' ? x : axis == 'y' ? y : z, sizeof(Exact));
    }

    static void Product(const Exact a, const Exact b, Exact out) {
        // The result is built in a local and copied at the end, so out may be the same array as a
        // or b. Product(rz, e, e) depends on this.
        Exact t;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        memcpy(out, t, sizeof(Exact));
    }

    // The default tolerance leaves room for float rounding against the double products. A
    // tolerance of 0 demands equal values and suits matrices whose entries are whole numbers.
    static void ExpectRotation(const Matrix &m, const Exact e, double tolerance = 2e-6) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m.Row[i][j], e[i][j], tolerance) << i << "," << j;
    }

    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different. Only
    // three floats of each row are compared, so the translation column may differ.
    static bool SameRotationBits(const Matrix &a, const Matrix &b) {
        for (int i = 0; i < 3; ++i)
            if (memcmp(a.Row[i], b.Row[i], 3 * sizeof(float))) return false;
        return true;
    }

    static Matrix Identity() {
        Matrix m;
        SetIdentityMatrix(&m);
        return m;
    }
};

TEST_F(MatrixTest, QuarterTurnAboutXBothWays) {
    Matrix made;
    MakeRotationMatrix(1024, 0, 0, &made);
    const Exact rows = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    ExpectRotation(made, rows, 0);
    Matrix turned = Identity();
    PostRotateMatrixX(1024, &turned);
    EXPECT_TRUE(SameRotationBits(made, turned));
}

TEST_F(MatrixTest, RotationIsZYXOfTheElementaryRotations) {
    const u16 triples[][3] = {{0, 0, 0},         {1024, 0, 0},      {0, 1024, 0},
                              {0, 0, 1024},      {300, 0, 0},       {0, 700, 0},
                              {0, 0, 3000},      {100, 200, 300},   {4000, 2048, 1},
                              {1234, 3456, 567}, {2048, 2048, 2048}};
    for (const auto &t : triples) {
        Exact rx, ry, rz, e;
        Elementary('x', t[0], rx);
        Elementary('y', t[1], ry);
        Elementary('z', t[2], rz);
        // The x turn is applied first, then y, then z, each new factor multiplying from the left:
        // e = rz * (ry * rx).
        Product(ry, rx, e);
        Product(rz, e, e);
        Matrix m;
        MakeRotationMatrix(t[0], t[1], t[2], &m);
        SCOPED_TRACE(testing::Message() << t[0] << " " << t[1] << " " << t[2]);
        ExpectRotation(m, e);
    }
}

// World-axes turns multiply from the left, own-axes turns from the right.
TEST_F(MatrixTest, TurnsAboutWorldAndOwnAxes) {
    typedef void (*Turn)(u16, Matrix *);
    struct Case {
        Turn turn;
        char axis;
        bool own;
    } cases[] = {{RotateMatrixX, 'x', false},    {RotateMatrixY, 'y', false},
                 {RotateMatrixZ, 'z', false},    {PostRotateMatrixX, 'x', true},
                 {PostRotateMatrixY, 'y', true}, {PostRotateMatrixZ, 'z', true}};
    const u16 angles[] = {1, 512, 1024, 1500, 3000, 4095};
    for (const Case &c : cases)
        for (u16 angle : angles) {
            Matrix m;
            // The start is turned about all three axes so that multiplying from the left and from
            // the right give different results. From the identity both would agree and a mixed-up
            // side would go unnoticed.
            MakeRotationMatrix(333, 1111, 2222, &m);
            Exact before, r, e;
            // The rotation is copied out before the turn, because the turn overwrites m in place.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) before[i][j] = m.Row[i][j];
            Elementary(c.axis, angle, r);
            if (c.own)
                Product(before, r, e);
            else
                Product(r, before, e);
            c.turn(angle, &m);
            SCOPED_TRACE(testing::Message() << c.axis << (c.own ? " own " : " world ") << angle);
            ExpectRotation(m, e);
        }
}

TEST_F(MatrixTest, NoTurnAndWholeTurnsLeaveTheRotation) {
    typedef void (*Turn)(u16, Matrix *);
    Turn turns[] = {RotateMatrixX,     RotateMatrixY,     RotateMatrixZ,
                    PostRotateMatrixX, PostRotateMatrixY, PostRotateMatrixZ};
    Matrix start;
    MakeRotationMatrix(77, 1900, 3333, &start);
    for (Turn turn : turns) {
        // A turn by 0 or 4096 must not even cause rounding, hence the comparison by bits. Likewise
        // 4196 must act exactly as 100 does.
        Matrix zero = start, whole = start;
        turn(0, &zero);
        turn(4096, &whole);
        EXPECT_TRUE(SameRotationBits(zero, start));
        EXPECT_TRUE(SameRotationBits(whole, start));
        Matrix a = start, b = start;
        turn(100, &a);
        turn(4096 + 100, &b);
        EXPECT_TRUE(SameRotationBits(a, b));
    }
    Matrix m, n;
    // MakeRotationMatrix reduces its angles in the same way: 4096 counts as 0 and 4098 as 2.
    MakeRotationMatrix(4096, 4096 + 2, 0, &m);
    MakeRotationMatrix(0, 2, 0, &n);
    EXPECT_TRUE(SameRotationBits(m, n));
}

TEST_F(MatrixTest, IdentityIsExact) {
    Matrix m = Identity();
    EXPECT_EQ(&m, SetIdentityMatrix(&m));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.Row[i][3], 0.0f);
    // The result is 0 for an identity and -1 for anything else, so it must not be read as a truth
    // value.
    EXPECT_EQ(IsIdentityMatrix(&m), 0);
    m.Row[1][3] = 55; // the translation column is not part of the test
    EXPECT_EQ(IsIdentityMatrix(&m), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Matrix n = Identity();
            // This is the smallest possible step upwards, from 1 to the next float above it or
            // from 0 to the smallest positive one. A test with any tolerance would still accept it
            // as an identity.
            n.Row[i][j] = std::nextafter(n.Row[i][j], 2.0f);
            EXPECT_EQ(IsIdentityMatrix(&n), -1) << i << "," << j;
        }
    Matrix turned;
    MakeRotationMatrix(0, 0, 4096, &turned);
    EXPECT_EQ(IsIdentityMatrix(&turned), 0);
}

TEST_F(MatrixTest, TransposeTwiceRestoresAndKeepsTranslation) {
    Matrix m;
    MakeRotationMatrix(123, 2345, 3456, &m);
    m.Row[0][3] = 1.5f, m.Row[1][3] = -2.5f, m.Row[2][3] = 1e6f;
    Matrix t = m;
    TransposeMatrix(&t);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Row[i][3], m.Row[i][3]);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(t.Row[i][j], m.Row[j][i]);
    }
    TransposeMatrix(&t);
    // Transposing only moves values and computes nothing, so a second pass must restore every
    // byte, the translation included.
    EXPECT_EQ(memcmp(&t, &m, sizeof m), 0);
}

TEST_F(MatrixTest, MinorsAreUnsignedAndNotTransposed) {
    Matrix m = {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 10, 0}}};
    EXPECT_EQ(MatrixMinors(&m), &m);
    // Place (0,1) is 4*10 - 6*7 = -2, where a signed cofactor would be 2. Place (1,0) is 2*10 -
    // 3*8 = -4, which a transposed result would hold at (0,1).
    const Exact minors = {{2, -2, -3}, {-4, -11, -6}, {-3, -6, -3}};
    ExpectRotation(m, minors, 0);
}

TEST_F(MatrixTest, MinorsOfARotationFlipTheOddPlaces) {
    Matrix r;
    MakeRotationMatrix(250, 1700, 3900, &r);
    Matrix m = r;
    // A rotation equals its own cofactors, and a minor is a cofactor without its alternating sign.
    // The places where i + j is odd therefore come back negated.
    MatrixMinors(&m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The table's sines are truncated: the rotation is orthonormal,
            // and so equal to its cofactors, only to about 1e-5.
            double sign = (i + j) % 2 ? -1 : 1;
            EXPECT_NEAR(m.Row[i][j], sign * r.Row[i][j], 3e-5) << i << "," << j;
        }
}

TEST_F(MatrixTest, ConcatTurnsTheTranslationOfB) {
    Matrix a, b;
    MakeRotationMatrix(0, 1024, 0, &a);                      // x -> z, z -> -x
    a.Row[0][3] = 999, a.Row[1][3] = 999, a.Row[2][3] = 999; // ignored
    MakeRotationMatrix(1024, 0, 0, &b);
    b.Row[0][3] = 10, b.Row[1][3] = 20, b.Row[2][3] = 30;
    Exact ea, eb, e;
    // Both matrices are quarter turns with entries 0, 1 and -1, so the double products are exact
    // and can be compared with tolerance 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ea[i][j] = a.Row[i][j], eb[i][j] = b.Row[i][j];
    Product(ea, eb, e);

    // ConcatMatrix writes a * b over its second argument, so each call gets its own copy of b.
    Matrix whole = b;
    ConcatMatrix(&a, &whole);
    ExpectRotation(whole, e, 0);
    // The rows of a are {0,0,-1}, {0,1,0}, {1,0,0}, which turn (10, 20, 30) into (-30, 20, 10).
    // Had a's own translation been added, 999 would show in each of them.
    EXPECT_EQ(whole.Row[0][3], -30.0f);
    EXPECT_EQ(whole.Row[1][3], 20.0f);
    EXPECT_EQ(whole.Row[2][3], 10.0f);

    Matrix rotation = b;
    // The rotation is the same product, but here the translation of b stays as it was, unturned.
    ConcatMatrixRotation(&a, &rotation);
    ExpectRotation(rotation, e, 0);
    EXPECT_EQ(rotation.Row[0][3], 10.0f);
    EXPECT_EQ(rotation.Row[1][3], 20.0f);
    EXPECT_EQ(rotation.Row[2][3], 30.0f);
}

} // namespace
