/*
 * Shared geometry tests for interference checks: box and point comparisons, a triangle or a line
 * against the facets of a machine model, and a temporary swap of the rotary values in g_rot_trig.
 * The model tests walk records and facets by the same index and stop early on Z, so records must
 * run from highest to lowest max[2]. What chk_angles_of_position returns and saves has to go to
 * chk_angles_restore once the check is done.
 */
#include "sim/chk_scan.h"

#include "defs/ctl.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "geom/tri.h"

bool chk_boxes_disjoint(const double a_min[3], const double a_max[3], const double b_min[3],
                        const double b_max[3])
{
    // Touching counts as overlap: 0 to 10 and 10 to 20 are not disjoint.
    for (int i = 0; i < 3; i++)
        if (a_min[i] > b_max[i] || b_min[i] > a_max[i])
            return true;
    return false;
}

bool chk_box_strictly_inside(const double in_min[3], const double in_max[3],
                             const double out_min[3], const double out_max[3])
{
    for (int i = 0; i < 3; i++)
        if (!(in_min[i] > out_min[i] && in_max[i] < out_max[i]))
            return false;
    return true;
}

bool chk_point_strictly_inside(const double p[3], const double min[3], const double max[3])
{
    return chk_box_strictly_inside(p, p, min, max);
}

// Rejects only when all points lie past the same face; points past different faces are kept for an
// exact test. With n = 0 it returns true.
bool chk_points_beyond_one_face(const double* const points[], int n, const double min[3],
                                const double max[3])
{
    for (int axis = 0; axis < 3; axis++) {
        bool all_below = true, all_above = true;
        for (int k = 0; k < n; k++) {
            all_below = all_below && points[k][axis] < min[axis];
            all_above = all_above && points[k][axis] > max[axis];
        }
        if (all_below || all_above)
            return true;
    }
    return false;
}

void chk_line_bounds(const double p0[3], const double p1[3], double min[3], double max[3])
{
    for (int i = 0; i < 3; i++) {
        min[i] = p0[i] < p1[i] ? p0[i] : p1[i];
        max[i] = p0[i] < p1[i] ? p1[i] : p0[i];
    }
}

int chk_triangle_hits_model(const MachineModel* model, const double tri[9],
                            const double tri_min[3], const double tri_max[3])
{
    for (int r = 0; r < model->count; r++) {
        const StlFacetRec& rec = model->records[r];
        // With tri_min[2] = 40 and max[2] running 60, 50, 30, the third record ends the search, as
        // later ones reach no higher.
        if (tri_min[2] > rec.max[2])
            break;
        if (chk_boxes_disjoint(rec.min, rec.max, tri_min, tri_max))
            continue;
        if (geom_triangles_intersect(model->facets[r].tri, &rec, tri) > 0)
            return 1;
    }
    return 0;
}

int chk_line_hits_model(const MachineModel* model, const double p0[3], const double p1[3])
{
    double lo[3], hi[3];
    chk_line_bounds(p0, p1, lo, hi);
    for (int r = 0; r < model->count; r++) {
        const StlFacetRec& rec = model->records[r];
        if (rec.max[2] < lo[2])
            break;
        if (chk_boxes_disjoint(rec.min, rec.max, lo, hi))
            continue;
        double hit[3];
        if (geom_segment_hits_triangle(rec.plane, model->facets[r].tri, p0, p1, hit) > 0)
            return 1;
    }
    return 0;
}

bool chk_angles_of_position(const double pos[5], double saved[4])
{
    // The same signs and exact quarter turns as the chain's own refresh.
    double trig[4];
    kin_sincos_deg(pos[3], g_rot_sign[0] < 0 ? -1 : 1, &trig[1], &trig[0]);
    kin_sincos_deg(pos[4], g_rot_sign[1] < 0 ? -1 : 1, &trig[3], &trig[2]);
    bool same = true;
    // Compared exactly; when nothing differs, saved is left unfilled and the false result tells
    // chk_angles_restore to skip it.
    for (int i = 0; i < 4; i++)
        same = same && trig[i] == g_rot_trig[i];
    if (same)
        return false;
    for (int i = 0; i < 4; i++) {
        saved[i] = g_rot_trig[i];
        g_rot_trig[i] = trig[i];
    }
    return true;
}

void chk_angles_restore(bool replaced, const double saved[4])
{
    if (!replaced)
        return;
    for (int i = 0; i < 4; i++)
        g_rot_trig[i] = saved[i];
}
