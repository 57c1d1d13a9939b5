/*
 * Builds the six planes by taking one corner of the box and one axis normal per face through the
 * table placement and then through the inverse of the work's own turn; the offsets act on the
 * points alone, since a normal is a direction.
 */
#include "work/box_planes.h"

#include "kin/kin_display.h"
#include "geom/geom.h"

void work_box_planes(const WorkModel* work, const double box_min[3], const double box_max[3],
                     double planes[6][4])
{
    const double* lo = box_min;
    const double* hi = box_max;
    const double points[6][3] = {
        {lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {lo[0], lo[1], lo[2]},
        {lo[0], hi[1], lo[2]}, {lo[0], lo[1], lo[2]}, {lo[0], lo[1], hi[2]},
    };
    const double normals[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; f++) {
        double placed[3], shifted[3], p[3], turned[3], n[3];
        geom_mat3_mul_vec(g_work_place_matrix, points[f], placed);
        for (int a = 0; a < 3; a++)
            shifted[a] = placed[a] + g_work_place_offset[a] - work->origin[a];
        geom_mat3_mul_vec(work->inv_orient, shifted, p);
        geom_mat3_mul_vec(g_work_place_matrix, normals[f / 2], turned);
        geom_mat3_mul_vec(work->inv_orient, turned, n);
        planes[f][0] = n[0];
        planes[f][1] = n[1];
        planes[f][2] = n[2];
        // Puts the point on its plane: normal (1, 0, 0) and p[0] = 5 give d = -5.
        planes[f][3] = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    }
}
