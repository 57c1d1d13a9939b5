/*
 * Compiles the machine's parts and vices into display lists. gl_update_part_lists answers a single
 * request by running the head, table and vice builders in turn, while the basic models have a
 * request of their own. A builder opens its list, sets the part colour and draws the named file;
 * for some unnamed parts g_rot_type and the machine definition choose a built-in shape instead.
 * Those shapes are worked out in millimetres and converted as the last step by box_mm and
 * cylinder_mm.
 */
#include "view/parts_gl.h"

#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/settings.h"
#include "defs/stl.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/tool_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/work.h"

#include <algorithm>

double g_builtin_table_size = 80.0;

namespace {

void open_list(uint32_t name)
{
    if (glIsList(name))
        glDeleteLists(name, 1);
    glNewList(name, GL_COMPILE);
}

void part_material(uint32_t colour)
{
    // Colour and alpha are recorded in the list being compiled, so a change to either shows only
    // after a rebuild.
    float rgba[4];
    view_colour_rgba(colour, g_alpha_settings.machine, rgba);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
}

// A named part model file, by its own STL type; an empty name draws nothing.
void draw_model(const char* path, const double offset[3])
{
    if (path && path[0])
        stl_draw_file(stl_get_type(path), path, offset);
}

bool named(MachSlot slot) { return g_machine_models.names[slot][0] != '\0'; }

void draw_slot(MachSlot slot) { draw_model(g_machine_models.names[slot], g_machine_models.offsets[slot]); }

// A part list holding its named model, or nothing.
void slot_list(uint32_t name, uint32_t colour, MachSlot slot)
{
    open_list(name);
    part_material(colour);
    draw_slot(slot);
    glEndList();
}

// Millimetres to display units, in place.
void to_display(double p[3])
{
    for (int a = 0; a < 3; ++a)
        p[a] /= g_view_scale;
}

void box_mm(double lo[3], double hi[3])
{
    // Converts the caller's arrays in place. A caller that still needs the millimetre values has
    // to save them first, and must not pass the same arrays twice.
    to_display(lo), to_display(hi);
    gl_emit_box(lo, hi);
}

void cylinder_mm(double base[3], double radius, int axis, double length, int n)
{
    to_display(base);
    gl_emit_cylinder(base, radius / g_view_scale, axis, length / g_view_scale, n);
}

// The coordinate index a rotary table part turns about.
int table_axis(int list)
{
    const MachineDef& m = g_machine_def;
    // The builders share one split: type 1 puts both rotary axes in the head, type 2 both in the
    // table, type 3 the first in the head and the second in the table. Table 1 therefore turns
    // about the second axis for type 3 and about the first for type 2.
    if (list == GL_LIST_TABLE1)
        return g_rot_type == 3 ? m.rotary2_axis : m.rotary1_axis;
    return m.rotary2_axis;
}

// Extents of the current work's grid along a and along the axis after it; without a work a
// length of one display unit and 50 mm.
void work_extents(int a, double* lo, double* d, double* e)
{
    const WorkModel* w = g_work_defined ? &g_works[g_cur_work] : nullptr;
    if (!w || w->nx < 2 || !w->coord_x) {
        *lo = 0.0, *d = g_view_scale, *e = 50.0;
        return;
    }
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    const int b = (a + 1) % 3;
    *lo = coords[a][0];
    *d = coords[a][n[a] - 1] - coords[a][0];
    *e = coords[b][n[b] - 1] - coords[b][0];
}

void builtin_table(uint32_t list)
{
    const MachineDef& m = g_machine_def;
    const double T = g_builtin_table_size;
    const int a = table_axis(list);
    const double* c1 = m.table_position;
    const int type = list == GL_LIST_TABLE1 ? m.table_type : m.table2_type;
    if (type == 1 && list == GL_LIST_TABLE1) {
        // These are half widths: with T = 80 the slab is 352 mm across, or 512 mm along a
        // horizontal rotary axis.
        double hx = 2.2 * T, hy = 2.2 * T, cx = 0.0, cy = 0.0;
        if ((a == 0 || a == 1) && (g_rot_type == 2 || g_rot_type == 3)) {
            (a == 0 ? hx : hy) = 3.2 * T;
            cx = c1[0], cy = c1[1];
        }
        // With a table_position z of 0 the slab spans -40 to -20 for type 2, directly below the
        // second table's slab at -20 to 0. For type 3 it spans -20 to 0 itself.
        const double z0 = g_rot_type == 2 ? c1[2] - 40.0 : c1[2] - 20.0;
        double lo[3] = {cx - hx, cy - hy, z0}, hi[3] = {cx + hx, cy + hy, z0 + 20.0};
        // Saved before box_mm scales lo and hi, because the end discs are placed from the
        // millimetre values.
        const double box_lo = lo[a], box_hi = hi[a];
        box_mm(lo, hi);
        const double thick = 0.3 * T;
        double b1[3] = {c1[0], c1[1], c1[2]}, b2[3] = {c1[0], c1[1], c1[2]};
        b1[a] = box_lo - thick;
        b2[a] = box_hi;
        cylinder_mm(b1, 1.5 * T, a, thick, 20);
        cylinder_mm(b2, 1.5 * T, a, thick, 20);
    } else if (type == 1) {
        const double hx = a == 0 ? 3.2 * T : 2.2 * T, hy = a == 1 ? 3.2 * T : 2.2 * T;
        double lo[3] = {-hx, -hy, -20.0}, hi[3] = {hx, hy, 0.0};
        box_mm(lo, hi);
    } else if (type == 2 || type == 4) {
        double base[3] = {c1[0], c1[1], c1[2]};
        if (list == GL_LIST_TABLE1) {
            // For table 1 the coordinate along the axis is replaced, not shifted. Table 2 starts
            // 20 mm before table_position instead and takes its other coordinates from
            // display_origin, skipping indices outside 0 to 2.
            base[a] = g_rot_type == 2 ? -40.0 : -20.0;
        } else {
            base[a] -= 20.0;
            const int* pair = m.rotary2_others;
            for (int k = 0; k < 2; ++k)
                if (pair[k] >= 0 && pair[k] < 3)
                    base[pair[k]] = m.display_origin[pair[k]];
        }
        cylinder_mm(base, 2.2 * T, a, 20.0, 10);
    } else if (type == 3) {
        double lo, d, e;
        work_extents(a, &lo, &d, &e);
        // With lo = 0, d = 100 and e = 60, table 1 reaches from -100 to 200 and table 2 from -50
        // to 150, so the work sits in the middle. The end discs are then 6 mm thick with a radius
        // of 30 mm.
        const double start = list == GL_LIST_TABLE1 ? lo - d : lo - d / 2.0;
        const double length = list == GL_LIST_TABLE1 ? 3.0 * d : 2.0 * d;
        double base[3] = {c1[0], c1[1], c1[2]};
        base[a] = start;
        double prism[3] = {base[0], base[1], base[2]};
        // Four segments make a square bar. It gets its own copy of base because cylinder_mm
        // rescales the point it is given.
        cylinder_mm(prism, e / 6.0, a, length, 4);
        double d1[3] = {base[0], base[1], base[2]}, d2[3] = {base[0], base[1], base[2]};
        d1[a] = start - e / 10.0;
        d2[a] = start + length;
        cylinder_mm(d1, e / 2.0, a, e / 10.0, 20);
        cylinder_mm(d2, e / 2.0, a, e / 10.0, 20);
    }
}

} // namespace

