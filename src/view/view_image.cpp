/*
 * Renders the work into an offscreen context and saves the pixels as a PNG. The optional fit runs
 * before the projection is set and the lists are built, since it overwrites the global scale, zoom
 * and centre; it does not restore them afterwards.
 */
#include "view/view_image.h"

#include "models/png.h"
#include "models/zev.h"
#include "plat/gl_offscreen.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <vector>

void view_fit_work(const WorkModel* w, double aspect, const double* centre_mm)
{
    if (!w || w->nx < 2 || w->ny < 2 || w->nz < 2 || !(aspect > 0.0))
        return;
    double lo[3] = {w->coord_x[0], w->coord_y[0], w->coord_z[0]};
    double hi[3] = {w->coord_x[w->nx - 1], w->coord_y[w->ny - 1], w->coord_z[w->nz - 1]};
    work_placed_box(w, lo, hi);
    view_compute_shifts();
    double centre[3];
    for (int a = 0; a < 3; ++a)
        centre[a] = centre_mm ? centre_mm[a] : (lo[a] + hi[a]) * 0.5 + g_view_table_shift[a];
    // The sphere about the centre that holds every corner of the box.
    double radius = 0.0;
    for (int k = 0; k < 8; ++k) {
        double d2 = 0.0;
        for (int a = 0; a < 3; ++a) {
            // The bits of k choose the corner: k = 5 takes the high x, low y and high z.
            const double corner = (k >> a & 1 ? hi[a] : lo[a]) + g_view_table_shift[a];
            d2 += (corner - centre[a]) * (corner - centre[a]);
        }
        radius = std::max(radius, std::sqrt(d2));
    }
    // At least one pitch, so that a tiny box does not drive the scale towards 0.
    radius = std::max(radius, w->pitch);
    // What one display unit at the eye distance shows: the orthographic volume is -1..1 high;
    // the perspective cone of g_view_fov sees |eye| x sin(fov / 2) around the centre.
    double visible = g_view_perspective ? std::fabs(g_view_eye_distance) * std::sin(g_view_fov / 2.0 * M_PI / 180.0) : 1.0;
    // The factor 1.1 leaves a margin, and an image taller than wide needs a larger scale: radius
    // 100, visible 1 and aspect 0.5 give 220.
    g_view_scale = radius * 1.1 / (visible * std::min(1.0, aspect));
    g_view_zoom = 1.0;
    for (int a = 0; a < 3; ++a)
        g_view_centre[a] = centre[a] / g_view_scale;
}

int view_save_work_image(WorkModel* w, int work_index, const char* path, int width, int height, int fit)
{
    if (!w || w->nx <= 0 || width <= 0 || height <= 0 || !path)
        return 0;
    if (!gl_create_offscreen_context(width, height))
        return 0;
    if (fit)
        view_fit_work(w, (double)width / height);
    // From here on, each way out must release the context.
    uint32_t* table = gl_alloc_work_list_ids(w, work_index);
    if (!table) {
        gl_offscreen_release();
        return 0;
    }
    // A fresh table: every block of the current slot is built anew.
    int32_t* pieces = w->block_tris + (size_t)w->cur_slot * WORK_BLOCK_ROW;
    for (int32_t b = 0; b < w->block_count; ++b) {
        pieces[b] = 0;
        w->block_changed[b].store(1);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    work_gl_update(w, work_index, table);
    view_render_scene(w, work_index, table);
    std::vector<uint8_t> rgb((size_t)g_readback_size.image_size);
    bool ok = gl_read_pixels(GL_RGB, rgb.data());
    // The pixels are already in rgb, so the lists and then the context can go before the result is
    // checked.
    gl_free_work_list_ids(table);
    gl_offscreen_release();
    if (!ok)
        return 0;
    return png_save_rgb_image(path, rgb.data(), g_readback_size.stride, width, height);
}
