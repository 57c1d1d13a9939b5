// Sweeps: what a tool removes on its way from the pose a step leaves to the pose it cuts at.
// A step that only cut the tool's solid at its pose would leave the material between two poses
// standing: a rapid could pass through a wall thinner than the step unseen, and every wall would
// keep ridges between the poses for a later rapid to hit. So a step removes the swept solid of
// its move, both poses included.
//
// For a step that translates the tool by d the sweep is exact. Along a line parallel to d the
// swept set is the pose's set stretched by d, whatever the tool (work/cut_job.h's cuts do that
// themselves). Across the move every convex part S of the tool contributes S ⊕ [-d, 0], which is
//
//     S at the pose  ∪  S at the pose left  ∪  Σ ⊕ [-d, 0]
//
// for any Σ in S that meets every chord of S along d. For a quadric part (cylinder, cone,
// sphere, ellipsoid) the midpoints of parallel chords lie in one plane, the diametral plane of
// d, so Σ is the part's section by that plane together with its flat ends: a line meets the
// section swept along d where its projection along d onto the plane meets the part, which the
// part's own evaluator finds in a frame whose third axis runs along the projections; each flat
// end swept along d is an oblique cylinder, a quadratic along the line. A torus is no quadric:
// its contribution is the points where the line's plane with d meets the curve on which the
// torus's surface runs along d (solved per line), which together with the other parts' pieces
// give the ends of the convex hull that the tool's recipe takes of its lower body. Every piece
// lies inside the swept solid and the ends of the solid's interval lie on some piece, so the
// hull of the pieces is the swept interval to the last bits.
//
// Recipes with more than convex parts (T-THROW, RADIUS, concave corners) and turning steps are
// cut by the caller in sub-steps short enough that no point of the tool moves farther than the
// work pitch between two of them (work/cut_pose.h).
#pragma once

#include "work/dexel_view.h"
#include "work/tool_parts_eval.h"

#include <cstdint>

// How a view's lines see the step's move.
enum {
    SWEEP_NONE = 0,     // the pose alone
    SWEEP_ALONG = 1,    // the move runs along the lines: the pose's intervals stretched
    SWEEP_ACROSS = 2,   // the parts' swept pieces (below)
    SWEEP_ARC = 3,      // the tip turns on a circular arc (below)
};

// The kinds of convex part the sweep knows, with the parameters of their evaluators in
// work/tool_parts_eval.h.
enum SweepKind {
    SWEEP_CYLINDER,     // radius < r, 0 <= t <= len
    SWEEP_SHANK,        // radius < r, t >= 0
    SWEEP_CONE,         // radius <= r + k t, 0 <= t <= len
    SWEEP_CONE_NARROW,  // the same with k <= 0 (part_cone_narrow)
    SWEEP_SPHERE,       // about the base point; its r is the squared radius, as recipes keep it
    SWEEP_ELLIPSOID,    // radius^2 <= (r/k)^2 t (2k - t), t <= len
    SWEEP_TORUS,        // (radius - r)^2 + (t - k)^2 <= k^2
};

// A flat end of a part swept along the move: a line point at s lies in it when its projection
// along the move onto the end's plane, taken from the end's centre, is shorter than the end's
// radius and the projection's move fraction lies in [0, 1]. A line lying in the plane of the end
// where it starts or stops touches the swept end there when the end is a face of the swept
// solid: at its start when the end retreats from its outside, at its stop when it advances.
// The projection is taken from the line's point at half the move: where the move runs all but
// in the end's plane (an arc's step across its lowest point) the projection changes by the
// move over its rise per unit of s, and one taken far from the end would keep none of the
// radius's digits.
struct SweepCap {
    double c[3];        // the end's centre at the pose left
    double d[3];        // the move
    double q1[3];       // the projection's change per unit of s
    double a;           // |q1|^2
    double r2;          // the end's squared radius
    double tau[3];      // move fraction at s = 0: tau[0] x + tau[1] y + tau[2]
    double tau_s;       // and its change per unit of s
    double slab[3];     // the line's points with a move fraction in [0, 1]: s from
    double slab_w;      // slab[0] x + slab[1] y + slab[2] over slab_w (tau_s != 0)
    double rise;        // the end's move along its normal axis (a line's height = tau x rise)
    bool open0, open1;  // whether the swept end is a face of the solid at its start, its stop
    double band;        // r2 less dexel_touch_sq of the radius: a line whose projection passes
                        // the centre within it only touches the swept end's rim
};

