// The tool profile: (radius, height) points of the current tool from the tip up,
// revolved into rings, with the boxes and the gauge length.
#include "defs/tool_profile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "defs/dxf.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_select.h"

// Turns the current tool into a list of (radius, height) points, revolves it into rings and
// derives boxes and the gauge length. tool_profile_build drives it: a start point, the cutting
// part or the imported outline, then neck and shank, tool top and arbor, each appending where the
// previous step stopped. The order matters because the cut, tool and neck marks are values of
// g_profile_count taken between steps. build_mesh then reads the finished points, build_boxes the
// mesh, and finish the last height. g_cur_tool, its lengths, arbor and g_cur_tool_state must be
// filled beforehand.
double g_profile_r[TOOL_PROFILE_MAX];
double g_profile_z[TOOL_PROFILE_MAX];
ToolProfileArc g_profile_arc[TOOL_PROFILE_MAX];
int32_t g_profile_cut_count = 0;
int32_t g_profile_tool_count = 0;
int32_t g_profile_count = 0;
int32_t g_profile_neck_index = 0;
int32_t g_profile_ring_points = TOOL_PROFILE_RING;
int32_t g_profile_mesh_size = 0;
double (*g_profile_mesh)[3] = nullptr;
double (*g_profile_mesh_turned)[3] = nullptr;
double (*g_profile_mesh_work)[3] = nullptr;
ToolProfileBox g_profile_tool_box;
ToolProfileBox g_profile_shank_box;
ToolProfileBox g_profile_arbor_box;
double g_tool_profile_height = 0;
double g_tool_gauge_length = 0;
double g_tool_arbor_base = 0;
std::atomic<uint8_t> g_profile_redraw{0};