void gl_build_list_03()
{
    g_basic_redraw = 0;
    const MachineModels& mm = g_machine_models;
    if (mm.basic_count <= 0) {
        if (glIsList(GL_LIST_BASIC))
            glDeleteLists(GL_LIST_BASIC, 1);
        return;
    }
    open_list(GL_LIST_BASIC);
    part_material(g_colors.basic);
    for (int k = 0; k < std::min(mm.basic_count, (int)MACH_MAX_BASIC); ++k)
        draw_model(mm.basic_names[k], mm.basic_offset);
    glEndList();
}

void gl_build_list_27()
{
    const MachineModels& mm = g_machine_models;
    if (mm.vice_count <= 0) {
        if (glIsList(GL_LIST_VICE))
            glDeleteLists(GL_LIST_VICE, 1);
        return;
    }
    open_list(GL_LIST_VICE);
    part_material(g_colors.vice);
    for (int k = 0; k < std::min(mm.vice_count, (int)MACH_MAX_VICE); ++k) {
        // Vices beyond the last offset share it: four vices with two offsets use entries 0, 1, 1,
        // 1. With no offsets the index falls back to 0.
        const int o = std::min(k, std::max(mm.vice_offset_count - 1, 0));
        draw_model(mm.vice_names[k], mm.vice_offsets[std::min(o, MACH_MAX_VICE_OFFSETS - 1)]);
    }
    glEndList();
}