// The part's diametral plane, in a frame whose third axis runs along the projections of the
// view's lines onto it (all parallel, and all in one row of the frame).
struct SweepFrame {
    PartAxis axis;      // the part at the pose left, in the frame (no grid unless aligned)
    PartRow row;
    double x[3];        // the projection's first coordinate: x[0] x + x[1] y + x[2]
    double z[3];        // its third coordinate at s = 0
    double ds;          // s per unit of the third coordinate
    double tau[3];      // move fraction at s = 0
    double tau_s;
    double slab[3];     // as SweepCap's
    double slab_w;
};

// Where a torus's surface runs along the move: one point for each angle about the axis, on the
// tube's outer half. The value g of a point is its offset across the lines' planes with the
// move; a line's points are those whose g is the line's, found on the stretches where g rises
// or falls. A point lands on the line only where the line's offset along the move lies within
// the move beyond the point's: most lines under a short step meet none, and the spans of each
// stretch, with the range of offsets along the move their points take, tell them so before the
// point is solved for (and give the search its start).
enum { SWEEP_GRAZE_SAMPLES = 64, SWEEP_GRAZE_PIECES = 12, SWEEP_GRAZE_SPANS = 32 };
enum { SWEEP_GRAZE_NODES = SWEEP_GRAZE_SPANS + 2 * SWEEP_GRAZE_PIECES };
struct SweepGraze {
    double P[3];        // the tube's base at the pose left, view frame
    double A[3];
    double a1[3], a2[3];  // the radial directions along and across the move
    double R0, rc;
    double hc;          // the height of the tube's centre circle (rc but for graze_in below)
    double dr, du;      // the move's radial and axial components
    double n[3];        // normal of the lines' planes with the move: (-d[1], d[0], 0)
    double d2;          // the move along the lines
    double g0;          // n . (P + rc A)
    double na1, na2, nA;
    int32_t pieces;
    double t0[SWEEP_GRAZE_PIECES], t1[SWEEP_GRAZE_PIECES];  // angles where each stretch begins and ends
    double g_lo[SWEEP_GRAZE_PIECES], g_hi[SWEEP_GRAZE_PIECES];
    bool rising[SWEEP_GRAZE_PIECES];
    // Stretch k's nodes are first[k] to first[k + 1] - 1, at angles node_t with g node_g; the
    // span from node j to the next holds points whose offset along the move (the in-plane move
    // dotted with the point) lies in [w_lo[j], w_hi[j]].
    int32_t first[SWEEP_GRAZE_PIECES + 1];
    double node_t[SWEEP_GRAZE_NODES], node_g[SWEEP_GRAZE_NODES];
    double w_lo[SWEEP_GRAZE_NODES], w_hi[SWEEP_GRAZE_NODES];
};

struct SweptPart {
    int32_t kind;       // SweepKind
    double r, k, len, q;
    double qt;          // a sphere's dexel_touch_sq
    PartAxis at1, at0;  // the part at the step's pose and at the pose left, view frame
    bool framed;
    SweepFrame frame;
    int32_t caps;
    SweepCap cap[2];
    bool grazed;
    SweepGraze graze;
    // The same tube less DEXEL_TOUCH about the same circle: a line that meets the swept tube but
    // not this only touches it.
    bool grazed_in;
    SweepGraze graze_in;
};

// The step's move d (pose minus the pose left) in a view's axis order and how the view takes it.
int32_t sweep_mode_of(const double d[3]);

