// The shape values of the current tool: bottom line, corner arc, side line, oval and
// T-slot values, neck and body radii, length record and the tool-and-arbor stack.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "geom/roots.h"

namespace {

constexpr double DEG = 0.0174532925199433;
constexpr double QUARTER_PI = 0.7853981633974483;

// A root counts only when its imaginary part is exactly zero; both ends of the interval are
// excluded.
bool in_open_interval(const GeomComplex& z, double lo, double hi) {
    return z.im == 0 && z.re > lo && z.re < hi;
}

// Corner arc, bottom and side lines of every type but OVAL.
void derive_corner(ToolState& st, double r, double R, double b, double s, double m, int flat_case) {
    const ToolDef& t = g_cur_tool;
    double cr = st.corner_r;
    // As computed here, corner_centre_rho is the radius where the arc touches the bottom line, and
    // corner_low_rho is the radius of the arc's own centre. With diameter 10, corner radius 1,
    // bottom angle 30 and no side angle, m is 60 degrees, so they come to 4.5 and 4, and the arc
    // reaches the side at 5.
    if (t.type == TOOL_BALL || t.type == TOOL_TAPERBALL) st.corner_centre_rho = 0;
    else if (t.bottom_angle == 0 && t.side_angle == 0) st.corner_centre_rho = r - std::cos(b) * cr;
    else st.corner_centre_rho = r - std::cos(b) * cr / std::tan(m);

    st.corner_low_rho = st.corner_centre_rho - std::sin(b) * cr;
    // Within 0.001 of a full ball, both radii are set to exactly 0 so that no small remainder is
    // left at the axis.
    if (flat_case == 1) st.corner_low_rho = st.corner_centre_rho = 0;
    // A negative corner radius takes its height from arc_radius; the BULL reader stores the radius
    // there with its sign removed.
    if (R < 0) st.corner_centre_z = t.arc_radius;
    else st.corner_centre_z = std::cos(b) * cr + (st.corner_centre_rho - st.tip_flat_r) * st.bottom_slope;

    // A negative side angle has no side line; it is taken as a straight side.
    if (t.side_angle > 0) {
        // The side touches the arc at cr / tan(m) along the side line from the corner at radius r;
        // sin(s) turns that distance into a radial one.
        st.corner_high_rho = r + std::sin(s) * cr / std::tan(m);
        if (t.upper_diameter > 0) g_cur_tool_radius = t.upper_diameter / 2.0;
        else g_cur_tool_radius = r + tool_tan_deg(t.side_angle) * (t.flute_length - tool_tan_deg(t.bottom_angle) * r);
    } else {
        st.side_slope = 0;
        g_cur_tool_radius = r;
        st.corner_high_rho = r;
        // Needs corner_centre_z from above. With slope 0, corner_high_z and flute_z both come out
        // at this height.
        st.side_z0 = st.corner_centre_z;
    }
    if (t.type == TOOL_TTHROW) {
        float gap = (t.disc_width - t.corner_radius) - t.upper_corner_radius;
        // The gap is the straight part of the rim between the two corner arcs. Diameter 20, width
        // 6 and radii 1 and 1 give gap 4 and step 9; radii 3 and 3 give a fully round rim with
        // both values 0.
        st.tthrow_gap = gap;
        st.tthrow_step = gap == 0 && t.corner_radius == t.upper_corner_radius ? 0 : r - t.upper_corner_radius;
    }
}

// Oval end: the corner circle meets the ellipse at the tangent point.
void derive_oval(ToolState& st, double r) {
    const ToolDef& t = g_cur_tool;
    double a = st.oval_a, b = st.oval_b, cr = st.corner_r;
    st.corner_centre_rho = cr != 0 ? tool_profile_helper(a, b, cr, t.diameter) : r;
    double v;
    // An ellipse no wider than the tool is used up to its widest point, at height b. A wider one
    // is cut off: with a = 10, b = 5, r = 6 and no corner radius, u is 0.8 and the end stops at
    // height 1.
    if (a <= r) {
        st.oval_low_z = b;
        st.corner_low_rho = r;
        v = b;
    } else {
        st.corner_low_rho = r - cr;
        // The clamps to 0 keep both square roots defined, also when tool_profile_helper finds no
        // contact and returns 0. In this branch corner_low_rho is the corner circle's centre, and
        // w is the height of that centre above the contact point.
        double u = std::sqrt(std::max(0.0, 1 - st.corner_centre_rho * st.corner_centre_rho / (a * a)));
        double d = st.corner_centre_rho - (r - cr);
        double w = std::sqrt(std::max(0.0, cr * cr - d * d));
        st.oval_low_z = b - u * b;
        v = b - u * b + w;
    }
    st.side_slope = 0;
    st.corner_centre_z = v;
    st.side_z0 = v;
    st.corner_high_rho = r;
    g_cur_tool_radius = r;
}

void derive_neck(ToolState& st) {
    const ToolDef& t = g_cur_tool;
    const ToolLength& len = g_cur_tool_length;
    if (t.type == TOOL_TTHROW) {
        st.neck_r = st.body_r = t.shaft_diameter / 2.0;
    } else if (t.type == TOOL_STL) {
        double w = t.shaft_diameter > 0 ? t.shaft_diameter : t.diameter;
        // The corner radii and cutting radius found by derive_corner are replaced, as the facet
        // model carries the shape; without a shaft diameter the tool diameter stands in.
        st.corner_centre_rho = st.corner_high_rho = g_cur_tool_radius = w / 2;
        st.neck_r = st.body_r = w / 2;
    } else {
        st.neck_r = g_cur_tool_radius;
        const CheckSwitches& cs = g_check_switches;
        // A shank at least as wide as the cutting part takes its neck from sub_value, where a
        // negative number means none given. Otherwise the height check may set the neck; a neck
        // radius of 0 leaves has_neck at 0.
        if (g_cur_tool_radius <= len.value[5] / 2.0) {
            if (len.sub_value >= 0) st.neck_r = len.sub_value / 2.0;
        } else if (cs.height_check_type != 0 && len.kind < 11) {
            st.neck_r = cs.height_check_type == 1 ? cs.height_check_limit + g_cur_tool_radius : 0;
        }
        st.has_neck = st.neck_r != g_cur_tool_radius && st.neck_r > 0 ? 1 : 0;
        st.body_r = g_cur_tool_radius;
    }
    if (t.type == TOOL_VERTICAL) {
        double d = t.diameter / 2.0 - t.vertical_height;
        st.vertical_r2 = d * d;
    }
}

void derive_length(ToolState& st, int32_t n) {
    ToolLength& len = g_cur_tool_length;
    double L0 = len.value[0], L1 = len.value[1], L2 = len.value[2];
    double q = len.value[5] / 2.0;
    st.stack_z[0] = L0 != 0 ? L0 : g_cur_tool.flute_length;
    // Keeps the cutting radius before the cases below replace body_r with the shank radius.
    st.cut_r = st.body_r;
    // Only ever raises the flute length. Writing the table entry as well as the copy lets later
    // selections of tool n start from the raised value.
    auto raise_flute = [&](double top) {
        float f = std::max(g_cur_tool.flute_length, static_cast<float>(top));
        g_cur_tool.flute_length = f;
        if (tool_number_valid(n)) g_tools[n].flute_length = f;
    };
    switch (len.kind) {
    case TOOL_LEN_NONE:
        // Without a length line the tool is taken as three cutting diameters long, so diameter 10
        // gives 30.
        st.len_tip_part = 6 * st.body_r;
        len.value[0] = static_cast<float>(st.len_tip_part);
        break;
    case TOOL_LEN_2:
    case TOOL_LEN_2A:
        st.len_tip_part = L1;
        st.len_taper = L2;
        // The slope is axial length per unit of radius, so it must be computed before body_r
        // becomes q. Cutting radius 5, shank radius 8 and taper length 10 give 10 / 3.
        st.neck_slope2 = q > st.body_r ? L2 / (q - st.body_r) : 0;
        st.body_r = q;
        if (len.kind == TOOL_LEN_2A) raise_flute(L1 + L2);
        break;
    case TOOL_LEN_3:
    case TOOL_LEN_3A: {
        double L3 = len.value[3], L4 = len.value[4];
        const double rad = 3.141592653589793 / 180;
        st.len_tip_part = L1;
        if (q > st.body_r) {
            // A second taper angle of 0 would never reach the shank: the step is flat.
            st.neck_slope2 = L4 != 0 ? 1 / std::tan(L4 * rad) : 0;
            // L3 = 0 makes the first section straight, so neck_mid_r stays at the cutting radius
            // and the huge slope stands for a vertical wall.
            st.neck_slope1 = L3 != 0 ? 1 / std::tan(L3 * rad) : DBL_MAX;
            st.neck_mid_r = L3 != 0 ? st.body_r + L2 / st.neck_slope1 : st.body_r;
            st.body_r = q;
        } else {
            st.neck_slope1 = st.neck_slope2 = 0;
            st.neck_mid_r = st.body_r;
        }
        // First section length plus the height the second taper needs to reach the shank. Cutting
        // radius 5, shank radius 10, L2 = 10, L3 = 0 and L4 = 45 give 5 * 1 + 10 = 15.
        st.len_taper = (st.body_r - st.neck_mid_r) * st.neck_slope2 + L2;
        if (len.kind == TOOL_LEN_3A) raise_flute(L1 + st.len_taper);
        break;
    }
    default:
        st.len_tip_part = L0;
        st.len_taper = 0;
        break;
    }
}

void derive_stack(ToolState& st) {
    const ArborDef& a = g_cur_arbor;
    if (!a.present) return;
    int count = std::clamp(a.count, 0, static_cast<int32_t>(ARBOR_MAX_STEPS));
    // Starts from the shank radius and stack_z[0], so derive_length must have run. Tool length 50,
    // body radius 8 and steps of diameter 40 and 30 with lengths 20 and 30 give heights 50, 70,
    // 100 and radii 8, 20, 20.
    st.stack_r[0] = st.body_r;
    for (int i = 0; i < count; i++) {
        st.stack_z[i + 1] = st.stack_z[i] + a.length[i];
        st.stack_r[i + 1] = std::max(a.diameter[i] / 2.0, st.stack_r[i]);
    }
    // Mode 2 has one more diameter than lengths; its radius goes in the entry after the last step,
    // without a height of its own.
    if (a.mode == 2) st.stack_r[count + 1] = std::max(a.diameter[count] / 2.0, st.stack_r[count]);
}

}  // namespace

