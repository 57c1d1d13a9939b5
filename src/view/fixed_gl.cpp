/*
 * Compiles the view's small overlays into display lists: the triad, the coordinate axes, the
 * picked point, the view centre and the target block. A frame comes in through
 * view_update_fixed_lists, which tests the request flags, runs the builders here and calls the
 * part, path and tool updates in between. view_fixed_lists_stale raises those requests together.
 * Building a list draws nothing; that happens when the list is called, for instance by
 * gl_call_list_if. The box and cylinder emitters also serve parts_gl.cpp.
 */
#include "view/fixed_gl.h"

#include "defs/colors.h"
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "plat/gl_offscreen.h"
#include "view/parts_gl.h"
#include "view/path_gl.h"
#include "view/pick.h"
#include "view/tool_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <cmath>

uint8_t g_triad_redraw = 1;
uint8_t g_target_redraw = 0;
int g_points_option = 0;

int (*g_fixed_rotation_axes)(double axes[9], double centre[3]) = nullptr;

namespace {

const float kRed[3] = {1.0f, 0.0f, 0.0f};
const float kGreen[3] = {0.0f, 1.0f, 0.0f};
const float kBlue[3] = {0.0f, 0.0f, 1.0f};
const float kLightRed[3] = {1.0f, 0.5f, 0.5f};
const float kLightGreen[3] = {0.5f, 1.0f, 0.5f};
const float kLightBlue[3] = {0.5f, 0.5f, 1.0f};

// The view the triad was last built for: whoever turns the view (drag, keys, spin, dialogs,
// scripts) turns the triad with it.
struct TriadView {
    double azimuth, tilt;
    int axis_code;
    bool operator==(const TriadView&) const = default;
};
// The view size is not part of this record, although the triad's geometry depends on it, so a
// resize has to raise g_triad_redraw.
TriadView s_triad_view{};

TriadView current_triad_view() { return TriadView{g_view_azimuth, g_view_tilt, g_axis_direction}; }

// Starts compiling list `name` in place of the old one.
void open_list(uint32_t name)
{
    if (glIsList(name))
        glDeleteLists(name, 1);
    glNewList(name, GL_COMPILE);
}

void line(const float colour[3], const double a[3], const double b[3])
{
    glColor3fv(colour);
    glVertex3dv(a);
    glVertex3dv(b);
}

// A point or direction turned by the work placement's rotation (rows: images of the unit axes).
void place_turn(const double v[3], double out[3])
{
    // v is a row vector, so (1, 0, 0) gives m[0], m[1], m[2]. out must not be the same array as v,
    // because out[0] is written before v[0] is read for the next component.
    const double* m = g_work_place_matrix;
    for (int a = 0; a < 3; ++a)
        out[a] = v[0] * m[a] + v[1] * m[3 + a] + v[2] * m[6 + a];
}

// Draws strokes around the centre (lx, ly): two crossing lines for axis 0, a fork with a stem for
// axis 1, one four-point strip otherwise. The offsets arrive already divided by the view size,
// which keeps the letter's size in pixels constant.
void triad_letter(int axis, double lx, double ly, double a, double b, double c, double d)
{
    const double z = -1.0;
    switch (axis) {
    case 0:
        glBegin(GL_LINES);
        glVertex3d(lx - a, ly + b, z), glVertex3d(lx + c, ly - d, z);
        glVertex3d(lx + a, ly + b, z), glVertex3d(lx - c, ly - d, z);
        glEnd();
        break;
    case 1:
        glBegin(GL_LINES);
        glVertex3d(lx, ly, z), glVertex3d(lx + c, ly + d, z);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glVertex3d(lx - a, ly + b, z), glVertex3d(lx, ly, z), glVertex3d(lx, ly - d, z);
        glEnd();
        break;
    default:
        glBegin(GL_LINE_STRIP);
        glVertex3d(lx - a, ly + b, z), glVertex3d(lx + a, ly + b, z);
        glVertex3d(lx - a, ly - b, z), glVertex3d(lx + c, ly - b, z);
        glEnd();
        break;
    }
}

} // namespace

