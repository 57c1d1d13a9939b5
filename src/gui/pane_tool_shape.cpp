// The tool pane's picture of a tool as pixel polylines: the cutter's outline built from the tool's
// shape values (not from its profile, whose curves are too coarse for a picture this size), the
// DXF outline of an imported tool, the holder's steps, and the scale that fits it all into a
// rectangle.
#include "gui/pane_tool.h"

#include "defs/dxf.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double k_pi = 3.14159265358979323846;
constexpr double k_deg = 0.0174532925199433;

// A length in pixels as the pane rounds it: half a pixel added, then truncated; the left half
// is the right half mirrored, so a negative length rounds as its mirror does. Lengths no
// picture can hold (or no number at all) are held to a range an int keeps.
int px(double v, double k)
{
    const double p = std::fabs(v * k) + 0.5;
    const int n = p == p ? int(std::min(p, 1e6)) : 0;
    return v < 0 ? -n : n;
}

// Points of an arc: count angles from first to last in equal steps, both ends exact.
template <typename At>
std::vector<PanePoint> arc(double first, double last, int steps, double k, At at)
{
    std::vector<PanePoint> out;
    const double step = (last - first) / steps;
    for (int i = 0; i <= steps; i++) {
        const double a = i == 0 ? first : i == steps ? last : first + i * step;
        double r, z;
        at(a, &r, &z);
        const PanePoint p{px(r, k), px(z, k)};
        if (out.empty() || !(out.back() == p))
            out.push_back(p);
    }
    return out;
}

double max_radius(const ToolLook& t, int from, int to)
{
    double m = 0.0;
    for (int i = std::max(from, 0); i < std::min(to, int(t.r.size())); i++)
        m = std::max(m, t.r[size_t(i)]);
    return m;
}

double tool_top(const ToolLook& t)
{
    const int n = int(t.z.size());
    return t.tool_count > 0 && t.tool_count <= n ? t.z[size_t(t.tool_count - 1)] : 0.0;
}

bool has_holder(const ToolLook& t)
{
    return t.arbor.present && t.arbor.count >= 1;
}

int holder_steps(const ToolLook& t)
{
    return std::clamp(int(t.arbor.count), 0, int(ARBOR_MAX_STEPS));
}

// The widest step of the holder: the whole holder is in the picture, not only its top step.
double holder_diameter(const ToolLook& t)
{
    const ArborDef& a = t.arbor;
    const int n = holder_steps(t);
    double d = 0.0;
    for (int i = 0; i < n; i++)
        d = std::max(d, double(a.diameter[i]));
    if (a.mode == 2 && n > 0)
        d = std::max(d, double(a.diameter[n]));
    return d;
}

// Polylines drawn one after another: a pen change or a jump starts a new one.
class Strokes {
public:
    Strokes(std::vector<PaneStroke>* out, double k) : out_(out), k_(k) {}

    void move(double r, double z) { move_px({px(r, k_), px(z, k_)}); }
    void to(double r, double z) { to_px({px(r, k_), px(z, k_)}); }
    void move_px(PanePoint p)
    {
        out_->push_back({pen_, {p}});
    }
    void to_px(PanePoint p)
    {
        if (out_->empty())
            return move_px(p);
        std::vector<PanePoint>& pts = out_->back().points;
        if (!(pts.back() == p))
            pts.push_back(p);
    }
    void to_all(const std::vector<PanePoint>& pts)
    {
        for (const PanePoint& p : pts)
            to_px(p);
    }
    // The next lines in another pen, going on from where the last one ended.
    void pen(PanePen p)
    {
        if (p == pen_)
            return;
        pen_ = p;
        if (!out_->empty())
            move_px(out_->back().points.back());
    }
    PanePoint at() const { return out_->back().points.back(); }

private:
    std::vector<PaneStroke>* out_;
    double k_;
    PanePen pen_ = PANE_PEN_WHITE;
};

// The imported DXF outline, walked on the right (side +1) or mirrored on the left (side -1).
void dxf_outline(const ToolLook& t, int side, double k, std::vector<PaneStroke>* out)
{
    Strokes s(out, k);
    const ToolOutline& first = t.outline[0];
    s.move(side * first.x1, first.y1);
    for (size_t i = 0; i < t.outline.size(); i++) {
        const ToolOutline& e = t.outline[i];
        // The neck and the holder of the drawing in their greys; the holder from the axis.
        if (int(i) == t.def.outline_group_start[1])
            s.pen(PANE_PEN_MID_GREY);
        if (int(i) == t.def.outline_group_start[2]) {
            s.pen(PANE_PEN_LIGHT_GREY);
            s.move(0.0, e.y1);
            s.to(side * e.x1, e.y1);
        }
        if (e.kind < 1)
            continue;
        if (e.kind != OUTLINE_LINE) {
            double sweep = e.end_angle - e.start_angle;
            if (e.kind == OUTLINE_ARC_CW && e.end_angle > e.start_angle)
                sweep -= 360.0;
            if (e.kind == OUTLINE_ARC_CCW && e.start_angle > e.end_angle)
                sweep += 360.0;
            for (int j = 1; j <= 10; j++) {
                double c, sn;
                dxf_rotate_exact(e.start_angle + j * (sweep / 10), &c, &sn);
                s.to(side * (e.cx + e.radius * c), e.cy + e.radius * sn);
            }
        }
        s.to(side * e.x2, e.y2);
    }
}