double tool_profile_helper(double a, double b, double corner_r, double d) {
    double half = d / 2;
    double c = half - corner_r;
    if (a == 0) return 0;
    if (a == b) {
        GeomComplex roots[2];
        // Equal axes would make e below 0, so the circle case is solved apart as (x - c)^2 =
        // (corner_r / a)^2 * x^2. With a = b = 10, corner_r = 2 and d = 12, c is 4 and the roots
        // are 5 and 3.33; only 5 lies between 4 and 6.
        double k = (b / a) * (b / a) * (corner_r / a) * (corner_r / a) - 1;
        geom_solve_quadratic(k, 2 * c, -c * c, roots);
        int nroots = k == 0 ? 1 : 2;
        for (int i = 0; i < nroots; i++)
            if (in_open_interval(roots[i], c, half)) return roots[i].re;
        return 0;
    }
    // Ellipse and corner circle must share a normal at the contact radius x, which gives
    // e*x^2*(x-c)^2 - a^4*(x-c)^2 + b^2*corner_r^2*x^2 = 0; the coefficients below are this
    // divided by e. Squaring adds false roots, which the interval test drops.
    double e = a * a - b * b;
    double a4 = a * a * a * a;
    GeomComplex roots[4];
    geom_solve_quartic(1, -2 * c, c * c - a4 / e + b * b * corner_r * corner_r / e, 2 * a4 * c / e,
                       -a4 * c * c / e, roots);
    for (const GeomComplex& z : roots)
        if (in_open_interval(z, c, half)) return z.re;
    return 0;
}