void gl_emit_box(const double lo[3], const double hi[3])
{
    // Each face runs counter-clockwise seen from outside, as back-face culling needs. lo must lie
    // below hi on every axis: swapping one pair reverses the winding while the normals stay as
    // they are.
    const double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    glBegin(GL_QUADS);
    glNormal3d(1, 0, 0);
    glVertex3d(x1, y0, z0), glVertex3d(x1, y1, z0), glVertex3d(x1, y1, z1), glVertex3d(x1, y0, z1);
    glNormal3d(0, 1, 0);
    glVertex3d(x0, y1, z0), glVertex3d(x0, y1, z1), glVertex3d(x1, y1, z1), glVertex3d(x1, y1, z0);
    glNormal3d(-1, 0, 0);
    glVertex3d(x0, y0, z0), glVertex3d(x0, y0, z1), glVertex3d(x0, y1, z1), glVertex3d(x0, y1, z0);
    glNormal3d(0, -1, 0);
    glVertex3d(x0, y0, z0), glVertex3d(x1, y0, z0), glVertex3d(x1, y0, z1), glVertex3d(x0, y0, z1);
    glNormal3d(0, 0, -1);
    glVertex3d(x0, y0, z0), glVertex3d(x0, y1, z0), glVertex3d(x1, y1, z0), glVertex3d(x1, y0, z0);
    glNormal3d(0, 0, 1);
    glVertex3d(x0, y0, z1), glVertex3d(x1, y0, z1), glVertex3d(x1, y1, z1), glVertex3d(x0, y1, z1);
    glEnd();
}

void gl_cylinder_ring_point(const double base[3], double radius, int axis, int n, int k, double out[3])
{
    // Taking the next two axes in cyclic order makes the ring run counter-clockwise seen from the
    // positive end of the axis; the winding in gl_emit_cylinder depends on it.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    // The half-segment start gives a four-sided ring sides parallel to the coordinate axes: with n
    // = 4 and k = 0 the angle is 45 degrees.
    const double t = (k + 0.5) * 2.0 * M_PI / n;
    out[axis] = base[axis];
    out[i] = base[i] + radius * std::cos(t);
    out[j] = base[j] + radius * std::sin(t);
}

// The caps face outwards (the base cap against the axis), so that both stay visible with
// back faces culled.
void gl_emit_cylinder(const double base[3], double radius, int axis, double length, int n)
{
    if (n < 3 || axis < 0 || axis > 2)
        return;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    auto ring = [&](int k, double along, double p[3]) {
        // The index wraps, so k + 1 = n returns vertex 0 exactly and the last side quad closes
        // without a rounding gap.
        gl_cylinder_ring_point(base, radius, axis, n, ((k % n) + n) % n, p);
        p[axis] += along;
    };
    auto normal_at = [&](double t) {
        double v[3] = {0, 0, 0};
        v[i] = std::cos(t), v[j] = std::sin(t);
        glNormal3dv(v);
    };
    const double step = 2.0 * M_PI / n;
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    for (int k = 0; k < n; ++k) {
        double p[4][3];
        ring(k, 0.0, p[0]), ring(k + 1, 0.0, p[1]), ring(k + 1, length, p[2]), ring(k, length, p[3]);
        const double t0 = (k + 0.5) * step, t1 = t0 + step;
        const double ts[4] = {t0, t1, t1, t0};
        for (int v = 0; v < 4; ++v) {
            // From ten segments on, each corner takes its own radial normal. Below that the normal
            // is set once per quad, at the middle angle, and holds for the other three corners, so
            // the facets look flat.
            if (n >= 10)
                normal_at(ts[v]);
            else if (v == 0)
                normal_at(t0 + step / 2.0);
            glVertex3dv(p[v]);
        }
    }
    glEnd();
    double axis_n[3] = {0, 0, 0};
    axis_n[axis] = -1.0;
    glNormal3dv(axis_n);
    glBegin(GL_POLYGON);
    // Running backwards reverses the winding, so the front of this cap faces the negative axis
    // direction.
    for (int k = n - 1; k >= 0; --k) {
        double p[3];
        ring(k, 0.0, p);
        glVertex3dv(p);
    }
    glEnd();
    axis_n[axis] = 1.0;
    glNormal3dv(axis_n);
    glBegin(GL_POLYGON);
    for (int k = 0; k < n; ++k) {
        double p[3];
        ring(k, length, p);
        glVertex3dv(p);
    }
    glEnd();
}

void gl_triad_sincos(double deg, double* s, double* c)
{
    // Computed sines leave tiny remainders at quarter turns, while gl_triad_geometry tests for a
    // vanishing arrow. 89.95 gives exactly 1 and 0. The table covers 0 to 360, so -90 goes on to
    // kin_sincos_deg.
    static const double quarters[5] = {0.0, 90.0, 180.0, 270.0, 360.0};
    static const double sines[5] = {0.0, 1.0, 0.0, -1.0, 0.0};
    static const double cosines[5] = {1.0, 0.0, -1.0, 0.0, 1.0};
    for (int q = 0; q < 5; ++q)
        if (std::fabs(deg - quarters[q]) <= 0.1) {
            *s = sines[q], *c = cosines[q];
            return;
        }
    kin_sincos_deg(deg, 1, s, c);
}

