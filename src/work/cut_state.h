// The cut state: plain globals describing the cutting step in progress, written by the cut at
// a pose and read by the per-line cut, the holder passes and the length and chip checks. Valid
// from the start of a cut at a pose to its end; the holder passes overwrite the radius, the
// section points and the view boxes stage by stage. Also the small helpers of the per-line cut
// (end colours, core ends, range union) and the step-volume estimate.
//
// g_cut_end_colours (the colour bytes of the two new ends) is kept with the current tool
// (defs/tool_select.h); the caller of the cut prepares it together with g_cut_end_ids.
//
// g_cut_line_value is per thread: each thread cutting lines sets it for the line it works on.
#pragma once

#include <cstdint>

extern double g_cut_tip[3];          // tool tip, work frame
extern double g_cut_axis[3];         // tool axis, work frame, after geom_snap_axis
extern double g_cut_plane[4];        // plane through the tip normal to the axis (a, b, c, d)
extern double g_cut_axis_len;
extern double g_cut_flute_reach;     // flute length (T-THROW: disc width) x axis length
extern double g_cut_flute_shift;     // plane value at the pose a step leaves minus at its pose
extern double g_cut_axis_len_sq;
extern double g_cut_points[5][3];    // section points P1..P5, work frame
extern double g_cut_radius;          // radius of the tool part being applied
extern double g_cut_radius_sq;
extern thread_local double g_cut_line_value;  // plane function at depth 0 of the current line
extern double g_cut_stage_len, g_cut_stage_r0, g_cut_stage_r1;  // holder stage
extern double g_step_volume;         // removed volume of the last step
extern int32_t g_cut_end_ids[2];     // NC line number for the lower and upper new end
extern uint8_t g_arbor_end_colours[4];  // ends cut by the holder passes: pen code | 1
extern double g_need_radius_height;  // RADIUS tool height measured in the CHIP-W measure mode
// Whether the cut under way must tell material it removed deeper than the crash depth
// (work/cut_deep.h) into g_chk_cut_deep: set by the simulation for a step whose removal may be
// a crash.
extern bool g_cut_deep_check;

// Section points of the current tool at g_cut_tip along g_cut_axis into g_cut_points.
void work_cut_set_section_points();

// Mean of the reference view's removed volume (the view with the most removed ends: Z unless
// another has more, then Y when above X, else X) and every other view's volume strictly
// smaller than it.
void work_step_volume_estimate(double vol_x, int32_t ends_x, double vol_y, int32_t ends_y,
                               double vol_z, int32_t ends_z, double* out);

// Per-line helpers.
// Colour bytes of the two new ends on a line along axis k: the pen code, with bit 0 for an end
// farther from the tip plane than the flute reach (not on canned-cycle moves); on a step that
// sweeps, farther at both of its poses.
void dexel_flute_end_colours(int32_t k, const double ends[2], uint8_t out[2]);
// Sets bit 0 of io[i] when end i (at coord_a on axis a, coord_b on axis b, ends[i] on axis k)
// lies inside the non-cutting core of a VERTICAL tool.
void dexel_mark_core_ends(int32_t a, int32_t b, int32_t k, double coord_a, double coord_b,
                          const double ends[2], uint8_t io[2]);
// Adds ranges A and B (each present when its count is 2) to the running union of one line:
// n 0 (empty), 2 (one range in io[0..1]) or 4 (two ranges, lower first; a new line starts
// over). Ranges closer than 1e-9 are joined.
inline void dexel_unite_ranges(int32_t* n, double io[4], int32_t nA, const double A[2],
                               int32_t nB, const double B[2]);

// Terms of the squared distance from the axis u (|u|^2 = u_sq) through p1 of the point Q with
// coord_a on axis a, coord_b on axis b and v on axis k: with D = p1 - Q, s = D.u, t = -s/|u|^2
// the distance is |D|^2 + |u|^2 t^2 + 2 t s (the callers add the terms in their own fixed
// order).
struct AxisDistTerms {
    double d_sq;
    double ut_sq;
    double two_ts;
};
AxisDistTerms dexel_axis_dist_terms(const double p1[3], const double u[3], double u_sq,
                                    int32_t a, int32_t b, int32_t k, double coord_a,
                                    double coord_b, double v);

// ---- Inline definitions (the per-line cut calls these for every line) --------------------

namespace cut_state_detail {

// Unites B with the single range [io[0], io[1]] (state 2).
inline void unite_with(int32_t* n, double io[4], const double B[2])
{
    double& s = io[0];
    double& e = io[1];
    if (s <= B[0] && B[1] <= e)
        return;
    if (B[0] <= s && e <= B[1]) {
        s = B[0];
        e = B[1];
    } else if (B[0] >= s && B[1] > s && B[0] - e < 1e-9) {
        e = B[1];
    } else if (s >= B[0] && e > B[0] && s - B[1] < 1e-9) {
        s = B[0];
    } else {
        const double r[2] = {s, e};
        if (B[0] <= s) {
            io[0] = B[0];
            io[1] = B[1];
            io[2] = r[0];
            io[3] = r[1];
        } else {
            io[2] = B[0];
            io[3] = B[1];
        }
        *n = 4;
    }
}

} // namespace cut_state_detail

inline void dexel_unite_ranges(int32_t* n, double io[4], int32_t nA, const double A[2],
                               int32_t nB, const double B[2])
{
    if (*n != 2) {
        if (nA == 2) {
            io[0] = A[0];
            io[1] = A[1];
            *n = 2;
            if (nB == 2)
                cut_state_detail::unite_with(n, io, B);
        } else if (nB == 2) {
            io[0] = B[0];
            io[1] = B[1];
            *n = 2;
        }
        return;
    }
    if (nA == 2) {
        if (A[0] < io[0])
            io[0] = A[0];
        if (A[1] > io[1])
            io[1] = A[1];
    }
    if (nB == 2)
        cut_state_detail::unite_with(n, io, B);
}
