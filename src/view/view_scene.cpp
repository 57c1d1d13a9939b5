/*
 * Draws a frame of the 3D view with fixed-function OpenGL and display lists, and prepares what
 * that needs: list names, read-back size, projection and light. For offscreen images the context
 * comes first, since it reserves the names and sets the sizes; the projection must be in place
 * before view_render_scene runs. That function computes the machine shifts, refreshes stale lists,
 * then draws the overlay, the table side and the head side. Both sides start from the same base
 * transform, so the work goes with the table and the tool with the head. Machine positions are
 * millimetres and are divided by g_view_scale before they reach a matrix.
 */
#include "view/view_scene.h"

#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "kin/kin_axes.h"
#include "kin/kin_display.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/path_gl.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <cmath>

uint32_t g_gl_list_base = 0;

int g_tool_display = 1;
int g_machine_display = 1;
int g_work_display = 1;
int g_base_display = 0;

ReadbackSize g_readback_size = {0, 0, 0, 0};

double g_view_table_shift[3] = {0.0, 0.0, 0.0};
double g_view_head_shift[3] = {0.0, 0.0, 0.0};
double g_view_table_shift_gl[3] = {0.0, 0.0, 0.0};
double g_view_head_shift_gl[3] = {0.0, 0.0, 0.0};

int g_view_work_busy = 0;
int g_view_spun_axis = 0;
double g_view_tool_spin = 0.0;
// While this is null, gl_read_pixels takes the image from the offscreen context.
bool (*g_view_window_read)(unsigned format, uint8_t* buf) = nullptr;

namespace {

void gl_rotate(double angle, double x, double y, double z) { glRotated(angle, x, y, z); }

} // namespace

// An axis that moves the table shifts the table side by minus its position, any other axis the
// head side by its position; the gang-layout offset of the current tool moves the head side.
void view_compute_shifts()
{
    for (int a = 0; a < 3; ++a) {
        // Each axis belongs to one side, and the other side is set to zero so that no shift
        // survives from an earlier machine definition.
        if (g_machine_def.table_moves[a]) {
            g_view_table_shift[a] = -g_mach_pos[a];
            g_view_head_shift[a] = 0.0;
        } else {
            g_view_head_shift[a] = g_mach_pos[a];
            g_view_table_shift[a] = 0.0;
        }
        // The matrices work in display units: at a scale of 500, 250 mm become 0.5.
        g_view_table_shift_gl[a] = g_view_table_shift[a] / g_view_scale;
        g_view_head_shift_gl[a] = g_view_head_shift[a] / g_view_scale;
    }
    // The tool number is checked before it indexes the layout tables. The offset goes into the
    // display-unit shift alone; g_view_head_shift keeps the plain axis position.
    int t = g_cur_tool_no;
    if (t >= 0 && t <= TOOL_LAYOUT_MAX && g_layout_member[t])
        for (int a = 0; a < 3; ++a)
            g_view_head_shift_gl[a] -= g_layout_offsets[t][a] / g_view_scale;
}

void view_colour_rgba(uint32_t c, float alpha, float out[4])
{
    out[0] = (float)color_red(c) / 255.0f;
    out[1] = (float)color_green(c) / 255.0f;
    out[2] = (float)color_blue(c) / 255.0f;
    out[3] = alpha;
}