void gl_triad_geometry(int w, int h, TriadGeometry* g)
{
    const double W = w > 0 ? w : 1, H = h > 0 ? h : 1;
    // Device coordinates span 2 across the view, so 60 / W is 30 pixels, and the origin sits 40
    // pixels from the left and bottom edges. Dividing by W and H separately keeps the arrows
    // undistorted in a wide view.
    const double lx = 60.0 / W, ly = 60.0 / H;
    g->origin[0] = 80.0 / W - 1.0;
    g->origin[1] = 80.0 / H - 1.0;
    double sa, ca, st, ct;
    gl_triad_sincos(g_view_azimuth, &sa, &ca);
    gl_triad_sincos(g_view_tilt, &st, &ct);
    g->count = 3;
    for (int a = 0; a < 3; ++a) {
        double v[3] = {0, 0, 0};
        v[a] = 1.0;
        if (g_axis_direction > 0)
            kin_axis_code_map2(&v[0], &v[1], &v[2]);
        // The axis is turned by the azimuth, then by the tilt, and its depth is dropped. Without
        // an axis mapping, azimuth 0 and tilt 0 give X (1, 0), Y (0, 1) and Z (0, 0), so Z is
        // hidden; at tilt 90 Z becomes (0, 1) and Y vanishes.
        const double sx = ca * v[0] - sa * v[1];
        const double sy = ct * (sa * v[0] + ca * v[1]) + st * v[2];
        g->shown[a] = std::fabs(sx) > 1e-12 || std::fabs(sy) > 1e-12;
        g->tip[a][0] = g->origin[0] + lx * sx;
        g->tip[a][1] = g->origin[1] + ly * sy;
        const double len = std::hypot(sx, sy);
        const double ux = g->shown[a] ? sx / len : 0.0, uy = g->shown[a] ? sy / len : 0.0;
        g->letter[a][0] = g->tip[a][0] + ux * 10.0 / W;
        g->letter[a][1] = g->tip[a][1] + uy * 10.0 / H;
    }
    if (!g->shown[2])
        g->count = 2;
}

void gl_build_list_01()
{
    g_triad_redraw = 0;
    s_triad_view = current_triad_view();
    TriadGeometry g;
    gl_triad_geometry(g_readback_size.width, g_readback_size.height, &g);
    const double W = g_readback_size.width > 0 ? g_readback_size.width : 1;
    const double H = g_readback_size.height > 0 ? g_readback_size.height : 1;
    const float* colours[3] = {kRed, kGreen, kBlue};
    open_list(GL_LIST_TRIAD);
    for (int a = 0; a < g.count; ++a) {
        if (!g.shown[a])
            continue;
        glColor3fv(colours[a]);
        glBegin(GL_LINES);
        glVertex3d(g.origin[0], g.origin[1], -1.0);
        glVertex3d(g.tip[a][0], g.tip[a][1], -1.0);
        glEnd();
        triad_letter(a, g.letter[a][0], g.letter[a][1], 7.0 / W, 7.0 / H, 8.0 / W, 8.0 / H);
    }
    glEndList();
}

void gl_build_list_02()
{
    g_origin_axes_redraw = 0;
    const double s = g_view_scale;
    open_list(GL_LIST_AXES);
    // One GL_LINES primitive stays open until the end of the list, so nothing called in between,
    // g_fixed_rotation_axes included, may issue GL calls that are illegal inside glBegin.
    glBegin(GL_LINES);
    const double o[3] = {0, 0, 0};
    const float* strong[3] = {kRed, kGreen, kBlue};
    const float* light[3] = {kLightRed, kLightGreen, kLightBlue};
    for (int a = 0; a < 3; ++a) {
        double e[3] = {0, 0, 0};
        e[a] = 1.5;
        line(strong[a], o, e);
    }
    const double* common = g_work_offsets[0];
    // Five values are tested but the position uses the first three, so a nonzero entry 3 or 4
    // alone still draws these marks, at the origin.
    if (common[0] != 0 || common[1] != 0 || common[2] != 0 || common[3] != 0 || common[4] != 0) {
        const double p[3] = {common[0] / s, common[1] / s, common[2] / s};
        for (int a = 0; a < 3; ++a) {
            double e[3] = {p[0], p[1], p[2]};
            e[a] += 0.05;
            line(light[a], p, e);
        }
    }
    double rot_axes[9], rot_centre[3];
    if (g_fixed_rotation_axes && g_fixed_rotation_axes(rot_axes, rot_centre)) {
        double p[3];
        // With a turned placement the centre is turned first and then shifted; otherwise it is
        // just shifted, by g_work_offset. The scale is applied last because the sum is in
        // millimetres.
        if (g_work_place_rotated) {
            place_turn(rot_centre, p);
            for (int a = 0; a < 3; ++a)
                p[a] += g_work_place_offset[a];
        } else {
            for (int a = 0; a < 3; ++a)
                p[a] = rot_centre[a] + g_work_offset[a];
        }
        for (int a = 0; a < 3; ++a)
            p[a] /= s;
        for (int a = 0; a < 3; ++a) {
            double d[3] = {rot_axes[3 * a], rot_axes[3 * a + 1], rot_axes[3 * a + 2]};
            if (g_work_place_rotated) {
                const double v[3] = {d[0], d[1], d[2]};
                place_turn(v, d);
            }
            const double e[3] = {p[0] + 0.1 * d[0], p[1] + 0.1 * d[1], p[2] + 0.1 * d[2]};
            line(light[a], p, e);
        }
    }
    const double* act = g_active_origin;
    if (g_work_offset_index > 0 &&
        (act[0] != 0 || act[1] != 0 || act[2] != 0 || act[3] != 0 || act[4] != 0)) {
        const double p[3] = {g_work_place_offset[0] / s, g_work_place_offset[1] / s,
                             g_work_place_offset[2] / s};
        for (int a = 0; a < 3; ++a) {
            const double e[3] = {p[0] + g_origin_axis_marks[3 * a], p[1] + g_origin_axis_marks[3 * a + 1],
                                 p[2] + g_origin_axis_marks[3 * a + 2]};
            line(strong[a], p, e);
        }
    }
    glEnd();
    glEndList();
}