namespace {

constexpr int MESH_POINTS = TOOL_PROFILE_MAX * TOOL_PROFILE_RING;
constexpr double RING_STEP = 0.17453292519943295;  // 10 degrees

// Points beyond the fixed capacity are dropped; the drop is logged once per build.
bool s_overflow = false;

void add_point(double r, double z) {
    if (g_profile_count >= TOOL_PROFILE_MAX) {
        s_overflow = true;
        return;
    }
    g_profile_r[g_profile_count] = r;
    g_profile_z[g_profile_count] = z;
    g_profile_count++;
}

// Marks the pieces between points from and to (indices) whose ends lie on the arc, on its side
// away from the axis; the point before an arc's first is often its start.
void mark_arc(int from, int to, double rho, double z, double ra, double za) {
    if (!(rho >= 0 && ra > 0 && za > 0)) return;
    auto on_arc = [&](int i) {
        // Dividing by the half-axes maps the ellipse to a unit circle, so one tolerance serves all
        // sizes. With centre (0, 4), ra 10 and za 4, the point (0, 0) gives p = 0, q = -1 and lies
        // on it.
        double p = (g_profile_r[i] - rho) / ra, q = (g_profile_z[i] - z) / za;
        return g_profile_r[i] >= rho && std::fabs(p * p + q * q - 1) <= 1e-9;
    };
    for (int i = std::max(from, 0); i < to && i + 1 < g_profile_count; i++)
        if (on_arc(i) && on_arc(i + 1)) g_profile_arc[i] = {rho, z, ra, za};
}

double last_z() { return g_profile_count > 0 ? g_profile_z[g_profile_count - 1] : 0; }
double last_r() { return g_profile_count > 0 ? g_profile_r[g_profile_count - 1] : 0; }

// Point count of a curve for the pitch, held in lo..hi before truncation so that a
// zero or negative pitch never produces an infinite count.
int clamped_count(double extent, double pitch, int lo, int hi) {
    double n = extent / pitch;
    // Written as a negation so that NaN from 0 / 0 also yields lo; a positive extent over a zero
    // pitch is infinite and yields hi.
    if (!(n >= lo)) return lo;
    if (n > hi) return hi;
    return static_cast<int>(n);
}

void box_reset(ToolProfileBox& b) {
    for (int k = 0; k < 3; k++) {
        b.min[k] = 1e9;
        b.max[k] = -1e9;
    }
}

void box_add(ToolProfileBox& b, const double p[3]) {
    for (int k = 0; k < 3; k++) {
        b.min[k] = std::min(b.min[k], p[k]);
        b.max[k] = std::max(b.max[k], p[k]);
    }
}

void cutting_radius_type(const ToolState& st, double R) {
    const ToolDef& t = g_cur_tool;
    double r = t.diameter / 2.0;
    add_point(t.flat_radius, t.arc_radius);
    // The start point on the axis was placed at height 0; lifting it makes the middle of the end
    // flat at arc_radius.
    g_profile_z[0] = t.arc_radius;
    if (R < t.arc_radius) add_point(t.flat_radius, R);
    // Walks a half circle across the rim, from r - 2R to r in steps of R / 5. With r = 20 and R =
    // 5, i = 0 is at radius 10, i = 5 at 15 with height 0, and i = 10 at 20. Points not beyond
    // flat_radius are left out.
    for (int i = 0; i <= 10; i++) {
        double rho = r - 2 * R + i * R / 5;
        if (!(rho > t.flat_radius)) continue;
        double z = st.corner_centre_z;
        if (i != 0 && i != 10 && R != 0) {
            double u = (R - i * R / 5) / R;
            z = (1 - std::sqrt(std::max(0.0, 1 - u * u))) * st.corner_centre_z;
        }
        add_point(rho, z);
    }
}

void cutting_oval(const ToolState& st, double R, double p) {
    const ToolDef& t = g_cur_tool;
    double r = t.diameter / 2.0;
    double ccr = st.corner_centre_rho;
    int n = clamped_count(ccr, p, 4, 6);
    int start = g_profile_count - 1;
    // Starts at 1 because the axis point is already there; the last radius is ccr itself, so the
    // corner arc starts exactly there. With oval_a 10, oval_a2 100 and oval_b 4, radius 6 gives (1
    // - 0.8) * 4 = 0.8.
    for (int i = 1; i <= n; i++) {
        double rho = i == n ? ccr : i * ccr / n;
        double z = st.oval_b;
        if (rho < st.oval_a) z = (1 - std::sqrt(std::max(0.0, 1 - rho * rho / st.oval_a2))) * st.oval_b;
        add_point(rho, z);
    }
    mark_arc(start, g_profile_count - 1, 0, st.oval_b, st.oval_a, st.oval_b);
    if (r < st.oval_a) {
        int m = clamped_count(r - ccr, p, 2, 4);
        start = g_profile_count - 1;
        for (int i = 1; i <= m; i++) {
            if (i == m) {
                add_point(st.corner_high_rho, st.corner_centre_z);
                break;
            }
            double rho = ccr + i * (r - ccr) / m;
            double d = rho - st.corner_low_rho;
            add_point(rho, st.corner_centre_z - std::sqrt(std::max(0.0, R * R - d * d)));
        }
        mark_arc(start, g_profile_count - 1, st.corner_low_rho, st.corner_centre_z, R, R);
    }
}

void cutting_corner(const ToolState& st, double R, double p) {
    double ccr = st.corner_centre_rho, chr = st.corner_high_rho;
    if (ccr > 0) {
        if (st.tip_flat_r > 0) {
            add_point(st.tip_flat_r, 0);
            add_point(ccr, st.bottom_slope * ccr + st.bottom_z0);
        } else {
            add_point(ccr, st.bottom_slope * ccr);
        }
    }
    if (!(ccr < chr)) return;
    int n = clamped_count(chr - ccr, p, 5, 10);
    int start = g_profile_count - 1;
    for (int i = R < 0 ? 0 : 1; i <= n; i++) {
        double rho = i == n ? chr : ccr + i * (chr - ccr) / n;
        double z;
        if (st.corner_low_rho == 0 || R > 0) {
            double q = st.corner_low_rho == 0 ? rho : rho - st.corner_low_rho;
            // With corner_r 5, corner_r2 25, centre radius 10 and centre height 5, radius 13 gives
            // q = 3 and z = 5 - 4 = 1. At the outer end q reaches corner_r, and the test avoids
            // the root of a value rounded below zero.
            z = st.corner_r <= q ? st.corner_centre_z
                                 : st.corner_centre_z - std::sqrt(st.corner_r2 - q * q);
        } else {
            // Concave corner: the arc bulges into the tool.
            double q = (st.corner_r - rho) + st.corner_low_rho;
            z = st.corner_r <= q ? st.corner_centre_z - st.corner_r
                                 : std::sqrt(st.corner_r2 - q * q) + st.corner_centre_z - st.corner_r;
        }
        add_point(rho, z);
    }
    // A concave arc has its centre on the outer side, which ToolProfileArc cannot hold, so its
    // pieces stay straight.
    if (st.corner_low_rho == 0 || R > 0)
        mark_arc(start, g_profile_count - 1, st.corner_low_rho, st.corner_centre_z, st.corner_r, st.corner_r);
}

// Closes the disc of a T-THROW tool: up the side, inwards round the upper corner, then flat to the
// shaft at height disc_width. With r 20, ucr 5 and dw 10, k = 2 gives d = 3 and the point (18, 9).
void cutting_tthrow_upper() {
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    double r = t.diameter / 2.0, ucr = t.upper_corner_radius, dw = t.disc_width;
    if (st.tthrow_gap > 0) {
        double w = t.upper_diameter != 0 && t.upper_diameter != t.diameter ? t.upper_diameter : t.diameter;
        add_point(w / 2, dw - ucr);
    }
    if (ucr > 0) {
        int start = g_profile_count - 1;
        for (int k = 1; k <= 5; k++) {
            double d = (5 - k) * ucr / 5;
            add_point(r - k * ucr / 5, std::sqrt(std::max(0.0, ucr * ucr - d * d)) + dw - ucr);
        }
        mark_arc(start, g_profile_count - 1, r - ucr, dw - ucr, ucr, ucr);
    }
    add_point(t.shaft_diameter / 2.0, dw);
}

bool kind_has_steps(uint32_t kind) {
    return kind == TOOL_LEN_2 || kind == TOOL_LEN_3 || kind == TOOL_LEN_2A || kind == TOOL_LEN_3A;
}

void cutting_part() {
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    const ToolLength& len = g_cur_tool_length;
    double R = t.corner_radius;
    double p = g_work_pitch;
    if (t.type == TOOL_VERTICAL) add_point(st.corner_centre_rho - t.vertical_height, 0);
    else if (t.type == TOOL_RADIUS) cutting_radius_type(st, R);
    else if (t.type == TOOL_OVAL) cutting_oval(st, R, p);
    else cutting_corner(st, R, p);
    if (t.type == TOOL_TTHROW) cutting_tthrow_upper();
    if (t.type == TOOL_RADIUS) return;
    double rad = g_cur_tool_radius;
    double h = st.side_slope * rad + st.side_z0;
    if (st.corner_high_rho < rad) add_point(rad, h);
    if (h < t.flute_length && t.type != TOOL_TTHROW) {
        double top = t.flute_length;
        // A stepped length starts its shank at value[1], so the cylinder must not pass it: flute
        // 30 with value[1] 25 stops at 25.
        if (kind_has_steps(len.kind)) top = std::min<double>(t.flute_length, len.value[1]);
        add_point(rad, top);
    }
}

void neck_and_shank() {
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    const ToolLength& len = g_cur_tool_length;
    g_profile_cut_count = g_profile_count;
    if (st.neck_r != st.cut_r && st.neck_r > 0) {
        add_point(st.neck_r, last_z());
        add_point(st.neck_r, st.len_tip_part);
    }
    if (len.kind <= 1) return;
    double L1 = len.value[1], L2 = len.value[2], q = len.value[5] / 2.0;
    // Index of the point added next, where the tool and shank boxes meet; held to the last slot
    // when the list is full.
    g_profile_neck_index = std::min(g_profile_count, TOOL_PROFILE_MAX - 1);
    add_point(st.cut_r, L1);
    double taper_top = L1 + L2;
    if (len.kind == TOOL_LEN_3 || len.kind == TOOL_LEN_3A) {
        add_point(st.neck_mid_r, L1 + L2);
        // neck_slope2 is height per unit of radius: going from 6 to q = 10 with slope 5 rises 20
        // above L1 + L2.
        add_point(q, (q - st.neck_mid_r) * st.neck_slope2 + L1 + L2);
        taper_top = L1 + st.len_taper;
    } else if (len.kind == TOOL_LEN_2 || len.kind == TOOL_LEN_2A) {
        add_point(q, L1 + L2);
    }
    if (len.kind == TOOL_LEN_2A || len.kind == TOOL_LEN_3A) {
        g_profile_cut_count = g_profile_count;
        if (t.flute_length > taper_top) add_point(q, t.flute_length);
    }
}

void tool_top() {
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    const ToolLength& len = g_cur_tool_length;
    // The first source that applies sets the height: the arbor's start, the given tool length,
    // else 6 * body_r, such as 30 for 5. An STL tool with neither arbor nor length gets no point.
    if (g_cur_arbor.present) add_point(last_r(), st.stack_z[0]);
    else if (len.kind != TOOL_LEN_NONE) add_point(last_r(), len.value[0]);
    else if (t.type != TOOL_STL) add_point(last_r(), 6 * st.body_r);
    g_profile_tool_count = g_profile_count;
}

void arbor_part() {
    const ArborDef& a = g_cur_arbor;
    const ToolState& st = g_cur_tool_state;
    if (!a.present) return;
    int count = std::clamp(a.count, 0, static_cast<int32_t>(ARBOR_MAX_STEPS));
    if (a.mode == 2) add_point(st.stack_r[1], st.stack_z[0]);
    for (int i = 0; i < count; i++) {
        double radius = st.stack_r[i + 1];
        if (a.mode == 0) {
            if (radius > 0) {
                add_point(radius, st.stack_z[i]);
                add_point(radius, st.stack_z[i + 1]);
            }
        } else if (a.mode == 1) {
            if (radius > 0) add_point(radius, st.stack_z[i + 1]);
        } else {
            // Flag 0 makes a cylinder and a step, any other flag a cone. From (20, 50) to height
            // 80 with next radius 30, flag 0 adds (20, 80) and (30, 80), another flag only (30,
            // 80).
            if (a.flag[i] == 0) add_point(radius, st.stack_z[i + 1]);
            add_point(st.stack_r[i + 2], st.stack_z[i + 1]);
        }
    }
}

void build_mesh() {
    const MachineDef& m = g_machine_def;
    double A = m.angle_head[0], B = m.angle_head[1], C = m.angle_head[2];
    // C alone turns nothing: a turn about the tool's own axis does not change the revolved shape.
    bool turn = m.angle_head_active && (A != 0 || B != 0);
    g_profile_ring_points = TOOL_PROFILE_RING;
    g_profile_mesh_size = TOOL_PROFILE_RING * g_profile_count;
    for (int i = 0; i < g_profile_count; i++) {
        for (int j = 0; j < TOOL_PROFILE_RING; j++) {
            double* pt = g_profile_mesh[i * TOOL_PROFILE_RING + j];
            pt[0] = std::cos(j * RING_STEP) * g_profile_r[i];
            pt[1] = std::sin(j * RING_STEP) * g_profile_r[i];
            pt[2] = g_profile_z[i];
            if (!turn) continue;
            // Only one tilt applies, A before B, and C follows it. With A = 90 a point at height
            // 100 on the axis lands at y = -100.
            if (A != 0) util_rotate_2d(A, pt[1], pt[2], &pt[1], &pt[2]);
            else util_rotate_2d(B, pt[2], pt[0], &pt[2], &pt[0]);
            if (C != 0) util_rotate_2d(C, pt[0], pt[1], &pt[0], &pt[1]);
        }
    }
}

void build_boxes() {
    box_reset(g_profile_tool_box);
    box_reset(g_profile_shank_box);
    box_reset(g_profile_arbor_box);
    const CheckSwitches& cs = g_check_switches;
    uint32_t kind = g_cur_tool_length.kind;
    // Splitting needs a run mode above 0, both check switches and a plain LENGTH2 or LENGTH3;
    // otherwise the shank box stays inverted and the tool box covers the shank.
    bool split = g_run_mode.load() > 0 && cs.len_check_all == 1 && cs.arbor_check_mode == 1 &&
                 (kind == TOOL_LEN_2 || kind == TOOL_LEN_3);
    for (int i = 0; i < g_profile_count; i++) {
        for (int j = 0; j < TOOL_PROFILE_RING; j++) {
            const double* pt = g_profile_mesh[i * TOOL_PROFILE_RING + j];
            if (i >= g_profile_tool_count) {
                box_add(g_profile_arbor_box, pt);
            } else if (!split) {
                box_add(g_profile_tool_box, pt);
            } else {
                // The neck point goes into both boxes so that no gap opens between them: with
                // index 6, points 0 to 6 and 6 up to the tool's end.
                if (i <= g_profile_neck_index) box_add(g_profile_tool_box, pt);
                if (i >= g_profile_neck_index) box_add(g_profile_shank_box, pt);
            }
        }
    }
    util_box_corners(g_profile_tool_box.min, g_profile_tool_box.max, g_profile_tool_box.corners);
    if (split)
        util_box_corners(g_profile_shank_box.min, g_profile_shank_box.max, g_profile_shank_box.corners);
    // Without arbor points the corners keep their earlier values, so compare the two counts before
    // using them.
    if (g_profile_count > g_profile_tool_count)
        util_box_corners(g_profile_arbor_box.min, g_profile_arbor_box.max, g_profile_arbor_box.corners);
}

void finish() {
    float height = static_cast<float>(last_z());
    g_tool_profile_height = height;
    g_tool_gauge_length = g_machine_def.tool_holder_offset + height;
    g_tool_arbor_base = g_cur_arbor.present ? g_tool_gauge_length - g_cur_tool_length.value[0] : 0;
    g_profile_redraw = 1;
    // The flag lasts for the whole run, so only the first overflow is logged.
    static bool logged = false;
    if (s_overflow && !logged) {
        logged = true;
        log_entry(lang_text("tool profile: more than 49 points, the profile was cut at 49",
                            "工具形状: 点が49を超えたので49点で打ち切りました"));
    }
}

}  // namespace

