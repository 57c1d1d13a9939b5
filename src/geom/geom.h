// Vector and matrix helpers: 3-vectors of doubles, 3x3 matrices stored as nine doubles row by
// row (m[3r + c] is row r, column c), placements of twelve doubles (matrix, then translation).
// Used by the work model, the cutting code, the interference checks and the model readers.
// Nothing here allocates or reports errors.
//
// Matrix convention of the whole program: `geom_mat3_mul_vec` and `geom_mat34_mul_point` apply
// the STORED matrix TRANSPOSED, out[i] = m[i]*v0 + m[3+i]*v1 + m[6+i]*v2. A work's `orient`
// and `inv_orient` are written for this use. Every "matrix times point" goes through them.
#pragma once

// Vectors.
double vec_length(const double v[3]);
void vec_add(const double a[3], const double b[3], double out[3]);
void vec_sub(const double a[3], const double b[3], double out[3]);
void vec_cross(const double a[3], const double b[3], double out[3]);
double vec_dot(const double a[3], const double b[3]);

// Matrices and placements.
void geom_mat3_mul_vec(const double m[9], const double v[3], double out[3]);
void geom_mat34_mul_point(const double p[12], const double v[3], double out[3]);
void geom_mat3_mul(const double a[9], const double b[9], double out[9]);
// Requires an invertible matrix (orientations only): a zero determinant gives non-finite output.
void geom_mat3_invert(const double m[9], double out[9]);

// Tool axes and boxes.
// Components below 0.00025 in magnitude (and not exactly 0) become 0 and the rest is
// renormalised; a vector with nothing snapped is left exactly as it was.
void geom_snap_axis(double a[3]);
void geom_box_transform_bounds(const double min[3], const double max[3], const double offset[3],
                               double out_min[3], double out_max[3]);
