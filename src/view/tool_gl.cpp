/*
 * Compiles the tool's display list from private copies of the tool, so the GL work runs without
 * holding it. gl_update_tool_list takes the redraw requests and chooses between two paths:
 * gl_build_list_04 copies the current tool and compiles it, while gl_build_layout_tools refreshes
 * a table of copies by tool number and draws each at its offset. Both draw profiles through
 * emit_rings. Both also leave the current tool's copy in g_drawn and the cut state in
 * g_drawn_cut_on, which the accessors and the next rebuild decision read.
 */
#include "view/tool_gl.h"

#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "geom/stl_facet.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "defs/run_state.h"
#include "work/cut_step.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Owns its rings and facets, so it stays usable after the global tool changes. ToolDrawing holds
// only the counts and indices; points must be read together with its ring_points.
struct ToolCopy {
    ToolDrawing d{};
    std::vector<double> points;     // rings x ring_points x 3
    std::vector<StlFacet> facets;   // imported model
    int pen = 0;
    double arbor_shift = 0.0;
};

ToolCopy g_drawn;
// Starts at -1 to differ from a cut state of 0 or 1, so the first update builds the list without a
// request.
int g_drawn_cut_on = -1;
// Tools of the gang layout as list 4 last showed them, by tool number.
std::vector<ToolCopy> g_layout_drawn;
// Tells which variant was built last, so that a switch between layout and plain forces a rebuild.
bool g_layout_shown = false;

// Copies the current tool's records and rings; the caller holds the tool.
void copy_current(ToolCopy* c)
{
    ToolDrawing& d = c->d;
    // Layout entries are reused from build to build; resetting the record here and clearing both
    // vectors below keeps a former tool's shape from surviving.
    d = ToolDrawing{};
    // An STL tool counts as defined even when its own flag is not set, but tool number 0 does not.
    d.defined = g_cur_tool_no > 0 && (g_cur_tool.defined || g_cur_tool.type == TOOL_STL);
    d.length = g_tool_gauge_length;
    d.radius = g_cur_tool_radius;
    d.cap_base = (double)g_cur_tool_length.value[0] == d.length;
    c->pen = g_cur_tool_pen;
    c->arbor_shift = g_cur_arbor_shift;
    c->points.clear();
    c->facets.clear();
    if (d.defined && g_cur_tool.type == TOOL_STL && g_tool_model.facets && g_tool_model.count > 0) {
        d.imported = 1;
        c->facets.assign(g_tool_model.facets, g_tool_model.facets + g_tool_model.count);
    }
    // Both clamps keep the copy inside the fixed-size profile mesh, whatever the counts say.
    const int rings = std::clamp(g_profile_count, 0, (int)TOOL_PROFILE_MAX);
    const int per = std::clamp(g_profile_ring_points, 0, (int)TOOL_PROFILE_RING);
    // Two rings are the least that make a band, and three points the least that enclose an area.
    if (d.defined && g_profile_mesh && rings >= 2 && per >= 3) {
        d.rings = rings;
        d.ring_points = per;
        // The cutting part ends at the first point past it, the shank at the first past the tool.
        d.flute_end = g_profile_cut_count;
        d.shank_end = g_profile_tool_count;
        c->points.resize((size_t)rings * per * 3);
        // The source keeps its rows TOOL_PROFILE_RING apart, while the copy is packed: with 36
        // points per ring, point 5 of ring 2 starts at (2 x 36 + 5) x 3 = 231.
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < per; ++j)
                std::copy(g_profile_mesh[i * TOOL_PROFILE_RING + j], g_profile_mesh[i * TOOL_PROFILE_RING + j] + 3,
                          &c->points[((size_t)i * per + j) * 3]);
    }
}

// Copies what list 4 shows while the tool is held, so that a cutting step that switches the
// current tool never changes it halfway.
void copy_tool(ToolCopy* c)
{
    work_tool_list_begin();
    copy_current(c);
    work_tool_list_end();
}

