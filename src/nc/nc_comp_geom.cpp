// Geometry of the cutter-radius compensation: offset elements, their intersections, the
// corner points of an outer corner and the corner-side test.
#include <cmath>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "nc/nc_comp.h"
#include "nc/nc_words.h"

static bool is_arc(int motion) { return motion == 2 || motion == 3; }

// Copies the programmed move first and then shifts only the ends the mode names, so axes outside
// the plane keep their programmed values. A positive offset lies to the left of travel. A line of
// (10, 0) in the plane with offset 2 gives k = 0.2 and the shift (0, 2).
void nc_offset_block_ends(int mode)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    NcOffsetElement& e = g_comp_element;
    for (int i = 0; i < 5; i++) {
        e.start[i] = g_nc_prev[i];
        e.end[i] = g_nc_target[i];
    }
    for (int i = 0; i < 3; i++) {
        e.start_dir[i] = g_arc_start_dir[i];
        e.end_dir[i] = g_arc_end_dir[i];
    }
    e.r_start = g_arc_radius;
    e.r_end = g_arc_end_radius;
    e.angle = g_arc_angle;
    e.feed = g_feed;
    e.cut = g_cut_on;
    e.length = 0.0;
    if (!is_arc(g_motion_mode)) {
        double d1 = g_nc_target[a] - g_nc_prev[a], d2 = g_nc_target[b] - g_nc_prev[b];
        // The offset vector is formed in single precision, as the controller does.
        float len = static_cast<float>(std::sqrt(d1 * d1 + d2 * d2));
        // A move without plane travel has no direction, so its shift stays zero and the division
        // by len is avoided.
        float oa = 0.0f, ob = 0.0f;
        if (len > 0.0f) {
            float k = static_cast<float>(g_radius_offset) / len;
            oa = -static_cast<float>(d2) * k;
            ob = static_cast<float>(d1) * k;
        }
        // A cancelling line starts where the newest saved element ends, in all five axes, so the
        // path stays joined after that element was trimmed. Without a saved record the start is
        // offset like that of a running move.
        if (mode == 2 && g_move_history_count >= 1) {
            for (int i = 0; i < 5; i++)
                e.start[i] = g_move_history[1].elem.end[i];
        } else if (mode != 0) {
            e.start[a] += static_cast<double>(oa);
            e.start[b] += static_cast<double>(ob);
        }
        if (mode != 2) {
            e.end[a] += static_cast<double>(oa);
            e.end[b] += static_cast<double>(ob);
        }
        double la = e.end[a] - e.start[a], lb = e.end[b] - e.start[b];
        e.length = std::sqrt(la * la + lb * lb);
        return;
    }
    // The direction vectors point outwards from the centre. Left of travel is inwards on a
    // counter-clockwise arc and outwards on a clockwise one, hence the sign change: radius 10 with
    // offset 2 becomes 8 for motion 3 and 12 for motion 2.
    double r = static_cast<float>(g_radius_offset);
    if (g_motion_mode == 3)
        r = -r;
    // In modes 0 and 2 one end keeps its programmed radius, so r_start and r_end then differ by
    // the offset.
    if (mode != 0) {
        e.start[a] += r * g_arc_start_dir[a];
        e.start[b] += r * g_arc_start_dir[b];
        e.r_start = g_arc_radius + r;
    }
    if (mode != 2) {
        e.end[a] += r * g_arc_end_dir[a];
        e.end[b] += r * g_arc_end_dir[b];
        e.r_end = g_arc_end_radius + r;
    }
    // The programmed length is scaled by the mean of the two end radii: radius 10, length 15 and
    // both offset radii 8 give 12.
    if (g_arc_radius > 0.0)
        e.length = std::fabs(e.r_start + e.r_end) * g_arc_length / g_arc_radius / 2.0;
    // Inside a concave arc the tool centre runs a shorter arc: the element keeps the feed that
    // gives the contour its programmed feed ("CONCAVE-ARC FEED" other than KEEP). The moves
    // handed out carry the block's feed.
    double inner = std::fabs(g_arc_radius + r);
    // g_least_increment counts steps per unit, so 1000 means 0.001. An inner radius no larger than
    // one step keeps the block's feed instead of being slowed to almost nothing.
    double increment = g_least_increment > 0 ? 1.0 / g_least_increment : 0.0;
    // With radius 10, inner radius 8 and feed 100 the element gets feed 80.
    if (r < 0.0 && inner > increment && g_concave_feed && g_arc_radius > 0.0)
        e.feed = std::fmax(0.0, inner * g_feed / g_arc_radius);
    // A negative radius means the offset went past the centre: radius 5 with an inward offset of 8
    // gives -3. The element is already filled in at this point, whichever way the case is
    // reported.
    if (nc_round_increment(e.r_start) < 0 || nc_round_increment(e.r_end) < 0) {
        if (g_check_reverse_arc)
            g_nc_end = 6;
        else
            nc_warn(lang_text("arc radius %.4f is smaller than the radius offset %.4f",
                              "円弧の半径 %.4f が径補正量 %.4f より小さいです"), g_arc_radius, std::fabs(r));
    }
}

