// Cutting with an STL tool (type 999): the current tool's triangle mesh (g_tool_model,
// defs/tool_select.h) is placed at the machine position, each facet is cast onto the dexel
// lines it covers, the crossings of each line are collected in the scratch line set
// (work/line_set.h), sorted and paired into tool ranges, and those are subtracted from the
// work. Called by the cut at a pose (work/cut_pose.h) after it has set the views' boxes.
//
// A step that translates the tool removes the solid the mesh sweeps from the previous pose to
// this one: the mesh at both poses and, for every facet T facing the motion d, the prism
// T + [-d, 0] (two triangles and three parallelograms, convex, so a line meets it in one range
// found by clipping the line against its five planes). For a closed mesh that union is exactly
// the swept solid: each chord of the solid along d ends on a facet facing the motion. The
// ranges of all the parts are collected per line, merged and subtracted once.
//
// Touching is not cutting (work/dexel.h). Along a line the interval editor keeps material that
// a range only touches; across lines, a line lying on the solid's surface (in a face parallel
// to it, along an edge, through a vertex, within DEXEL_TOUCH) is read as the line moved by an
// infinitesimal step in each of the four diagonal directions of the view's plane (a "shift"),
// each of which lies inside or outside the solid: a stretch of the line is cut only where every
// moved line that stays on the grid is inside. So a face lying on material keeps it, while a
// line inside the solid that only meets a shared edge, a diagonal or the face between two
// prisms is cut; and the grid's outermost line, with nothing beyond it to keep it on the
// stock's surface, goes with the solid when the solid lies on the grid's side of it (a cut
// exactly to a stock face leaves no sheet of no thickness). A line with no neighbour on either
// side along an axis counts where either moved line is inside.
#pragma once

#include "work/dexel_view.h"

#include <cstdint>
#include <vector>

// The whole STL tool cut of one step on the current work. sweep: null or (0, 0, 0) cuts the
// mesh at this pose; else it is the displacement d of the tool from the previous step's pose
// to this one, in the work's own frame (the frame the facets are cast in), the orientation
// unchanged, and the swept solid is cut. The ranges are taken on the lines of the views' boxes,
// widened for a sweep by the boxes moved back by d.
void work_cut_by_polytool(const double* sweep);
// The imported tool's facets as its last cut placed them, in the work's own frame (nine doubles
// each); their count into *count.
const double* work_stl_placed(size_t* count);

// Shift s (0-3) moves a line by (sa, sb) times an infinitesimal step along the view's in-plane
// axes a and b: sa = -1 or +1 by bit 0 of s, sb by bit 1. Sets of shifts are bit masks.
constexpr uint8_t STL_SHIFTS_ALL = 0xF;
inline int32_t dexel_shift_of(int32_t sa, int32_t sb)
{
    return (sa > 0 ? 1 : 0) | (sb > 0 ? 2 : 0);
}
// The shifts that move a line lying on the boundary m_a x_a + m_b x_b + c = 0 to its inner
// side (negative values). When a diagonal shift runs along the boundary, the shift is taken as
// bent slightly further along b.
uint8_t dexel_inner_shifts(double ma, double mb);

// A facet projected along the line axis onto the view's plane (axes a, b), ready to be tested
// against the lines of one family. Each edge is kept in one canonical direction (from its
// lower end by a, then b), so the two facets sharing an edge decide a line on it alike.
struct StlTriangle2d {
    double pa[3], pb[3];    // canonical start of edge e (from vertex e to vertex e+1)
    double ea[3], eb[3];    // canonical direction
    double tol[3];          // DEXEL_TOUCH times the edge's length: a line closer is on it
    double side[3];         // +1 or -1: the facet lies where side * cross(e, q - start) > 0
};
// false for a facet parallel to the lines (zero projected area).
bool dexel_triangle_prepare(const double tri[9], int32_t a, int32_t b, StlTriangle2d* t);
// The shifts of the line at (qa, qb) that cross the facet: STL_SHIFTS_ALL when the line runs
// inside it away from its edges, 0 outside. *vertex: the vertex (0-2) the line runs through,
// within DEXEL_TOUCH, else -1.
uint8_t dexel_triangle_shifts(const StlTriangle2d& t, double qa, double qb, int32_t* vertex);

// Sorts the crossings of one line and reduces them to the values read as tool ranges: two
// values one range unless equal; more: a first value equal to the second and a last equal to
// the one before are dropped, an odd count collapses equal values. Returns the count left
// (0 for none); three values are the one range from the first to the last.
int32_t dexel_pair_values(int32_t n, double* values);
void dexel_sort_values(int32_t n, double* values);
// Drops values equal to the value kept before them; fewer than 2 left gives 0.
void dexel_collapse_equal(int32_t* n, double* values);

// ---- The parts of one step ----------------------------------------------------------------

// A crossing on an edge or a vertex of a facet, kept with the shifts of its line that cross
// the facet there.
struct StlTie {
    int64_t line;
    double depth;
    uint8_t shifts;
};
// A tool range [lo, hi] of a line for the shifts that meet it.
struct StlRange {
    int64_t line;
    double lo, hi;
    uint8_t shifts;
};
// One family of lines during a step: its view, the box of lines the step cuts (inclusive), its
// share of the scratch line set with the first and last line a cast filled, its ties and the
// ranges collected so far.
struct StlFamily {
    DexelView* view;
    int32_t a_lo, a_hi, b_lo, b_hi;
    int32_t* scratch_counts;
    double* scratch_depths;
    int64_t filled_first, filled_last;
    std::vector<StlTie>* ties;
    std::vector<StlRange>* ranges;
};
// The three families in view order, with the views' boxes, widened by the boxes moved back by
// `sweep` when given; their ties and ranges empty.
void dexel_stl_families(const double* sweep, StlFamily fams[3]);
// Turns the crossings of every line of the family's box (scratch line set and ties) into
// ranges: the line's crossings paired, or with ties the crossings of each shift paired.
void dexel_stl_pair_lines(StlFamily* fam);
// Adds the ranges of the prisms T + [-d, 0] of the placed facets (nine doubles each) that face
// the motion d, on the lines of each family's box that hold material.
void dexel_stl_add_prisms(const std::vector<double>& placed, const double d[3], StlFamily fams[3]);
// Subtracts the family's ranges line by line: per line the ranges are merged (overlapping and
// touching ones joined) shift by shift and kept where the shifts that stay on the grid agree,
// then subtracted with the caller's end colours and ids. The ranges are emptied. `deep`: the
// mesh the removed pieces are tested against (work/cut_deep.h), null when the cut does not ask;
// returns whether one lay deep.
struct DeepTool;
bool dexel_stl_cut_ranges(StlFamily* fam, const DeepTool* deep);