// Sets up a part at base P (the step's pose, view order) on axis A of view v for the view's
// move v.sweep_d. Only for views in SWEEP_ACROSS. pieces false: the part at its two poses only.
// grid false: the grid's outermost lines close no face of the part (the holder passes, which
// take the parts without the grid).
void sweep_part_plan(const DexelView& v, int32_t kind, const double P[3], const double A[3],
                     double r, double k, double len, SweptPart* out, bool pieces = true,
                     bool grid = true);

// The hull of swept pieces on one line.
struct SweepHull {
    bool any;
    double lo, hi;
};

// Adds the part's swept pieces on the line at (x, y) to the hull. row1 and row0 are the part's
// row terms at both poses for the row at y; row0 null leaves out the part at the pose left,
// which the cut before has taken already (work/sweep_eval.h has the inline forms).
void sweep_part_hull(const SweptPart& p, const PartRow& row1, const PartRow* row0, double x,
                     double y, SweepHull* h);

// The torus's points on the line at (x, y) added to the hull.
void sweep_graze_hull(const SweptPart& p, double x, double y, SweepHull* h);

// Stretches the intervals of a list (n values, ascending pairs) by a move of dl along the lines
// and joins those that come to overlap or lie closer than 1e-9: n stays or shrinks.
void sweep_stretch(int32_t* n, double* v, double dl);

// A ball on its open shank of the same radius is one convex body, every point within r of the
// ray up the axis from the ball's centre c: swept, every point within r of the half-infinite
// parallelogram the ray sweeps. Beyond the body at both poses that is the capsule about the
// centres' path, a cylinder along the move, and the plate of thickness 2r over the
// parallelogram: two pieces in place of the parts' planes and ends.
struct SweepCapsule {
    double w[3][3];     // (L0 - c0) less its part along the move: w[k][0] x + w[k][1] y + w[k][2]
    double e[3];        // the line's direction less its part along the move
    double a, inv_a;    // |e|^2 and its reciprocal
    double bx, q2;      // the x terms of the cylinder's b and c, the same on every row
    double r2;
    double band;        // r2 less dexel_touch_sq(r), as SweepCap's
    double tau[3], tau_s;    // move fraction, as SweepCap's
    double slab[3], slab_w;
    bool plate;         // false when the move runs along the axis
    double pl[3][4];    // move fraction, height up the axis and offset from the plane, each
                        // pl[k][0] x + pl[k][1] y + pl[k][2] + pl[k][3] s
    double inv_pl[3];   // 1 / pl[k][3] (0 where that is 0)
    double r;
    double rt;          // r less DEXEL_TOUCH: the plate's faces lie that much deeper
};

// Sets up the capsule of a ball of radius r centred at c1 (the step's pose, view order) on its
// shank along A, for the view's move.
void sweep_capsule_plan(const DexelView& v, const double c1[3], const double A[3], double r,
                        SweepCapsule* out);

// ---- The current tool's parts -------------------------------------------------------------

// Whether the current tool's recipe is made of convex parts only, so that its sweep across the
// lines is exact: BALL, FLAT, VERTICAL and the recipe of the other analytic types.
bool sweep_tool_exact();