// ---- Intersections ------------------------------------------------------------------------

namespace {

constexpr double k_edge = 1e-9;   // parameters this close to 0 or 1 count as inside

bool inside(double t) { return t >= -k_edge && t <= 1.0 + k_edge; }

// The plane point of an element at a parameter, with its normal axis interpolated.
void normal_at(const NcOffsetElement& e, double t, double p[3])
{
    int n = g_plane_axis3;
    // Only the normal axis is written; the caller sets the plane coordinates. A parameter outside
    // 0 to 1 extrapolates the height.
    p[n] = e.start[n] + t * (e.end[n] - e.start[n]);
}

// Parameter of plane point (pa, pb) along an arc element: the angle from its start in
// its direction over its swept angle; points just before the start come out negative.
double arc_param(const NcMoveRecord& r, double pa, double pb)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double sa = r.elem.start[a] - r.centre[a], sb = r.elem.start[b] - r.centre[b];
    double va = pa - r.centre[a], vb = pb - r.centre[b];
    // The cross and dot products give a signed angle from the start vector, positive
    // counter-clockwise. It is mirrored for clockwise arcs and then wrapped to 0 up to a full
    // turn.
    double ang = std::atan2(sa * vb - sb * va, sa * va + sb * vb);
    if (r.motion == 2)
        ang = -ang;
    if (ang < 0.0)
        ang += 2.0 * M_PI;
    double theta = r.elem.angle;
    // An arc without sweep has no usable parameter; 2.0 makes inside() reject the point.
    if (theta <= 0.0)
        return 2.0;
    double t = ang / theta;
    // The part of the circle the arc leaves free is split in the middle, and points in the half
    // nearer the start count as before it. On a 90 degree arc, a point 10 degrees before the start
    // has angle 350 and t = 3.89; this exceeds 2.5, so 4 is taken off and -0.11 remains.
    if (t > 0.5 + M_PI / theta)
        t -= 2.0 * M_PI / theta;
    return t;
}

double line_param(const NcMoveRecord& r, double pa, double pb)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double da = r.elem.end[a] - r.elem.start[a], db = r.elem.end[b] - r.elem.start[b];
    // Dividing by the larger component keeps the quotient accurate and avoids a zero divisor on
    // lines parallel to an axis. If both are zero, 2.0 marks the point as outside.
    if (std::fabs(da) >= std::fabs(db))
        return da != 0.0 ? (pa - r.elem.start[a]) / da : 2.0;
    return (pb - r.elem.start[b]) / db;
}

double param_of(const NcMoveRecord& r, double pa, double pb)
{
    return is_arc(r.motion) ? arc_param(r, pa, pb) : line_param(r, pa, pb);
}

// Keeps the candidates that lie within both elements, else the first one.
NcSegHit choose(const NcMoveRecord& older, const NcMoveRecord& newer, int count, const double pa[2],
                const double pb[2])
{
    NcSegHit h{};
    if (count == 0) {
        h.status = -2;
        return h;
    }
    double t1[2], t2[2];
    int within = 0, first_within = -1;
    for (int i = 0; i < count; i++) {
        t1[i] = param_of(older, pa[i], pb[i]);
        t2[i] = param_of(newer, pa[i], pb[i]);
        if (inside(t1[i]) && inside(t2[i])) {
            within++;
            if (first_within < 0)
                first_within = i;
        }
    }
    // When both candidates lie within, the one listed first wins, so the order in which the
    // callers fill pa and pb decides the result.
    int k = first_within >= 0 ? first_within : 0;
    // The count is 1 even when no candidate lies within the elements; the status tells the two
    // cases apart.
    h.count = within == 2 ? 2 : 1;
    h.status = first_within >= 0 ? 0 : -1;
    h.t1 = t1[k];
    h.t2 = t2[k];
    int a = g_plane_axis1, b = g_plane_axis2;
    h.p[a] = h.p2[a] = pa[k];
    h.p[b] = h.p2[b] = pb[k];
    // Both points share the plane position, but their heights differ when the elements reach it at
    // different normal-axis values.
    normal_at(older.elem, h.t1, h.p);
    normal_at(newer.elem, h.t2, h.p2);
    return h;
}