void gl_build_list_28()
{
    open_list(GL_LIST_PICK);
    glPointSize(5.0f);
    glColor3fv(kRed);
    glBegin(GL_POINTS);
    glVertex3d(g_pick_point[0] / g_view_scale, g_pick_point[1] / g_view_scale, g_pick_point[2] / g_view_scale);
    glEnd();
    glEndList();
    // Marks the request as met, so the next frame does not compile the list again. Calling this
    // builder directly also switches the display on from 0.
    g_points_option = 1;
}

void gl_build_list_30()
{
    open_list(GL_LIST_CENTRE);
    glColor3fv(kRed);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    glVertex3dv(g_view_centre);
    glEnd();
    glEndList();
}

// The target model is one block over its whole grid in the target colour; pen 0 keeps its own
// colour for the work.
void gl_build_target_list()
{
    g_target_redraw = 0;
    // Deleted before the grid is checked, so a target without a usable grid leaves no old block
    // behind.
    if (glIsList(GL_LIST_TARGET))
        glDeleteLists(GL_LIST_TARGET, 1);
    const WorkModel* t = &g_target_work;
    if (t->nx < 2 || t->ny < 2 || t->nz < 2 || !t->coord_x)
        return;
    // Pen 0 is borrowed for the call below, so both fields must be put back on any way out after
    // this point.
    const uint32_t pen0 = g_colors.pen[0];
    const uint8_t shown0 = g_colors.pen_shown[0];
    g_colors.pen[0] = g_colors.base;
    g_colors.pen_shown[0] = 1;
    work_gl_build_block(t, 0, 0, t->nx - 1, 0, t->ny - 1, 0, t->nz - 1, GL_LIST_TARGET);
    g_colors.pen[0] = pen0;
    g_colors.pen_shown[0] = shown0;
}

void gl_call_list_if(uint32_t name)
{
    if (glIsList(name))
        glCallList(name);
}

void view_fixed_lists_stale()
{
    g_triad_redraw = 1;
    g_origin_axes_redraw = 1;
    g_target_redraw = 1;
    g_basic_redraw = 1;
    g_parts_redraw = 1;
    g_tool_redraw = 1;
    g_path_list_rebuild[0] = g_path_list_rebuild[1] = 1;
    // A point display that is off stays off; 1 and 2 both become 2.
    if (g_points_option > 0)
        g_points_option = 2;
}

void view_update_fixed_lists()
{
    if (g_target_redraw && g_base_display != 0)
        gl_build_target_list();
    if (g_target_work.nx == 0 && glIsList(GL_LIST_TARGET))
        glDeleteLists(GL_LIST_TARGET, 1);
    if (g_triad_redraw || !(s_triad_view == current_triad_view()))
        gl_build_list_01();
    if (g_origin_axes_redraw)
        gl_build_list_02();
    gl_update_part_lists_basic();
    view_update_path_lists();
    // The tool list comes before the part lists, whose built-in head shapes take their size from
    // gl_tool_last_ring_radius().
    gl_update_tool_list();
    gl_update_part_lists();
    if (g_points_option == 2)
        gl_build_list_28();
    // No request flag tracks the view centre, so this list is compiled anew on every update while
    // it is shown.
    if (g_settings.rotation_center_display)
        gl_build_list_30();
}