void material(uint32_t colour, float alpha)
{
    float rgba[4];
    view_colour_rgba(colour, alpha, rgba);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Leaves the list open: GL calls are recorded, not executed, until the caller's glEndList.
void open_tool_list()
{
    if (glIsList(GL_LIST_TOOL))
        glDeleteLists(GL_LIST_TOOL, 1);
    glNewList(GL_LIST_TOOL, GL_COMPILE);
}

// The rings of a tool as quads with the end cap, shifted by shift (mm). banded: the band colour
// at the flute end of a tool whose selection radius is 0; otherwise only the flute and shank
// colour changes.
void emit_rings(const ToolCopy& c, const double shift[3], uint32_t base, bool banded)
{
    const ToolDrawing& d = c.d;
    const double s = g_view_scale;
    const float alpha = g_alpha_settings.tool;
    auto P = [&](int i, int j, double out[3]) {
        // The modulo makes j = ring_points return the first point again, which closes the ring.
        const double* p = &c.points[((size_t)i * d.ring_points + (size_t)(j % d.ring_points)) * 3];
        for (int a = 0; a < 3; ++a)
            out[a] = (p[a] + shift[a]) / s;
    };
    for (int i = 0; i + 1 < d.rings; ++i) {
        if (d.radius != 0.0 || !banded) {
            // Band i joins rings i and i + 1, so with flute_end 5 the colour changes at band 4. A
            // material stays in force until the next change.
            if (i == d.flute_end - 1)
                material(g_colors.tool_side, alpha);
            if (i == d.shank_end - 1)
                material(g_colors.arbor, alpha);
        } else {
            // Only this one band is blended at half strength; the next band restores the full
            // alpha. In display mode 2 the tool's own alpha is halved and blending stays on
            // afterwards.
            if (i == d.flute_end - 1) {
                glEnable(GL_BLEND);
                material(g_colors.tool_side, g_tool_display == 2 ? 0.5f * alpha : 0.5f);
            }
            if (i == d.flute_end) {
                if (g_tool_display != 2)
                    glDisable(GL_BLEND);
                material(g_colors.tool_side, alpha);
            }
            // Tested after the flute, so the arbor colour wins when both ends fall on the same
            // ring.
            if (i == d.shank_end - 1)
                material(g_colors.arbor, alpha);
        }
        glBegin(GL_QUADS);
        for (int j = 0; j < d.ring_points; ++j) {
            double q[4][3], d1[3], d2[3], n[3];
            P(i, j, q[0]), P(i, j + 1, q[1]), P(i + 1, j + 1, q[2]), P(i + 1, j, q[3]);
            // The normal comes from the diagonals, which still span a plane when one ring has
            // shrunk to a point and two corners coincide.
            for (int a = 0; a < 3; ++a)
                d1[a] = q[2][a] - q[0][a], d2[a] = q[3][a] - q[1][a];
            cross(d1, d2, n);
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A band without area keeps a zero normal instead of being divided by zero.
            if (len > 0.0)
                n[0] /= len, n[1] /= len, n[2] /= len;
            glNormal3dv(n);
            for (auto& v : q)
                glVertex3dv(v);
        }
        glEnd();
    }
    // Otherwise the cap keeps the material of the last band.
    if (d.cap_base)
        material(base, alpha);
    glNormal3d(0.0, 0.0, 1.0);
    glBegin(GL_POLYGON);
    for (int j = 0; j <= d.ring_points; ++j) {
        double v[3];
        P(d.rings - 1, j, v);
        glVertex3dv(v);
    }
    glEnd();
}

void compile(const ToolCopy& c, int cut_on)
{
    const ToolDrawing& d = c.d;
    const double s = g_view_scale;
    double shift[3];
    // Moves the tool back along its axis by the gauge length: length 100 with axis (0, 0, 1)
    // shifts every point by -100 in z.
    for (int a = 0; a < 3; ++a)
        shift[a] = -d.length * g_default_tool_axis[a];
    const float alpha = g_alpha_settings.tool;
    const int pen = c.pen >= 0 && c.pen < COLOR_PEN_COUNT ? c.pen : 0;
    const uint32_t base = !cut_on ? g_colors.background
                          : g_settings.tool_top_color_mode == 0 ? g_colors.pen[pen] : g_colors.tool_top;
    open_tool_list();
    material(base, alpha);
    if (d.imported) {
        for (const StlFacet& f : c.facets) {
            glBegin(GL_POLYGON);
            glNormal3dv(f.normal);
            for (int v = 0; v < 3; ++v)
                glVertex3d((f.tri[3 * v] + shift[0]) / s, (f.tri[3 * v + 1] + shift[1]) / s,
                           (f.tri[3 * v + 2] + shift[2]) / s);
            glEnd();
        }
    }
    // Not an alternative to the facets: an imported tool that also has rings gets both.
    if (d.rings >= 2)
        emit_rings(c, shift, base, true);
    glEndList();
}

bool layout_tool(int32_t t)
{
    return t >= 0 && t <= TOOL_LAYOUT_MAX && t <= g_max_tool && g_tools && g_tools[t].defined;
}

// The tools of the layout as they stand. Other tools are made current only while no run is
// active: the worker reads the current tool between its cutting steps, so during a run only the
// current tool is copied afresh and the others keep the rings of their last copy.
void copy_layout_tools(int32_t cur)
{
    // Sized for every layout number so that copies can be indexed by tool number. Resizing to the
    // same size keeps the older copies, which a build during a run depends on.
    g_layout_drawn.resize(TOOL_LAYOUT_MAX + 1);
    const int32_t count = std::min<int32_t>(g_layout_count, TOOL_LAYOUT_MAX + 1);
    work_tool_list_begin();
    // Number 0 is copied even when the table has no such tool: copy_current then marks the entry
    // undefined and empties it.
    if (layout_tool(cur) || cur == 0)
        copy_current(&g_layout_drawn[(size_t)cur]);
    if (g_run_mode.load() == 0) {
        for (int32_t n = 0; n < count; ++n) {
            const int32_t t = g_layout_tools[n];
            if (t == cur || !layout_tool(t))
                continue;
            tool_select_for_look(t, 0.0);
            // copy_current reads this number for its defined test, so it is set for the copy and
            // put back straight after.
            g_cur_tool_no = t;
            copy_current(&g_layout_drawn[(size_t)t]);
            g_cur_tool_no = cur;
        }
        // Puts the original tool back before the hold ends, so the temporary selections stay
        // inside it.
        tool_select(cur, g_work_pitch);
        // The selections above asked for this very list.
        g_tool_redraw = 0;
        g_profile_redraw = 0;
    }
    work_tool_list_end();
}

} // namespace