// Points where the line of element l meets the circle of arc element c.
int line_circle(const NcMoveRecord& l, const NcMoveRecord& c, double pa[2], double pb[2])
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double r = std::fabs(c.elem.r_start);
    if (r == 0.0)
        return 0;
    double sa = l.elem.start[a] - c.centre[a], sb = l.elem.start[b] - c.centre[b];
    double da = l.elem.end[a] - l.elem.start[a], db = l.elem.end[b] - l.elem.start[b];
    double qa = da * da + db * db;
    if (qa == 0.0)
        return 0;
    // Solves |S + s*D| = r for s, with S the line start seen from the centre and D the line
    // vector. A line from (-10, 0) to (10, 0) and a circle of radius 5 about the origin give s =
    // 0.25 and 0.75, the points -5 and 5.
    double qb = 2.0 * (sa * da + sb * db);
    double qc = sa * sa + sb * sb - r * r;
    double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0)
        return 0;
    double root = std::sqrt(disc);
    // qa is positive here, so the first root is the point met first along the line.
    double s[2] = {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)};
    // A tangent line has a double root, which must not be counted as two points.
    int count = disc == 0.0 ? 1 : 2;
    for (int i = 0; i < count; i++) {
        pa[i] = l.elem.start[a] + s[i] * da;
        pb[i] = l.elem.start[b] + s[i] * db;
    }
    return count;
}

}  // namespace

NcSegHit nc_seg_intersect_lines(const NcMoveRecord& older, const NcMoveRecord& newer)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double d1a = older.elem.end[a] - older.elem.start[a], d1b = older.elem.end[b] - older.elem.start[b];
    double d2a = newer.elem.end[a] - newer.elem.start[a], d2b = newer.elem.end[b] - newer.elem.start[b];
    double det = d2b * d1a - d2a * d1b;
    // Parallel elements, including two that continue on the same straight line, and elements
    // without plane length have no single crossing point.
    if (det == 0.0)
        return NcSegHit{0, -2, 0.0, 0.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    double wa = newer.elem.start[a] - older.elem.start[a], wb = newer.elem.start[b] - older.elem.start[b];
    // For (0, 0) to (10, 0) and (5, -5) to (5, 5), det is 100 and s is 0.5, which gives the point
    // (5, 0).
    double s = (wa * d2b - wb * d2a) / det;
    double pa[1] = {older.elem.start[a] + s * d1a};
    double pb[1] = {older.elem.start[b] + s * d1b};
    return choose(older, newer, 1, pa, pb);
}

NcSegHit nc_seg_intersect_line_arc(const NcMoveRecord& older, const NcMoveRecord& newer)
{
    double pa[2], pb[2];
    bool older_is_line = !is_arc(older.motion);
    // line_circle needs the line first, while choose needs the older record first so that t1 and p
    // belong to it.
    int count = older_is_line ? line_circle(older, newer, pa, pb) : line_circle(newer, older, pa, pb);
    return choose(older, newer, count, pa, pb);
}

NcSegHit nc_seg_intersect_arcs(const NcMoveRecord& older, const NcMoveRecord& newer)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double r1 = std::fabs(older.elem.r_end), r2 = std::fabs(newer.elem.r_start);
    double ca = newer.centre[a] - older.centre[a], cb = newer.centre[b] - older.centre[b];
    double d = std::sqrt(ca * ca + cb * cb);
    double pa[2], pb[2];
    int count = 0;
    // Circles too far apart, or one inside the other, have no common point. Concentric ones are
    // excluded because the direction between the centres would divide by zero.
    if (r1 > 0.0 && r2 > 0.0 && d > 0.0 && d <= r1 + r2 && d >= std::fabs(r1 - r2)) {
        // Distance from the older centre to the chord through both points, with h half the chord:
        // radii 5 and 5 at distance 8 give along 4 and h 3.
        double along = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        double h2 = r1 * r1 - along * along;
        double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
        double ua = ca / d, ub = cb / d;
        double ma = older.centre[a] + along * ua, mb = older.centre[b] + along * ub;
        // The first point lies to the left of the line from the older centre to the newer one.
        pa[0] = ma - h * ub;
        pb[0] = mb + h * ua;
        pa[1] = ma + h * ub;
        pb[1] = mb - h * ua;
        count = h > 0.0 ? 2 : 1;
    }
    return choose(older, newer, count, pa, pb);
}