bool tool_profile_alloc() {
    // One pointer stands for three: a failed allocation frees them together, so the arrays exist
    // either all or not at all.
    if (g_profile_mesh) return true;
    g_profile_mesh = new (std::nothrow) double[MESH_POINTS][3]();
    g_profile_mesh_turned = new (std::nothrow) double[MESH_POINTS][3]();
    g_profile_mesh_work = new (std::nothrow) double[MESH_POINTS][3]();
    if (g_profile_mesh && g_profile_mesh_turned && g_profile_mesh_work) return true;
    tool_profile_free();
    return false;
}

void tool_profile_free() {
    delete[] g_profile_mesh;
    delete[] g_profile_mesh_turned;
    delete[] g_profile_mesh_work;
    g_profile_mesh = g_profile_mesh_turned = g_profile_mesh_work = nullptr;
    g_profile_mesh_size = 0;
}

void tool_profile_from_outline() {
    const ToolDef& t = g_cur_tool;
    g_profile_count = 0;
    add_point(0, 0);
    int cut_end = -1, tool_end = -1;
    for (int32_t k = 0; k < t.outline_count && t.outline; k++) {
        const ToolOutline& s = t.outline[k];
        // A holder counts only after a neck has been seen; without a neck the whole outline is
        // cutting part. The marks are taken before the kind test, so a segment that adds no points
        // can still start a group.
        if (s.group == OUTLINE_PART_NECK && cut_end < 0) cut_end = g_profile_count;
        else if (s.group == OUTLINE_PART_HOLDER && cut_end >= 0 && tool_end < 0) tool_end = g_profile_count;
        if (s.kind < 1) continue;
        int start = g_profile_count - 1;
        if (s.kind != OUTLINE_LINE) {
            double sweep = s.end_angle - s.start_angle;
            // Angles wrap at 360: clockwise from 10 to 350 is 340 - 360 = -20, so each of the ten
            // steps is -2.
            if (s.kind == OUTLINE_ARC_CW && s.end_angle > s.start_angle) sweep -= 360;
            if (s.kind == OUTLINE_ARC_CCW && s.start_angle > s.end_angle) sweep += 360;
            for (int i = 1; i <= 9; i++) {
                double c, sn;
                dxf_rotate_exact(s.start_angle + i * (sweep / 10), &c, &sn);
                add_point(s.cx + s.radius * c, s.cy + s.radius * sn);
            }
        }
        add_point(s.x2, s.y2);
        if (s.kind != OUTLINE_LINE) mark_arc(start, g_profile_count - 1, s.cx, s.cy, s.radius, s.radius);
    }
    g_profile_cut_count = cut_end >= 0 ? cut_end : g_profile_count;
    g_profile_tool_count = std::max(tool_end >= 0 ? tool_end : g_profile_count, g_profile_cut_count);
}

