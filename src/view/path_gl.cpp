/*
 * Turns recorded tool paths into display lists and calls them in the frame. view_update_path_lists
 * asks g_view_path_run for a fresh record, gl_build_path_list compiles it through gl_draw_path,
 * and view_call_path_lists shows the result. Index 0 of the shared arrays belongs to list 31 and
 * index 1 to list 32; the same index is passed on as norot.
 */
#include "view/path_gl.h"

#include "defs/colors.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool_select.h"
#include "plat/gl_offscreen.h"
#include "view/view_scene.h"

uint8_t g_path_list_rebuild[2] = {0, 0};
int64_t g_path_list_time[2] = {-1, -1};
int (*g_view_path_run)(int norot, PathDrawing* out) = nullptr;

void gl_draw_path(const PathDrawing& path)
{
    if (path.points_shown)
        glPointSize(3.0f);
    for (const PathPrim& p : path.prims) {
        // A primitive whose vertices would run past the array is skipped. The 64-bit sum keeps
        // first + count from wrapping.
        if (p.first + (uint64_t)p.count > path.vertices.size() / 3)
            continue;
        if (p.kind == PATH_PRIM_STRIP) {
            if (p.stippled) {
                glEnable(GL_LINE_STIPPLE);
                glLineStipple(1, 0xF0F0);
            } else {
                glDisable(GL_LINE_STIPPLE);
            }
        }
        glColor3fv(p.colour);
        glBegin(p.kind == PATH_PRIM_POINTS ? GL_POINTS : GL_LINE_STRIP);
        for (uint32_t i = 0; i < p.count; ++i)
            glVertex3dv(&path.vertices[(size_t)(p.first + i) * 3]);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
}

void gl_build_path_list(int norot, const PathDrawing& path)
{
    g_path_list_time[norot ? 1 : 0] = path.source_time;
    uint32_t name = norot ? GL_LIST_PATH_NOROT : GL_LIST_PATH;
    uint32_t colour = g_colors.top_path;
    if (norot) {
        colour = g_colors.top_path2;
    } else if (g_settings.top_path_color_mode == 0) {
        int pen = g_cur_tool_pen;
        colour = g_colors.pen[pen >= 0 && pen < COLOR_PEN_COUNT ? pen : 0];
    }
    float material[4];
    view_colour_rgba(colour, 1.0f, material);
    if (glIsList(name))
        glDeleteLists(name, 1);
    glNewList(name, GL_COMPILE);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    gl_draw_path(path);
    glEndList();
}

void view_update_path_lists()
{
    const int32_t shown[2] = {g_path_display, g_path_display_norot};
    for (int k = 0; k < 2; ++k) {
        if (!g_path_list_rebuild[k] || !shown[k] || !g_view_path_run)
            continue;
        PathDrawing path;
        if (g_view_path_run(k, &path) == PATH_RUN_REFUSED)
            continue;
        // Runs that ended early also get here, so the list then holds whatever moves were recorded
        // up to that point.
        g_path_list_rebuild[k] = 0;
        gl_build_path_list(k, path);
    }
}

void view_call_path_lists()
{
    // With lighting on, the glColor3fv colours of the path would give way to the material.
    // Lighting is switched on again afterwards whatever its earlier state.
    glDisable(GL_LIGHTING);
    if (g_path_display && glIsList(GL_LIST_PATH))
        glCallList(GL_LIST_PATH);
    if (g_path_display_norot && glIsList(GL_LIST_PATH_NOROT))
        glCallList(GL_LIST_PATH_NOROT);
    glEnable(GL_LIGHTING);
}