NcSegHit nc_seg_intersect(const NcMoveRecord& older, const NcMoveRecord& newer)
{
    bool arc1 = is_arc(older.motion), arc2 = is_arc(newer.motion);
    if (!arc1 && !arc2)
        return nc_seg_intersect_lines(older, newer);
    if (arc1 && arc2)
        return nc_seg_intersect_arcs(older, newer);
    return nc_seg_intersect_line_arc(older, newer);
}

// ---- Corners ------------------------------------------------------------------------------

int nc_corner_points(int code, const double p1[3], const double p2[3], const double q[3], double r, double out[3][3])
{
    int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
    int count = 0;
    auto put = [&](double pa, double pb, double pn) {
        out[count][a] = pa;
        out[count][b] = pb;
        out[count][n] = pn;
        count++;
    };
    // Ends that practically coincide, or a missing offset, need no corner path; this also keeps r
    // out of the division below.
    if (std::fabs(p1[a] - p2[a]) + std::fabs(p1[b] - p2[b]) < 0.001 || r <= 0.0) {
        put(p2[a], p2[b], p2[n]);
        return count;
    }
    double v1a = p1[a] - q[a], v1b = p1[b] - q[b];
    double v2a = p2[a] - q[a], v2b = p2[b] - q[b];
    double c = (v1a * v2a + v1b * v2b) / (r * r);
    if (c >= 1.0) {
        put(p2[a], p2[b], p2[n]);
        return count;
    }
    // Rounding can push the cosine just below -1, where acos has no value.
    if (c < -1.0)
        c = -1.0;
    double angle = std::acos(c);
    double cross = v1a * v2b - v1b * v2a;
    // acos yields only the shorter way round. If the cross product shows that this way runs
    // against the code, the longer one is taken: from (1, 0) to (0, 1) is 90 degrees for code 3
    // and 270 for code 2.
    if ((code == 2 && cross > 0.0) || (code == 3 && cross < 0.0))
        angle = 2.0 * M_PI - angle;
    // Tangents of length r: the radius vectors turned against (code 2) or with (code 3) the
    // clock.
    double t1a = code == 2 ? v1b : -v1b, t1b = code == 2 ? -v1a : v1a;
    double t2a = code == 2 ? v2b : -v2b, t2b = code == 2 ? -v2a : v2a;
    // Up to 90 degrees the tangents at both ends meet in one point. From (5, 0) to (0, 5) about
    // the origin with code 3, k is 1 and the corner is (5, 5).
    if (angle <= M_PI / 2.0) {
        double k = std::tan(angle / 2.0);
        put(p1[a] + k * t1a, p1[b] + k * t1b, p1[n]);
    } else {
        // Beyond 90 degrees that meeting point would move ever further out, so the path goes r
        // along each tangent and joins the two points directly. From (5, 0) to (-5, 0) with code 3
        // it runs through (5, 5) and (-5, 5).
        put(p1[a] + t1a, p1[b] + t1b, p1[n]);
        double ea = p2[a] - t2a, eb = p2[b] - t2b;
        // A second point equal to the first is dropped, so no move of zero length arises. The
        // change of normal-axis height is left to the final move to p2.
        if (ea != out[0][a] || eb != out[0][b])
            put(ea, eb, p1[n]);
    }
    put(p2[a], p2[b], p2[n]);
    return count;
}

// Direction of travel at the end (at_end) or the start of a saved record.
static void tangent(const NcMoveRecord& r, bool at_end, double* ta, double* tb)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    if (!is_arc(r.motion)) {
        *ta = r.target[a] - r.start[a];
        *tb = r.target[b] - r.start[b];
        return;
    }
    // The outward radius vector turned a quarter turn, left for counter-clockwise and right for
    // clockwise, points along the travel. Lines return their full vector instead of a unit one,
    // which is enough where only the sign of a product counts.
    const double* v = at_end ? r.end_dir : r.start_dir;
    if (r.motion == 3) {
        *ta = -v[b];
        *tb = v[a];
    } else {
        *ta = v[b];
        *tb = -v[a];
    }
}

// Both history slots must hold records. The cross product of the two travel directions is positive
// for a left turn, and the corner is outer when the path turns away from the offset side: (1, 0)
// followed by (0, -1) gives -1, so a positive offset sets the flag. A straight continuation or an
// exact reversal gives zero and clears it.
void nc_corner_side_test()
{
    double t1a, t1b, t2a, t2b;
    tangent(g_move_history[0], true, &t1a, &t1b);
    tangent(g_move_history[1], false, &t2a, &t2b);
    double c = t2b * t1a - t2a * t1b;
    g_comp_corner = (g_radius_offset < 0.0 && c > 0.0) || (g_radius_offset > 0.0 && c < 0.0) ? 1 : 0;
}