void gl_build_list_04()
{
    ToolCopy c;
    copy_tool(&c);
    g_drawn_cut_on = g_cut_on;
    g_drawn = std::move(c);
    // The empty copy has already replaced g_drawn, so the accessors report no tool, and deleting
    // the list stops the old one from being drawn.
    if (!g_drawn.d.defined) {
        if (glIsList(GL_LIST_TOOL))
            glDeleteLists(GL_LIST_TOOL, 1);
        return;
    }
    compile(g_drawn, g_drawn_cut_on);
}

void gl_build_layout_tools()
{
    const int32_t cur = g_cur_tool_no;
    // Cleared before the copy, so that a request raised after it during a run survives until the
    // next update.
    g_tool_redraw = 0;
    g_profile_redraw = 0;
    copy_layout_tools(cur);
    g_drawn_cut_on = g_cut_on;
    g_layout_shown = true;
    // A current tool outside the layout table gives an empty drawing, and its length then counts
    // as 0.
    const bool cur_in = cur >= 0 && cur < (int32_t)g_layout_drawn.size();
    g_drawn = cur_in ? g_layout_drawn[(size_t)cur] : ToolCopy{};
    const double length = g_drawn.d.length;
    double base[3];
    if (g_rot_type == 1) {
        for (int a = 0; a < 3; ++a)
            base[a] = -g_machine_def.head_position[a] - g_machine_def.head_offset[a];
        // This rotary type takes the length along z alone: a head position of 200, offset 0 and
        // length 100 give a base of -300.
        base[2] -= length;
    } else {
        for (int a = 0; a < 3; ++a)
            base[a] = -length * g_default_tool_axis[a];
    }
    const float alpha = g_alpha_settings.tool;
    const bool pen_mode = g_settings.tool_top_color_mode == 0;
    const int pen = g_drawn.pen >= 0 && g_drawn.pen < COLOR_PEN_COUNT ? g_drawn.pen : 0;
    open_tool_list();
    const int32_t count = std::min<int32_t>(g_layout_count, TOOL_LAYOUT_MAX + 1);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t t = g_layout_tools[n];
        if (!layout_tool(t) || t >= (int32_t)g_layout_drawn.size())
            continue;
        const ToolCopy& c = g_layout_drawn[(size_t)t];
        // Facets are not drawn here, so an imported tool without rings is left out of the layout.
        if (!c.d.defined || c.d.rings < 2)
            continue;
        double shift[3];
        // With base -100, offset 50, arbor shift 10 and an axis component of 1, the tool lands at
        // -60.
        for (int a = 0; a < 3; ++a)
            shift[a] = base[a] + g_layout_offsets[t][a] - c.arbor_shift * g_default_tool_axis[a];
        const uint32_t colour = pen_mode ? g_colors.pen[pen] : t == cur ? g_colors.tool_top : g_colors.arbor;
        material(colour, alpha);
        emit_rings(c, shift, colour, false);
    }
    glEndList();
}

bool gl_tool_layout_wanted()
{
    const int32_t cur = g_cur_tool_no;
    // The range check on cur must come before it indexes g_layout_member.
    return g_layout_count > 0 &&
           (cur == 0 || (cur > 0 && cur <= TOOL_LAYOUT_MAX && g_layout_member[cur]));
}

void gl_update_tool_list()
{
    // Both requests are taken, so that a tool change after this point raises them again.
    const bool tool = g_tool_redraw.exchange(0) != 0;
    const bool profile = g_profile_redraw.exchange(0) != 0;
    const bool layout = gl_tool_layout_wanted();
    if (!tool && !profile && g_cut_on == g_drawn_cut_on && layout == g_layout_shown)
        return;
    if (layout) {
        gl_build_layout_tools();
    } else {
        // The layout builder sets this flag itself; the plain one does not touch it, so it is
        // cleared here.
        g_layout_shown = false;
        gl_build_list_04();
    }
}

const ToolDrawing& gl_tool_drawing() { return g_drawn.d; }

double gl_tool_last_ring_radius()
{
    const ToolDrawing& d = g_drawn.d;
    if (d.rings < 1 || g_drawn.points.empty())
        return 0.0;
    // The x of the ring's first point serves as the radius, which holds while rings are centred on
    // z and start on the x axis.
    return g_drawn.points[(size_t)(d.rings - 1) * d.ring_points * 3];
}