void tool_profile_build() {
    s_overflow = false;
    g_profile_neck_index = 0;
    // mark_arc only writes the pieces it finds, so marks of the previous tool must be cleared.
    std::fill(std::begin(g_profile_arc), std::end(g_profile_arc), ToolProfileArc{});
    if (!tool_profile_alloc()) return;
    const ToolDef& t = g_cur_tool;
    bool steps = true;
    if (t.type == TOOL_OUTLINE) {
        tool_profile_from_outline();
        // Without a length line the outline's own marks stand. With one, neck_and_shank and
        // tool_top set both counts anew.
        steps = g_cur_tool_length.kind != TOOL_LEN_NONE;
    } else if (!t.defined) {
        g_tool_gauge_length = 0;
        return;
    } else {
        g_profile_count = 0;
        if (t.type == TOOL_STL) {
            double w = t.shaft_diameter > 0 ? t.shaft_diameter : t.diameter;
            // An STL tool starts at its flute length instead of the tip, with the diameter used
            // when no shaft diameter is given.
            add_point(w / 2, t.flute_length);
        } else {
            add_point(0, 0);
        }
        cutting_part();
    }
    if (steps) {
        neck_and_shank();
        tool_top();
        arbor_part();
    }
    build_mesh();
    build_boxes();
    finish();
}

// x and y come in by value, so build_mesh may pass the same variables as outputs. The exact cases
// avoid the tiny residue that cos leaves at 90 degrees.
void util_rotate_2d(double deg, double x, double y, double* xo, double* yo) {
    if (deg == 90) {
        *xo = -y;
        *yo = x;
    } else if (deg == -90) {
        *xo = y;
        *yo = -x;
    } else {
        double a = deg * 0.017453292519943295;
        double c = std::cos(a), s = std::sin(a);
        *xo = x * c - y * s;
        *yo = x * s + y * c;
    }
}