// The right half of the cutter from its start on the axis (or the tip plane) to the end of its
// flank; *flank tells whether a flank line was drawn.
std::vector<PanePoint> cutter_right(const ToolLook& t, double k, PanePoint* start, bool* flank)
{
    const ToolDef& d = t.def;
    const ToolState& st = t.state;
    const double tip_r = st.corner_centre_rho;
    std::vector<PanePoint> pts;
    auto add = [&](PanePoint p) {
        if (pts.empty() || !(pts.back() == p))
            pts.push_back(p);
    };
    auto add_all = [&](const std::vector<PanePoint>& v) {
        for (const PanePoint& p : v)
            add(p);
    };
    if (d.type == TOOL_RADIUS)
        add({0, px(d.arc_radius, k)});
    else if (d.type == TOOL_VERTICAL)
        add({px(tip_r - d.vertical_height, k), 0});
    else
        add({0, 0});
    *start = pts.front();

    // The tip.
    if (d.type != TOOL_OVAL && d.type != TOOL_OUTLINE && tip_r > 0.0) {
        if (d.type == TOOL_RADIUS) {
            add({px(d.flat_radius, k), px(d.arc_radius, k)});
        } else {
            // A flat bottom only outwards: a hollow cutter starts on its ring already.
            if (px(st.tip_flat_r, k) > pts.back().x)
                add({px(st.tip_flat_r, k), 0});
            add({px(tip_r, k), px(st.bottom_slope * (tip_r - st.tip_flat_r), k)});
        }
    }

    // The side up to the upper cutting radius: corner arcs, the oval, the T-slot disc.
    if (d.type == TOOL_OVAL) {
        add_all(pane_ball_arc_points(t, d.diameter, d.flat_radius, d.arc_radius, k));
        if (d.flat_radius > d.diameter / 2.0f)
            add_all(pane_tool_tip_points(t, TOOL_OVAL, k));
    } else if (st.corner_high_rho > tip_r) {
        if (d.corner_radius > 0)
            add_all(pane_tool_tip_points(t, d.type, k));
        else if (d.corner_radius < 0)
            add_all(pane_concave_arc_points(t, d.corner_radius, k));
    }
    if (d.type == TOOL_TTHROW) {
        const double thick = d.disc_width, upper_r = d.upper_corner_radius;
        if (st.tthrow_gap > 0) {
            const double w = d.upper_diameter != 0 && d.upper_diameter != d.diameter ? d.upper_diameter
                                                                                  : d.diameter;
            add({px(w / 2, k), px(thick - upper_r, k)});
        }
        if (upper_r > 0)
            add_all(pane_corner_arc_points(t, upper_r, k));
        add({px(d.shaft_diameter / 2.0, k), px(thick, k)});
    }

    // The flank out to the largest cutting radius.
    *flank = t.tool_radius > st.corner_high_rho;
    if (*flank)
        add({px(t.tool_radius, k), px(st.flute_z, k)});
    return pts;
}