// A step whose tip turns on a circular arc about an axis along one of the view's axes, with the
// tool's axis along it (DexelArc), is no translation: the tool turns about the arc's axis, as a
// tool of revolution does that the arc carries round. So the solid it sweeps is, beyond its two
// poses, the tool's outline turned about that axis within the arc's angles:
// - a line along the arc's axis, within those angles, meets it as it meets the tool standing at
//   the line's own angle (nearer the tool's axis than at any other), which is the tool at the
//   pose met by the line turned about the arc's axis onto the pose's angle; beyond them, as the
//   nearer pose;
// - a line across the arc's axis lies at one height along the tool, where the outline has one
//   radius r: it meets the ring of radii rho -+ r about the centre within the arc's angles, and
//   the poses' discs.
// Both are exact for every recipe of convex parts. The outline is the parts' radius at a height.
struct SweepProfilePart {
    int32_t kind;       // SweepKind
    double h0;          // the height of its base (a sphere's centre) above the tip
    double r, k, len, q;
};
// The outline of a tool (or a part of its holder): its parts of revolution.
struct ToolOutline {
    int32_t n;
    SweepProfilePart parts[6];
};
// The outline's radius at height h above the tip (0 where it has none), and the radius within
// which a point at that height lies deeper than DEXEL_TOUCH inside it.
void sweep_outline_at(const ToolOutline& o, double h, double* r, double* rt);
struct SweepArc {
    int32_t axis;       // DexelArc's
    int32_t q[2];       // the view axes of the arc's plane
    double c[3];
    double e0[2], e1[2];  // the arc's ends, counter-clockwise from e0 to e1 in the plane
    double e_left[2], e_pose[2];
    double rho;
    double tip_h;       // the tip's coordinate along the arc's axis
    double up;          // 1 when the tool's axis points along the arc's axis, else -1
    ToolOutline outline;
};

// The current tool's parts on a view in SWEEP_ACROSS, grouped as its recipe takes them: the
// lower body (its parts' hull), the upper body and the neck (each under its row state). radius
// and radius_sq are the cut's (g_cut_radius, g_cut_radius_sq). On a view in SWEEP_ARC, the parts
// at the two poses only, and the arc.
struct SweptTool {
    int32_t lower_n;
    SweptPart lower[3];
    bool has_upper, has_neck;
    SweptPart upper, neck;
    bool left_cut;      // the pose left was cut as this tool's last pose (DexelView::sweep_left_cut)
    // A ball on its open shank: lower[0] the ball and upper its shank, evaluated at the two
    // poses only, and the capsule's pieces between.
    bool capsule;
    SweepCapsule cap;
    double cap_d[3];    // the move, view order
    double cap_inv_dd;  // 1 / its square in the view's plane (0 for none)
    double cap_dh;      // its part along the axis in the view's plane
    // The axis runs along the view's a: on a row every line above both centres crosses the
    // same section of the swept shank (a stadium), so the row's first such line answers for all.
    bool shank_rows_same;
    // The axis runs along the view's b: a row above both centres lies at one height, where
    // every line crosses the swept shank and plate as it does in any other such row, so a line's
    // answer holds for its column (sweep_eval.h's SweepColumn), kept under the plan's serial.
    bool shank_cols_same;
    uint64_t serial;
    bool arc;
    SweepArc arcp;
};
void sweep_tool_plan(const DexelView& v, double radius, double radius_sq, SweptTool* out);
// The arc and the tool's outline of a plan on a view in SWEEP_ARC (its parts planned).
void sweep_arc_plan(const DexelView& v, SweptTool* t);

// The parts' row terms at both poses for the row at y: the lower parts, then the upper body
// and the neck.
// The capsule's terms of one row: its pieces are quadratic and linear in the line's x there.
struct SweepCapsuleRow {
    double b0;              // the cylinder's b = bx x + b0
    double q1, q0;          // and its c = (q2 x + q1) x + q0 (bx and q2: SweepCapsule's)
    double slab0, tau0;     // the move fraction's terms
    double py, pyd;         // a line along the axis: its offset along b from the centre left,
                            // and that times the move along b
    double hy;              // a line across the axis: the row's part of its height
    double pl0[3];          // the plate's three coordinates at x = 0, s = 0
};
struct SweptRows {
    PartRow at1[5], at0[5];
    SweepCapsuleRow cap;
};
void sweep_tool_rows(const SweptTool& t, double y, SweptRows* out);

// The tool's swept intervals on the line at (x, y), as the recipe unites its parts: count 0, 2
// or 4 in out, 6 on a view in SWEEP_ARC (the inline form is in work/sweep_eval.h).
struct CutRowState;
int32_t sweep_tool_line(const SweptTool& t, const SweptRows& rows, CutRowState* state, double x,
                        double y, double out[6]);
// The same on a view in SWEEP_ARC.
int32_t sweep_arc_line(const SweptTool& t, double x, double y, double out[6]);