void gl_build_lists_11_17()
{
    const MachineDef& m = g_machine_def;
    open_list(GL_LIST_HEAD);
    part_material(g_colors.head);
    if (named(MACH_SLOT_HEAD)) {
        draw_slot(MACH_SLOT_HEAD);
    } else if (g_rot_type == 2 && !named(MACH_SLOT_HEAD1) && m.head_type != 0) {
        // Half the box width, at least 50 mm: a ring radius of 20 gives 90, so a box 180 mm wide.
        const double h = std::max(50.0, 4.5 * gl_tool_last_ring_radius());
        const double z0 = m.tool_holder_offset;
        double lo[3] = {-h, -h, z0}, hi[3] = {h, h, z0 + 50.0};
        box_mm(lo, hi);
    }
    glEndList();
    // The list names and the slot numbers are stepped together, so X, Y and Z must stay
    // consecutive in both enumerations.
    for (int a = 0; a < 3; ++a)
        slot_list(GL_LIST_HEAD_X + a, g_colors.head_1axis, (MachSlot)(MACH_SLOT_HEAD_X + a));
    for (int a = 0; a < 3; ++a) {
        const uint32_t name = GL_LIST_HEAD_XY + a;
        const MachSlot slot = (MachSlot)(MACH_SLOT_HEAD_XY + a);
        // An unnamed two-axis part has its list removed, whereas an unnamed single-axis part keeps
        // a list that holds just the material.
        if (named(slot))
            slot_list(name, g_colors.head_2axis, slot);
        else if (glIsList(name))
            glDeleteLists(name, 1);
    }
}

void gl_build_list_18()
{
    const MachineDef& m = g_machine_def;
    open_list(GL_LIST_HEAD1);
    part_material(g_colors.head1);
    if (named(MACH_SLOT_HEAD1)) {
        draw_slot(MACH_SLOT_HEAD1);
    } else if (m.head1_type != 0 && (g_rot_type == 1 || g_rot_type == 3)) {
        const double R = gl_tool_last_ring_radius();
        const int a = m.rotary1_axis;
        if (a >= 0 && a < 3) {
            double base[3] = {0, 0, 0};
            // Type 1 starts the cylinder at R, type 3 centres it on zero: R = 20 gives 20 to 50 or
            // -15 to 15.
            base[a] = g_rot_type == 1 ? R : -0.75 * R;
            cylinder_mm(base, 1.5 * R, a, 1.5 * R, 20);
        }
    }
    glEndList();
}

void gl_build_list_19()
{
    const MachineDef& m = g_machine_def;
    if (g_rot_type != 1)
        return;
    open_list(GL_LIST_HEAD2);
    part_material(g_colors.head2);
    if (named(MACH_SLOT_HEAD2)) {
        draw_slot(MACH_SLOT_HEAD2);
    } else if (m.head2_type != 0) {
        const double R = gl_tool_last_ring_radius();
        const int a = m.rotary2_axis;
        if (a >= 0 && a < 3) {
            double base[3] = {-m.head_offset[0], -m.head_offset[1], -m.head_offset[2]};
            // Stepping back half the length centres the cylinder on the negated head offset.
            base[a] -= R / 2.0;
            cylinder_mm(base, R, a, R, 20);
        }
    }
    glEndList();
}

void gl_build_lists_21_24()
{
    slot_list(GL_LIST_TABLE, g_colors.table, MACH_SLOT_TABLE);
    for (int a = 0; a < 3; ++a)
        slot_list(GL_LIST_TABLE_X + a, g_colors.table_1axis, (MachSlot)(MACH_SLOT_TABLE_X + a));
}

void gl_build_list_25()
{
    open_list(GL_LIST_TABLE1);
    part_material(g_colors.table1);
    if (named(MACH_SLOT_TABLE1))
        draw_slot(MACH_SLOT_TABLE1);
    else if (g_rot_type == 2 || g_rot_type == 3)
        builtin_table(GL_LIST_TABLE1);
    glEndList();
}

void gl_build_list_26()
{
    if (g_rot_type != 2)
        return;
    open_list(GL_LIST_TABLE2);
    part_material(g_colors.table2);
    if (named(MACH_SLOT_TABLE2))
        draw_slot(MACH_SLOT_TABLE2);
    else
        builtin_table(GL_LIST_TABLE2);
    glEndList();
}

void gl_update_part_lists_basic()
{
    if (g_basic_redraw)
        gl_build_list_03();
}

void gl_update_part_lists()
{
    if (!g_parts_redraw)
        return;
    // There is no request per part, so a change to one of them recompiles the whole group below.
    g_parts_redraw = 0;
    gl_build_lists_11_17();
    gl_build_list_18();
    gl_build_list_19();
    gl_build_lists_21_24();
    gl_build_list_25();
    gl_build_list_26();
    gl_build_list_27();
}