// The shank from the end of the flank (p, in pixels) up to the top and down the left side to
// the flank's height, by the length record (rows of the pane's table); false when it draws
// nothing.
bool shank(const ToolLook& t, double k, PanePoint p, Strokes* s)
{
    const ToolState& st = t.state;
    const uint32_t kind = t.length.kind;
    const double a = st.cut_r, b = st.neck_r, c = st.neck_mid_r, slope = st.neck_slope2;
    const double r_max = max_radius(t, 0, t.cut_count), r_shank = max_radius(t, t.cut_count, t.tool_count);
    const double H = tool_top(t), F = t.def.flute_length;
    const double L = t.length.value[1], T = t.length.value[2], S2 = t.length.value[5] / 2.0;
    const double W = S2 <= r_max ? S2 : r_shank;
    const double Zt = (r_shank - c) * slope + L + T;
    const int Px = p.x;
    auto right = [&](double z) { s->to_px({Px, px(z, k)}); };
    auto dotted = [&](bool on) { s->pen(on ? PANE_PEN_DOTTED : PANE_PEN_WHITE); };
    // The top edge of a plain shank shows only where a holder sits on it.
    auto top_edge = [&](double r, double z) {
        if (has_holder(t))
            s->to(r, z);
        else
            s->move(r, z);
    };
    auto down_to_flank = [&]() { s->to_px({-px(a, k), p.y}); };
    // Above the flutes up to top: a neck of radius b, or dotted where the shank is unknown.
    auto neck_up = [&](double top) {
        right(F);
        s->to(b, F);
        s->to(b, top);
    };
    auto neck_down = [&](double top) {
        s->to(-b, top);
        s->to(-b, F);
        s->to(-a, F);
    };
    auto unknown_up = [&](double top) {
        right(F);
        dotted(true);
        right(top);
        dotted(false);
    };
    auto unknown_down = [&]() {
        dotted(true);
        s->to(-a, F);
        dotted(false);
    };

    const bool plain = a == b;
    if (kind == TOOL_LEN_NONE) {
        if (t.def.type == TOOL_OUTLINE)
            return false;
        right(6 * r_max);
        top_edge(-a, 6 * r_max);
        down_to_flank();
    } else if (kind == TOOL_LEN_1) {
        if (plain) {
            if (p.y >= px(H, k))
                return false;
            right(H);
            top_edge(-a, H);
        } else if (b == 0) {
            unknown_up(H);
            s->to(-a, H);
            unknown_down();
        } else {
            neck_up(H);
            neck_down(H);
        }
        down_to_flank();
    } else if (kind == TOOL_LEN_2 || kind == TOOL_LEN_2A || kind == TOOL_LEN_3 || kind == TOOL_LEN_3A) {
        const bool three = kind == TOOL_LEN_3 || kind == TOOL_LEN_3A;
        // From the end of the neck over the taper (LENGTH3: its two slopes) up the shank of
        // radius r, across its top and down again to the neck's end.
        auto over_shank = [&](double r) {
            if (three) {
                s->to(c, L + T);
                s->to(r, Zt);
            } else {
                s->to(r, L + T);
            }
            s->to(r, H);
            if (plain)
                top_edge(-r, H);
            else
                s->to(-r, H);
            if (three) {
                s->to(-r, Zt);
                s->to(-c, L + T);
            } else {
                s->to(-r, L + T);
            }
            s->to(-a, L);
        };
        if (plain) {
            right(L);
            over_shank(three ? W : S2);
        } else if (b == 0) {
            unknown_up(L);
            over_shank(S2);
            unknown_down();
        } else {
            neck_up(L);
            s->to(a, L);
            over_shank(S2);
            neck_down(L);
        }
        down_to_flank();
    } else {
        return false;
    }
    return true;
}

// Jumps leave strokes of a single point behind: nothing to draw.
void drop_points(std::vector<PaneStroke>* out)
{
    out->erase(std::remove_if(out->begin(), out->end(), [](const PaneStroke& s) { return s.points.size() < 2; }),
               out->end());
}

}  // namespace

std::vector<PanePoint> pane_tool_tip_points(const ToolLook& t, int kind, double k)
{
    const ToolState& st = t.state;
    const double xc = st.corner_low_rho, zc = st.corner_centre_z, r = st.corner_r;
    auto on_circle = [&](double a, double* x, double* z) {
        *x = std::sin(a) * r + xc;
        *z = zc - std::cos(a) * r;
    };
    if (kind == TOOL_RADIUS)
        return arc(0.0, 2 * k_pi, 40, k, on_circle);
    if (kind == TOOL_OVAL) {
        if (r == 0)
            return {};
        const double s = std::clamp((st.corner_centre_rho - xc) / r, -1.0, 1.0);
        return arc(std::asin(s), k_pi / 2, 10, k, on_circle);
    }
    const double first = t.def.bottom_angle * k_deg, last = (90.0 - t.def.side_angle) * k_deg;
    if (!(first < last))
        return {};
    return arc(first, last, 10, k, on_circle);
}

std::vector<PanePoint> pane_concave_arc_points(const ToolLook& t, double c, double k)
{
    if (!(c < 0))
        return {};
    const double xc = t.state.corner_low_rho, zc = t.state.corner_centre_z;
    return arc(0.0, k_pi / 2, 10, k, [&](double a, double* x, double* z) {
        *x = xc - c - std::cos(a) * -c;
        *z = std::sin(a) * -c + zc + c;
    });
}

