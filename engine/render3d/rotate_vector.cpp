// Directions turned by a matrix's rotation rows or their transpose.
#include "engine/render3d/rotate_vector.h"

// Both routines copy the components first, since each output needs all three inputs. The inverse
// reads the matrix by columns, which undoes RotateVector only while the rows are orthonormal; any
// scale would be applied twice.
void RotateVector(FloatVector *v, const Matrix *m) {
    float x = v->X, y = v->Y, z = v->Z;
    v->X = m->Row[0][0] * x + m->Row[0][1] * y + m->Row[0][2] * z;
    v->Y = m->Row[1][0] * x + m->Row[1][1] * y + m->Row[1][2] * z;
    v->Z = m->Row[2][0] * x + m->Row[2][1] * y + m->Row[2][2] * z;
}

void InverseRotateVector(FloatVector *v, const Matrix *m) {
    float x = v->X, y = v->Y, z = v->Z;
    v->X = m->Row[0][0] * x + m->Row[1][0] * y + m->Row[2][0] * z;
    v->Y = m->Row[0][1] * x + m->Row[1][1] * y + m->Row[2][1] * z;
    v->Z = m->Row[0][2] * x + m->Row[1][2] * y + m->Row[2][2] * z;
}
