/*
 * Fixed-size arithmetic on vectors, matrices, axes and boxes. The functions share no state and
 * need no order of calls. Where an output component depends on several input components, the
 * result is built in locals and copied out last, so the output array may also be an input.
 */
#include "geom/geom.h"

#include <cmath>

double vec_length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void vec_add(const double a[3], const double b[3], double out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = a[i] + b[i];
}

void vec_sub(const double a[3], const double b[3], double out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = a[i] - b[i];
}

void vec_cross(const double a[3], const double b[3], double out[3])
{
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

double vec_dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void geom_mat3_mul_vec(const double m[9], const double v[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; i++)
        r[i] = m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

void geom_mat34_mul_point(const double p[12], const double v[3], double out[3])
{
    double r[3];
    // The translation p[9..11] is added after the matrix has acted, so directions belong in
    // geom_mat3_mul_vec, which has no such term.
    for (int i = 0; i < 3; i++)
        r[i] = p[i] * v[0] + p[3 + i] * v[1] + p[6 + i] * v[2] + p[9 + i];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

void geom_mat3_mul(const double a[9], const double b[9], double out[9])
{
    double r[9];
    // Row by column product of the stored matrices. As points meet the transpose, applying the
    // result equals applying a first and then b.
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++)
            r[3 * row + c] = a[3 * row] * b[c] + a[3 * row + 1] * b[3 + c] + a[3 * row + 2] * b[6 + c];
    for (int i = 0; i < 9; i++)
        out[i] = r[i];
}

void geom_mat3_invert(const double m[9], double out[9])
{
    // Signed cofactors of the top row: they give the determinant and, divided by it, the first
    // column of the inverse. The result also undoes geom_mat3_mul_vec, since transposing and
    // inverting can be swapped.
    double k00 = m[4] * m[8] - m[5] * m[7];
    double k01 = m[5] * m[6] - m[3] * m[8];
    double k02 = m[3] * m[7] - m[4] * m[6];
    double det = m[0] * k00 + m[1] * k01 + m[2] * k02;
    double r[9];
    r[0] = k00 / det;
    r[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    r[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    r[3] = k01 / det;
    r[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    r[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    r[6] = k02 / det;
    r[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    r[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    for (int i = 0; i < 9; i++)
        out[i] = r[i];
}

void geom_snap_axis(double a[3])
{
    bool snapped = false;
    for (int i = 0; i < 3; i++) {
        if (a[i] != 0.0 && std::fabs(a[i]) < 0.00025) {
            a[i] = 0.0;
            snapped = true;
        }
    }
    if (!snapped)
        return;
    // At least one component is now 0. The lone-axis cases are ruled out before each division, so
    // l is never 0 there, and in the last branch a[2] is the snapped one. Example: (0, 0.0001,
    // -0.99999) becomes (0, 0, -1).
    if (a[0] == 0.0 && a[1] == 0.0) {
        a[2] = a[2] > 0.0 ? 1.0 : -1.0;
    } else if (a[0] == 0.0 && a[2] == 0.0) {
        a[1] = a[1] > 0.0 ? 1.0 : -1.0;
    } else if (a[0] == 0.0) {
        double l = std::sqrt(a[1] * a[1] + a[2] * a[2]);
        a[1] /= l;
        a[2] /= l;
    } else if (a[1] == 0.0 && a[2] == 0.0) {
        a[0] = a[0] > 0.0 ? 1.0 : -1.0;
    } else if (a[1] == 0.0) {
        double l = std::sqrt(a[0] * a[0] + a[2] * a[2]);
        a[0] /= l;
        a[2] /= l;
    } else {
        double l = std::sqrt(a[0] * a[0] + a[1] * a[1]);
        a[0] /= l;
        a[1] /= l;
    }
}

void geom_box_transform_bounds(const double min[3], const double max[3], const double offset[3],
                               double out_min[3], double out_max[3])
{
    double lo[3] = {1e12, 1e12, 1e12};
    double hi[3] = {-1e12, -1e12, -1e12};
    for (int corner = 0; corner < 8; corner++) {
        // Bits 0, 1 and 2 of the corner number pick max over min for x, y and z: corner 5 is (max,
        // min, max).
        double p[3] = {(corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                       (corner & 4) ? max[2] : min[2]};
        for (int i = 0; i < 3; i++) {
            double v = p[i] + offset[i];
            if (v < lo[i])
                lo[i] = v;
            if (v > hi[i])
                hi[i] = v;
        }
    }
    for (int i = 0; i < 3; i++) {
        out_min[i] = lo[i];
        out_max[i] = hi[i];
    }
}