std::vector<PanePoint> pane_ball_arc_points(const ToolLook& t, double d, double b, double a, double k)
{
    const double e = b > d / 2 ? std::asin(std::clamp(t.state.corner_centre_rho / b, -1.0, 1.0)) : k_pi / 2;
    return arc(0.0, e, 10, k, [&](double ang, double* x, double* z) {
        *x = std::sin(ang) * b;
        *z = a - std::cos(ang) * a;
    });
}

std::vector<PanePoint> pane_corner_arc_points(const ToolLook& t, double c, double k)
{
    if (!(c > 0))
        return {};
    const double half = t.def.diameter / 2.0, thick = t.def.disc_width;
    return arc(0.0, k_pi / 2, 10, k, [&](double a, double* x, double* z) {
        *x = std::cos(a) * c + half - c;
        *z = std::sin(a) * c + (thick - c);
    });
}

double pane_tool_scale(const ToolLook& t, int zoom, int width, int height)
{
    const double r_max = max_radius(t, 0, t.cut_count);
    double w = 2.0 * std::max(r_max, max_radius(t, t.cut_count, t.tool_count));
    const double top = tool_top(t);
    const bool has_length = t.length.kind != TOOL_LEN_NONE;
    double h;
    if (zoom == 2) {
        h = w;
    } else if (zoom == 1) {
        h = has_length ? std::max(top, w) : 3.0 * w;
    } else if (t.def.type == TOOL_OUTLINE && !has_length) {
        w = 2.0 * t.def.outline_box[0];
        h = t.def.outline_box[1];
    } else if (!has_length) {
        h = 3.0 * w;
    } else if (has_holder(t)) {
        h = t.state.stack_z[holder_steps(t)];
        w = std::max(w, holder_diameter(t));
    } else {
        h = std::max(top, w);
    }
    if (!(w > 0.0) || !(h > 0.0))
        return 0.0;
    const double k = std::min((height - 10) / h, (width - 10) / w);
    return std::isfinite(k) && k > 0.0 ? k : 0.0;
}

std::vector<PaneStroke> pane_tool_outline(const ToolLook& t, double k)
{
    std::vector<PaneStroke> out;
    if (!t.defined || !(k > 0.0))
        return out;
    if (t.def.type == TOOL_OUTLINE && !t.outline.empty()) {
        dxf_outline(t, 1, k, &out);
        dxf_outline(t, -1, k, &out);
        drop_points(&out);
        return out;
    }
    PanePoint start;
    bool flank = false;
    const std::vector<PanePoint> right = cutter_right(t, k, &start, &flank);
    Strokes s(&out, k);
    s.move_px(right.front());
    s.to_all(right);
    const PanePoint p = right.back();
    if (shank(t, k, p, &s) && flank)
        s.to_px({-p.x, p.y});
    // The left half of the cutter, mirrored from its top down to its start.
    if (!(s.at() == PanePoint{-p.x, p.y}))
        s.move_px({-p.x, p.y});
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        s.to_px({-it->x, it->y});
    // Closing lines back to the axis.
    s.to_px({0, start.y});
    s.move_px(start);
    s.to_px({0, start.y});
    drop_points(&out);
    return out;
}

PaneHolder pane_tool_holder(const ToolLook& t, double k)
{
    PaneHolder h;
    if (!has_holder(t) || !(k > 0.0))
        return h;
    const ArborDef& a = t.arbor;
    const ToolState& st = t.state;
    const int n = holder_steps(t);
    auto at = [&](double r, double z) { return PanePoint{px(r, k), px(z, k)}; };
    for (int i = 0; i < n; i++) {
        double bottom = a.diameter[i], top = a.diameter[i];
        if (a.mode == 1) {
            // Steps become frustums from the diameter below them; the first stands on the tool.
            if (i > 0)
                bottom = a.diameter[i - 1];
            else
                bottom = t.length.kind <= TOOL_LEN_1 ? 2.0 * max_radius(t, 0, t.cut_count) : t.length.value[5];
        } else if (a.mode == 2 && a.flag[i] != 0 && a.diameter[i + 1] > 0) {
            top = a.diameter[i + 1];
        }
        const double z0 = st.stack_z[i], z1 = st.stack_z[i + 1];
        // Each corner rounded from its own radius, so the left side mirrors the right exactly.
        const PanePoint lb = at(bottom / 2, z0), rt = at(top / 2, z1);
        h.steps.push_back({PanePoint{-lb.x, lb.y}, lb, rt, PanePoint{-rt.x, rt.y}});
    }
    if (a.mode == 2 && a.flag[n - 1] == 0 && a.diameter[n] > 0) {
        const PanePoint e = at(a.diameter[n] / 2, st.stack_z[n]);
        h.ledges.push_back({PANE_PEN_LIGHT_GREY, {PanePoint{-e.x, e.y}, e}});
    }
    return h;
}