namespace {

// State 2 is the see-through one. The other states switch blending off explicitly, so that none
// carries over from the part drawn before.
void set_blending(int mode)
{
    if (mode == 2)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

} // namespace

bool gl_reserve_list_names()
{
    // The kinematics turn the GL matrix for the axis orientation code through this hook.
    g_kin_gl_rotate = gl_rotate;
    // The names form one contiguous block, so g_gl_list_base is enough to address them. 0 means
    // that OpenGL could not reserve it.
    GLuint base = glGenLists((GLsizei)GL_LIST_NAME_COUNT);
    if (base == 0)
        return false;
    g_gl_list_base = base;
    // New names stand for empty lists, so the fixed lists have to be marked for rebuilding.
    view_fixed_lists_stale();
    return true;
}

void view_set_readback_size(int width, int height)
{
    // One negative side makes both zero, a size gl_read_pixels refuses.
    if (width < 0 || height < 0)
        width = height = 0;
    g_readback_size.width = width;
    g_readback_size.height = height;
    // Rows of 3-byte pixels are padded to a multiple of 4: a width of 101 gives 303 bytes and a
    // stride of 304. The 64-bit cast keeps large sizes from overflowing.
    g_readback_size.stride = ((int64_t)width * 3 + 3) / 4 * 4;
    g_readback_size.image_size = g_readback_size.stride * height;
    view_set_view_size(width, height);
}

bool gl_create_offscreen_context(int width, int height)
{
    // Must be asked before the open call, which would hide whether a context existed. Display
    // lists belong to their context, so a new one needs new names even when a base is already set.
    bool fresh = !gl_offscreen_is_open();
    if (!gl_offscreen_open(width, height))
        return false;
    // Without list names nothing could be drawn, so the context is closed again before reporting
    // failure.
    if ((fresh || g_gl_list_base == 0) && !gl_reserve_list_names()) {
        gl_offscreen_close();
        return false;
    }
    view_set_readback_size(width, height);
    g_view_aspect = (double)width / (double)height;
    return true;
}

void view_light_position(int code, float out[4])
{
    // The direction for codes that no branch below takes, such as 0 or 2.
    float x = 0.5f, y = 0.5f, z = 1.0f;
    if (code == 1 || (code >= 3 && code <= 9)) {
        x = -0.5f;
    } else if (code == 10 || code == 12) {
        x = 1.0f, y = 0.5f, z = 0.5f;
    } else if (code == 11 || code == 13) {
        x = 0.5f, y = -1.0f, z = 0.5f;
    } else if (code >= 30 && code <= 33) {
        x = -0.5f, y = -1.0f, z = 0.5f;
    }
    // A fourth component of 0 makes this a directional light: x, y and z give the direction
    // towards it, and distance plays no part.
    out[0] = x, out[1] = y, out[2] = z, out[3] = 0.0f;
}

// Multiplies onto the current matrix, so the caller must have selected the projection matrix and
// loaded the identity. The parallel view is 2 units high, which view_screen_to_model_delta relies
// on. At eye distance 4 and 30 degrees the perspective shows about 2.14 units there, so switching
// changes the size little.
void view_set_projection()
{
    if (g_view_perspective) {
        gluPerspective(g_view_fov, g_view_aspect, 0.01, 15.0);
        g_view_tan_half_fov = std::tan(g_view_fov / 2.0 * M_PI / 180.0);
    } else {
        glOrtho(-g_view_aspect, g_view_aspect, -1.0, 1.0, 0.01, 15.0);
    }
}

// OpenGL applies the last call to a vertex first: the centre moves to the origin, the axis code,
// azimuth and tilt turn the model, then it is moved back, scaled and placed before the eye. The
// centre thus lands on the view axis at every zoom: for c[0] = 0.2 and zoom 3, 0.6 - 0.6 = 0.
// Changing the order would make the model swing or drift when it is turned or zoomed.
void view_apply_transform()
{
    const double z = g_view_zoom;
    const double* c = g_view_centre;
    glTranslated(-c[0] * z, -c[1] * z, g_view_eye_distance - c[2] * z);
    glScaled(z, z, z);
    glTranslated(c[0], c[1], c[2]);
    glRotated(-g_view_tilt, 1.0, 0.0, 0.0);
    glRotated(g_view_azimuth, 0.0, 0.0, 1.0);
    if (g_axis_direction > 0)
        kin_axis_code_gl();
    glTranslated(-c[0], -c[1], -c[2]);
}

namespace {

// Turns about a rotary axis through a centre given in millimetres.
void rotate_about(const double centre_mm[3], double angle, const double axis[3])
{
    // Both translations use the same centre, so a point on the axis stays where it is. The axis
    // may have any non-zero length, as glRotated normalises it.
    const double s = g_view_scale;
    glTranslated(centre_mm[0] / s, centre_mm[1] / s, centre_mm[2] / s);
    glRotated(angle, axis[0], axis[1], axis[2]);
    glTranslated(-centre_mm[0] / s, -centre_mm[1] / s, -centre_mm[2] / s);
}

void translate(double x, double y, double z) { glTranslated(x, y, z); }

// The rotary angles of this frame, signed by the controller's reverse settings. While the spin
// animation runs, the spun axis turns on by 10 degrees a step; the table axis of a MIX machine
// always carries the animation's turn.
void rotary_angles(double* a1, double* a2)
{
    // At step 0 the turn is zero as well, so a stopped animation leaves the plain machine
    // positions.
    const int spun = g_spin_anim_step >= 1 ? g_view_spun_axis : 0;
    const double turn = 10.0 * g_spin_anim_step;
    *a1 = kin_axis_sign(1) * (g_mach_pos[3] + (spun == 3 ? turn : 0.0));
    *a2 = kin_axis_sign(2) * (g_mach_pos[4] + (spun == 4 || g_rot_type == 3 ? turn : 0.0));
}

// Keeps the table and its rotary parts still on the screen: the inverse of the table turns.
void follow_rotary_table()
{
    double a1, a2;
    rotary_angles(&a1, &a2);
    const MachineDef& m = g_machine_def;
    if (g_rot_type == 2) {
        // draw_table_side turns by -a1 and then by -a2, so the inverse needs a2 first and a1
        // second. Swapping them would leave a remaining turn whenever both angles are non-zero.
        rotate_about(m.display_origin, a2, m.rotary2_vector);
        rotate_about(m.table_position, a1, m.rotary1_vector);
    } else if (g_rot_type == 3) {
        rotate_about(m.table_position, a2, m.rotary2_vector);
    }
}

// Table side: the parts carried by single table axes, the table, its rotary parts and vices.
void draw_table_side(int machine_mode)
{
    const double* T = g_view_table_shift_gl;
    const MachineModels& mm = g_machine_models;
    // Even with the machine hidden the shift and the turns below are applied, because the work and
    // the vice are drawn with this matrix. It is left changed for the caller, which pushes before
    // and pops after.
    if (machine_mode < 1) {
        translate(T[0], T[1], T[2]);
    } else {
        for (int a = 0; a < 3; ++a) {
            // A part of a single axis moves by that axis alone, so each is shifted and taken back
            // before the full table shift is applied.
            if (!mm.names[MACH_SLOT_TABLE_X + a][0])
                continue;
            double t[3] = {0, 0, 0};
            t[a] = T[a];
            translate(t[0], t[1], t[2]);
            gl_call_list_if(GL_LIST_TABLE_X + a);
            translate(-t[0], -t[1], -t[2]);
        }
        translate(T[0], T[1], T[2]);
        gl_call_list_if(GL_LIST_TABLE);
    }
    double a1, a2;
    rotary_angles(&a1, &a2);
    const MachineDef& m = g_machine_def;
    if (g_rot_type == 2) {
        // Table turns carry a minus sign and head turns a plus, matching the signs of the shifts
        // in view_compute_shifts.
        rotate_about(m.table_position, -a1, m.rotary1_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_TABLE1);
        // This turn comes on top of the first, so the second table is carried round by the first
        // one.
        rotate_about(m.display_origin, -a2, m.rotary2_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_TABLE2);
        gl_call_list_if(GL_LIST_VICE);
    } else if (g_rot_type == 3) {
        rotate_about(m.table_position, -a2, m.rotary2_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_TABLE1);
        gl_call_list_if(GL_LIST_VICE);
    } else if (g_rot_type == 1) {
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_TABLE1);
        gl_call_list_if(GL_LIST_VICE);
    }
}

// Head side: single-axis head parts with the two-axis part that shares the axis, the head,
// the head rotary parts.
void draw_head_side(int machine_mode)
{
    const double* H = g_view_head_shift_gl;
    const MachineModels& mm = g_machine_models;
    if (machine_mode >= 1) {
        // Two-axis parts under each axis: XY along Y else ZX along Z; XY along X else YZ along Z;
        // ZX along X else YZ along Y.
        static const int pair_slot[3][2] = {{0, 2}, {0, 1}, {2, 1}};
        // The loop's own axis is already in t, so just the other axis of the pair is added: under
        // X, the XY part gets Y and the ZX part gets Z.
        static const int pair_axis[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        for (int a = 0; a < 3; ++a) {
            if (!mm.names[MACH_SLOT_HEAD_X + a][0])
                continue;
            double t[3] = {0, 0, 0};
            t[a] = H[a];
            translate(t[0], t[1], t[2]);
            gl_call_list_if(GL_LIST_HEAD_X + a);
            for (int k = 0; k < 2; ++k) {
                const int slot = pair_slot[a][k];
                if (!mm.names[MACH_SLOT_HEAD_XY + slot][0])
                    continue;
                double u[3] = {0, 0, 0};
                u[pair_axis[a][k]] = H[pair_axis[a][k]];
                translate(u[0], u[1], u[2]);
                gl_call_list_if(GL_LIST_HEAD_XY + slot);
                translate(-u[0], -u[1], -u[2]);
                // The first named pair wins, so an axis carries at most one two-axis part.
                break;
            }
            translate(-t[0], -t[1], -t[2]);
        }
    }
    // From here the matrix is not restored: view_render_scene draws the tool with it, so the
    // head's shift and turns reach the tool even when the machine is hidden.
    translate(H[0], H[1], H[2]);
    if (machine_mode >= 1)
        gl_call_list_if(GL_LIST_HEAD);
    double a1, a2;
    rotary_angles(&a1, &a2);
    const MachineDef& m = g_machine_def;
    if (g_rot_type == 1) {
        rotate_about(m.head_position, a1, m.rotary1_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_HEAD1);
        // Applied after the first turn, so the second head part follows the first one's tilt.
        rotate_about(m.head_centre, a2, m.rotary2_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_HEAD2);
    } else if (g_rot_type == 3) {
        rotate_about(m.head_position, a1, m.rotary1_vector);
        if (machine_mode >= 1)
            gl_call_list_if(GL_LIST_HEAD1);
    } else if (g_rot_type == 2 && machine_mode >= 1) {
        gl_call_list_if(GL_LIST_HEAD1);
    }
}

} // namespace

void view_render_scene(WorkModel* work, int work_index, uint32_t* list_ids)
{
    // Light fixed to the viewer, table and head shifts of this frame.
    float light_pos[4];
    view_light_position(g_axis_direction, light_pos);
    view_compute_shifts();

    glEnable(GL_CULL_FACE);
    // The zoom scales the normals too; without renormalising, brightness would change with the
    // zoom.
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    // glLightfv transforms the position by the matrix current at that moment, so the identity here
    // is what keeps the light with the viewer.
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Out-of-date lists.
    if (work && list_ids && !g_view_work_busy)
        work_gl_update_if_stale(work, work_index, list_ids);
    // Runs even while g_view_work_busy holds back the work's own lists, which are then drawn as
    // they last were.
    view_update_fixed_lists();

    float bg[4];
    view_colour_rgba(g_colors.background, 1.0f, bg);
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    glViewport(0, 0, g_readback_size.width, g_readback_size.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    // Overlay in normalised device coordinates: the orientation triad (list 1).
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The projection set by the caller is saved and restored around the overlay, since the 3D part
    // below still needs it.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    if (g_view_zoom_box && g_view_zoom_box_corner)
        gl_draw_drag_rect();
    gl_call_list_if(GL_LIST_TRIAD);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glLoadIdentity();

    glEnable(GL_LIGHTING);
    view_apply_transform();
    // The table shift lies between these turns and those of draw_table_side, so the rotary parts
    // stand fully still just when g_view_follow_table is set too.
    if (g_view_follow_rotary)
        follow_rotary_table();
    if (g_view_follow_table)
        translate(-g_view_table_shift_gl[0], -g_view_table_shift_gl[1], -g_view_table_shift_gl[2]);
    if (g_settings.rotation_center_display) {
        glDisable(GL_LIGHTING);
        gl_call_list_if(GL_LIST_CENTRE);
        glEnable(GL_LIGHTING);
    }

    const int machine_mode = g_machine_display;
    set_blending(machine_mode);
    if (machine_mode >= 1 && g_machine_models.basic_count > 0)
        gl_call_list_if(GL_LIST_BASIC);

    // Table side: everything the table carries moves with the table shift.
    glPushMatrix();
    draw_table_side(machine_mode);
    // The axes that follow are drawn opaque even when the machine is see-through.
    if (machine_mode == 2)
        glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    if (g_settings.basic_axis)
        gl_call_list_if(GL_LIST_AXES);
    glEnable(GL_LIGHTING);

    if (g_work_display > 0 && work && list_ids) {
        set_blending(g_work_display);
        if (g_work_display_style != 0)
            glDisable(GL_LIGHTING);
        else
            glEnable(GL_LIGHTING);
        // The work lies a little deeper than it is drawn, so that the picked point and the paths
        // on its surface show whole however steeply the surface is seen.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(3.0f, 2.0f);
        work_gl_call_lists(work, list_ids);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (g_base_display > 0) {
        set_blending(g_base_display);
        glEnable(GL_LIGHTING);
        if (g_target_work.nx > 0)
            gl_call_list_if(GL_LIST_TARGET);
    }
    // Paths and the picked point are drawn before the pop, in the table's frame, so they stay on
    // the work as it shifts and turns.
    view_call_path_lists();
    if (g_points_option > 0) {
        glDisable(GL_LIGHTING);
        // Lets the mark show where its depth equals what is already drawn; the default comparison
        // is put back afterwards.
        glDepthFunc(GL_LEQUAL);
        gl_call_list_if(GL_LIST_PICK);
        glDepthFunc(GL_LESS);
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();

    // Head side and the tool.
    set_blending(machine_mode);
    draw_head_side(machine_mode);
    if (g_tool_display > 0) {
        set_blending(g_tool_display);
        // Comes after the head's shift and turns, so the tool spins about its own axis in its
        // present position.
        if (g_view_tool_spin != 0.0)
            glRotated(g_view_tool_spin, g_default_tool_axis[0], g_default_tool_axis[1], g_default_tool_axis[2]);
        gl_call_list_if(GL_LIST_TOOL);
    }
    glDisable(GL_BLEND);
    glLoadIdentity();
}

// Returns the index into g_mach_pos that rotary_angles advances, or 0 for none. The first rotary
// axis wins when both spin, except with g_rot_type 3, where the second one is on the table and the
// first on the head.
int view_spun_axis(int table_type, int table2_type, int rotation1, int rotation2)
{
    const bool first = table_type == 4 || rotation1;
    if (!first && table2_type != 4 && !rotation2)
        return 0;
    if (g_rot_type == 3)
        return 4;
    return first ? 3 : 4;
}

void gl_draw_drag_rect()
{
    const double* c = g_view_zoom_box_ndc;
    // Both coordinates must match to skip drawing; a box with no width or no height still shows as
    // a line.
    if (c[0] == c[2] && c[1] == c[3])
        return;
    glColor3d(1.0, 0.0, 0.0);
    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    // With both matrices at identity, z = -1 is the nearest depth, so the scene drawn later cannot
    // cover the band.
    glVertex3d(c[0], c[1], -1.0);
    glVertex3d(c[2], c[1], -1.0);
    glVertex3d(c[2], c[3], -1.0);
    glVertex3d(c[0], c[3], -1.0);
    glEnd();
    glLineWidth(1.0f);
}

bool gl_read_pixels(unsigned format, uint8_t* buf)
{
    // buf must hold g_readback_size.image_size bytes, padding included: 101 x 50 pixels need 304 *
    // 50 = 15200.
    if (g_readback_size.width <= 0 || g_readback_size.height <= 0 || !buf)
        return false;
    if (g_view_window_read)
        return g_view_window_read(format, buf);
    return gl_offscreen_read(format, buf, g_readback_size.stride);
}

// The format is handed on unchanged by gl_read_pixels, which is right as long as these values
// agree.
static_assert(VIEW_READ_RGB == GL_RGB && VIEW_READ_BGR == GL_BGR, "read-back orders are the GL codes");
