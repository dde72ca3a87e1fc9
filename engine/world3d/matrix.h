// Float matrices of three rows of four: words 0..2 of row r are rotation row r,
// word 3 a translation column used only by the composed matrices. A matrix
// maps a point p to (row0 . p, row1 . p, row2 . p). Angles are 4096 per turn.
#pragma once
#include "engine/world3d/math3d_types.h"

// Rotation identity and zero translation.
Matrix *SetIdentityMatrix(Matrix *m);
// 0 when the nine rotation words are exactly the identity's, else -1.
i16 IsIdentityMatrix(const Matrix *m);
// Rotation := Rz(az) Ry(ay) Rx(ax): turned about X first, then Y, then Z.
void MakeRotationMatrix(u16 ax, u16 ay, u16 az, Matrix *m);

// Turns about the world axes: M := R(angle) M.
void RotateMatrixX(u16 angle, Matrix *m);
void RotateMatrixY(u16 angle, Matrix *m);
void RotateMatrixZ(u16 angle, Matrix *m);
// Turns about the matrix's own axes: M := M R(angle).
void PostRotateMatrixX(u16 angle, Matrix *m);
void PostRotateMatrixY(u16 angle, Matrix *m);
void PostRotateMatrixZ(u16 angle, Matrix *m);
// The turns above change only the nine rotation words; the translation
// column of a matrix built by them is left as it was and means nothing.

// b := A b, b taken whole: its translation column is turned by A as well.
// a's translation is ignored.
void ConcatMatrix(const Matrix *a, Matrix *b);
// b's rotation := A B; b's translation column is left alone.
void ConcatMatrixRotation(const Matrix *a, Matrix *b);
// Transposes the rotation in place; the translation column is left alone.
void TransposeMatrix(Matrix *m);
// Rows made orthonormal again after many small turns: normalise row 2 and row
// 0, row 1 := row 2 x row 0, normalise rows 1 and 2, row 0 := row 1 x row 2.
// A row of length 0 is left as it is.
void OrthonormaliseRotation(Matrix *m);
// Replaces the rotation by its 2x2 minors, unsigned and not transposed.
Matrix *MatrixMinors(Matrix *m);