void tool_shape_derive(int32_t n) {
    // Built from zero in a local value so that nothing of the previous tool's shape remains.
    ToolState st{};
    const ToolDef& t = g_cur_tool;
    double r = t.diameter / 2.0;
    double R = t.corner_radius;
    bool oval = t.type == TOOL_OVAL;

    st.corner_r = R;
    if (t.type == TOOL_GENERAL && t.bottom_angle > 0 && t.bottom_angle_sub > 0)
        st.tip_flat_r = t.bottom_angle_sub / 2.0;
    double b = 0, s = 0, m = 0;
    int flat_case = 0;
    if (oval) {
        st.oval_a = t.flat_radius;
        st.oval_b = t.arc_radius;
        st.oval_a2 = st.oval_a * st.oval_a;
        if (st.oval_a == r) st.corner_r = 0;
    } else {
        st.corner_r = std::fabs(R);
        b = t.bottom_angle * DEG;
        s = t.side_angle * DEG;
        // Half the angle between the bottom and side lines, which is 90 degrees plus both tool
        // angles.
        m = (s + b) / 2 + QUARTER_PI;
        if (t.bottom_angle == 0 && t.side_angle == 0) {
            double diff = std::fabs(r - st.corner_r);
            if (diff < 0.001) flat_case = 1;
            else if (st.corner_r == 0) flat_case = 2;
        }
    }

    st.bottom_slope = tool_tan_deg(t.bottom_angle);
    // Puts z = 0 at the edge of the tip flat: a flat of diameter 2 with a 45 degree bottom gives
    // -1.
    st.bottom_z0 = t.bottom_angle_sub > 0 ? -(st.bottom_slope * st.tip_flat_r) : 0;
    if (oval) st.bottom_slope = -1;
    st.corner_r2 = st.corner_r * st.corner_r;

    if (t.side_angle > 0) {
        st.side_slope = 1 / tool_tan_deg(t.side_angle);
        // Chosen so that the side line meets the bottom line at radius r.
        st.side_z0 = (tool_tan_deg(t.bottom_angle) - st.side_slope) * r - st.bottom_slope * st.tip_flat_r;
    }

    if (oval) derive_oval(st, r);
    else derive_corner(st, r, R, b, s, m, flat_case);

    st.bottom_z_at_centre = st.corner_centre_rho * st.bottom_slope + st.bottom_z0;
    st.corner_high_z = st.corner_high_rho * st.side_slope + st.side_z0;
    st.flute_z = g_cur_tool_radius * st.side_slope + st.side_z0;
    g_cur_tool_state = st;
    // Reads g_cur_tool_radius, which the oval or corner step has just set.
    tool_set_clearance(g_work_pitch);

    // The order matters: derive_neck sets body_r, derive_length uses it and may replace it with
    // the shank radius, and derive_stack starts from that result.
    derive_neck(g_cur_tool_state);
    derive_length(g_cur_tool_state, n);
    derive_stack(g_cur_tool_state);
}
