/*
 * Renders into an offscreen OpenGL context and checks the pixels, matrices and display list names
 * that come out, without a display server. The picture tests build a small dexel box, save it as a
 * PNG, decode the file and compare pixels with the background or with a second picture. The list
 * tests carry one table of names through undo pushes, where a block's changed flag decides whether
 * it gets a new list. View angles, colours and machine positions are globals, so the fixtures set
 * them before a test and put them back afterwards. Drawing and list calls need a context opened
 * first.
 */
#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "models/png.h"
#include "nc/nc_state.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/path_gl.h"
#include "view/view_image.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/blocks.h"
#include "work/dexel.h"
#include "work/undo.h"
#include "work/work.h"
#include "../models/png_decode.h"
#include "../models/work_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string temp_path(const char* name)
{
    // The directory is made on the first call and shared by the later ones. A repeated name gives
    // the same path, so a new picture replaces the one before it.
    static const TempDir dir("velmor_view");
    return dir.file(name);
}

// Every test runs without a display server, as batch runs and CI do.
class View : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Tests change the background and hide a pen, so the whole colour set is saved here and
        // put back in TearDown.
        saved_colors_ = g_colors;
        g_view_azimuth = 315.0, g_view_tilt = 45.0, g_view_zoom = 1.0, g_view_perspective = 0;
        g_work_display = 1;
        g_work_display_style = 0;
    }
    // The context is closed after every test, so no list or matrix of one test is left for the
    // next, even when an assertion ended the test early.
    void TearDown() override
    {
        gl_offscreen_close();  // the context and its lists go with it, as at program end
        g_colors = saved_colors_;
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        g_view_scale = 500.0;
        g_work_display_style = 0;
    }
    ColorSet saved_colors_;
};

// The tolerance holds for each channel by itself and includes its limit, so 0 asks for the exact
// colour. The bytes are widened to int before the subtraction, so a smaller value does not wrap.
bool near_rgb(const uint8_t* p, int r, int g, int b, int tol)
{
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

// A box stock of 6 x 4 x 3 mm, pitch 0.5, with a ball bitten out of its top.
bool make_box(WorkModel* w, int slots, std::vector<FixtureBall> balls = {})
{
    // The grid has 13 x 9 x 7 lines at a pitch of 0.5, which is 12, 8 and 6 steps or 6 x 4 x 3 mm.
    // From this corner the box spans x 10 to 16, y 20 to 24 and z 30 to 33.
    const double g[3] = {10, 20, 30};
    if (!fixture_make_work(w, 13, 9, 7, 0.5, g, balls))
        return false;
    // The fixture's work already serves when one slot is asked for; only more slots need the
    // rebuild below.
    if (slots == 1)
        return true;
    // Rebuild with more undo slots.
    fixture_free(w);
    *w = WorkModel{};
    // The reset model gets the identity as its orientation, then the same grid as before. The
    // sizes, the pitch and the slot count have to be in place before the grid is set up and the
    // arrays are allocated.
    w->orient[0] = w->orient[4] = w->orient[8] = 1.0;
    w->nx = 13, w->ny = 9, w->nz = 7, w->pitch = 0.5;
    w->grid_min[0] = 10, w->grid_min[1] = 20, w->grid_min[2] = 30;
    w->slot_count = slots;
    work_init_grid(w);
    if (work_alloc(w) != 1)
        return false;
    work_update_placed(w);
    // A second work with the same grid and balls is the source of the dexels, because the freshly
    // allocated one has the slots but not yet the shape.
    WorkModel tmp;
    if (!fixture_make_work(&tmp, 13, 9, 7, 0.5, g, balls))
        return false;
    // Each row pairs the arrays of the source with those of the new work for one line direction,
    // so a single loop can copy the z, x and y lines.
    struct F { int32_t n; int32_t *sc, *dc; double *sd, *dd; uint8_t *sk, *dk; int32_t *si, *di; };
    const F fams[3] = {{tmp.z_line_count, tmp.z_counts, w->z_counts, tmp.z_depths, w->z_depths, tmp.z_colours, w->z_colours, tmp.z_ids, w->z_ids},
                       {tmp.x_line_count, tmp.x_counts, w->x_counts, tmp.x_depths, w->x_depths, tmp.x_colours, w->x_colours, tmp.x_ids, w->x_ids},
                       {tmp.y_line_count, tmp.y_counts, w->y_counts, tmp.y_depths, w->y_depths, tmp.y_colours, w->y_colours, tmp.y_ids, w->y_ids}};
    for (const F& f : fams)
        for (int32_t k = 0; k < f.n; ++k) {
            // Both works have the same grid, so line k means the same place in each. The line is
            // read from the source and stored with its depths, colours and ids.
            DexelLine l = dexel_line(k, WORK_STRIDE, f.sc, f.sd, f.sk, f.si);
            dexel_put_ray(k, WORK_STRIDE, f.dc, f.dd, f.dk, f.di, l.depths, l.colours, l.ids, l.count);
        }
    fixture_free(&tmp);
    return true;
}

} // namespace

TEST_F(View, OffscreenContextClearsAndReadsBackWithAnyStride)
{
    ASSERT_TRUE(gl_offscreen_open(5, 3)) << gl_offscreen_error();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A row of 5 RGB pixels takes 15 bytes, so a stride of 16 leaves one spare byte. The 0xAB
    // filling shows whether the read writes into it.
    std::vector<uint8_t> buf(16 * 3, 0xAB);
    ASSERT_TRUE(gl_offscreen_read(GL_RGB, buf.data(), 16));
    for (int y = 0; y < 3; ++y) {
        EXPECT_TRUE(near_rgb(&buf[16 * y], 255, 0, 0, 0));
        // Byte 12 starts the fifth and last pixel of the row.
        EXPECT_TRUE(near_rgb(&buf[16 * y + 12], 255, 0, 0, 0));
        EXPECT_EQ(buf[16 * y + 15], 0xAB);  // padding untouched
    }
    // A stride of 14 cannot hold the 15 bytes of a row, so the read is refused.
    EXPECT_FALSE(gl_offscreen_read(GL_RGB, buf.data(), 14));
    // Resizing keeps the context.
    ASSERT_TRUE(gl_offscreen_open(8, 8));
    EXPECT_EQ(gl_offscreen_width(), 8);
    // An empty size is refused.
    EXPECT_FALSE(gl_offscreen_open(0, 0));
    gl_offscreen_release();
}

// A frame drawn off the screen on the current context is read, and the context's own buffer is
// bound again: a window that has no back buffer reads its picture so.
TEST_F(View, FrameDrawnInAFrameBufferOfItsOwn)
{
    // The context is red and 5 x 3, the separate frame blue and 3 x 2. The differing colour and
    // size show which of the two buffers a read came from.
    ASSERT_TRUE(gl_offscreen_open(5, 3)) << gl_offscreen_error();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Three pixels take 9 of the 12 bytes in a row, so bytes 9 to 11 are padding.
    std::vector<uint8_t> buf(12 * 2, 0xAB);
    ASSERT_TRUE(gl_read_drawn_frame(3, 2, [] {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }, GL_RGB, buf.data(), 12));
    for (int y = 0; y < 2; ++y) {
        EXPECT_TRUE(near_rgb(&buf[12 * y], 0, 0, 255, 0));
        EXPECT_TRUE(near_rgb(&buf[12 * y + 6], 0, 0, 255, 0));
        EXPECT_EQ(buf[12 * y + 9], 0xAB);  // padding untouched
    }
    // The context's own picture is where it was.
    std::vector<uint8_t> own(16 * 3, 0);
    ASSERT_TRUE(gl_offscreen_read(GL_RGB, own.data(), 16));
    // This is the last pixel of the last row, which lies outside the 3 x 2 area of the other
    // frame.
    EXPECT_TRUE(near_rgb(&own[16 * 2 + 12], 255, 0, 0, 0));
    // Refused because a row needs 9 bytes; the call after it is refused for its zero width.
    EXPECT_FALSE(gl_read_drawn_frame(3, 2, [] {}, GL_RGB, buf.data(), 8));
    EXPECT_FALSE(gl_read_drawn_frame(0, 2, [] {}, GL_RGB, buf.data(), 12));
    gl_offscreen_release();
}

// Three bytes a pixel are rounded up to a multiple of four: a width of 5 gives 15 and so 16, while
// a width of 4 gives 12 and stays. The image size is the stride times the height, 16 * 2 = 32.
TEST_F(View, ReadbackStrideIsRoundedToFourBytes)
{
    struct Case { int w, h; int64_t stride, size; };
    for (Case c : {Case{5, 2, 16, 32}, Case{4, 3, 12, 36}, Case{1, 1, 4, 4}, Case{0, 0, 0, 0}}) {
        view_set_readback_size(c.w, c.h);
        EXPECT_EQ(g_readback_size.stride, c.stride) << c.w;
        EXPECT_EQ(g_readback_size.image_size, c.size) << c.w;
    }
}

// Only certain codes move the light. The others, negative ones included, fall back to (0.5, 0.5,
// 1).
TEST_F(View, LightFollowsTheAxisOrientationCode)
{
    struct Case { int code; float x, y, z; };
    const Case cases[] = {{0, 0.5f, 0.5f, 1.0f},  {-3, 0.5f, 0.5f, 1.0f}, {2, 0.5f, 0.5f, 1.0f},
                          {14, 0.5f, 0.5f, 1.0f}, {29, 0.5f, 0.5f, 1.0f}, {34, 0.5f, 0.5f, 1.0f},
                          {1, -0.5f, 0.5f, 1.0f}, {3, -0.5f, 0.5f, 1.0f}, {9, -0.5f, 0.5f, 1.0f},
                          {10, 1.0f, 0.5f, 0.5f}, {12, 1.0f, 0.5f, 0.5f}, {11, 0.5f, -1.0f, 0.5f},
                          {13, 0.5f, -1.0f, 0.5f}, {30, -0.5f, -1.0f, 0.5f}, {33, -0.5f, -1.0f, 0.5f}};
    for (const Case& c : cases) {
        float p[4];
        view_light_position(c.code, p);
        EXPECT_EQ(p[0], c.x) << c.code;
        EXPECT_EQ(p[1], c.y) << c.code;
        EXPECT_EQ(p[2], c.z) << c.code;
        // A fourth component of 0 makes it a directional light in OpenGL, so only its direction
        // counts and not a distance.
        EXPECT_EQ(p[3], 0.0f) << c.code;
    }
}

TEST_F(View, TransformsMatchTheirFormulas)
{
    ASSERT_TRUE(gl_create_offscreen_context(40, 20)) << gl_offscreen_error();
    EXPECT_NE(g_gl_list_base, 0u);
    // The aspect is width over height, 40 / 20.
    EXPECT_DOUBLE_EQ(g_view_aspect, 2.0);
    g_view_zoom = 1.7, g_view_azimuth = 30.0, g_view_tilt = 60.0;
    g_view_centre[0] = 0.1, g_view_centre[1] = -0.2, g_view_centre[2] = 0.3;
    glMatrixMode(GL_PROJECTION);
    // The projection is multiplied onto the current matrix, so it has to start from the identity
    // here and again before the perspective case.
    glLoadIdentity();
    view_set_projection();
    double proj[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    // glOrtho(-2, 2, -1, 1, 0.01, 15).
    EXPECT_NEAR(proj[0], 2.0 / 4.0, 1e-6);
    // OpenGL stores matrices by columns, so index 5 is the y scale, 10 the z scale and 14 the z
    // shift.
    EXPECT_NEAR(proj[5], 1.0, 1e-6);
    EXPECT_NEAR(proj[10], -2.0 / (15.0 - 0.01), 1e-6);
    EXPECT_NEAR(proj[14], -(15.0 + 0.01) / (15.0 - 0.01), 1e-6);
    g_view_perspective = 1;
    glLoadIdentity();
    view_set_projection();
    // The opening angle is 30 degrees from top to bottom, so the tangent is that of 15.
    EXPECT_NEAR(g_view_tan_half_fov, std::tan(15.0 * M_PI / 180.0), 1e-15);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    EXPECT_NEAR(proj[5], 1.0 / std::tan(15.0 * M_PI / 180.0), 1e-6);
    g_view_perspective = 0;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view_apply_transform();
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    // p -> z * Rx(-tilt) * Rz(azimuth) * (p - c) + (0, 0, e)
    const double p[3] = {0.4, 0.5, -0.6};
    // The centre is subtracted first, giving (0.3, 0.7, -0.9). The zoom is applied after both
    // rotations and the shift of -4 along z comes last, so the zoom does not scale the distance to
    // the eye.
    double q[3] = {p[0] - 0.1, p[1] + 0.2, p[2] - 0.3};
    const double a = 30.0 * M_PI / 180.0, t = -60.0 * M_PI / 180.0;
    double r1[3] = {std::cos(a) * q[0] - std::sin(a) * q[1], std::sin(a) * q[0] + std::cos(a) * q[1], q[2]};
    double r2[3] = {r1[0], std::cos(t) * r1[1] - std::sin(t) * r1[2], std::sin(t) * r1[1] + std::cos(t) * r1[2]};
    const double expect[3] = {1.7 * r2[0], 1.7 * r2[1], 1.7 * r2[2] - 4.0};
    for (int i = 0; i < 3; ++i) {
        // Multiplies one row of the column-ordered matrix with the point, with entries 12 to 14 as
        // the shift.
        double got = mv[i] * p[0] + mv[4 + i] * p[1] + mv[8 + i] * p[2] + mv[12 + i];
        EXPECT_NEAR(got, expect[i], 1e-6) << i;  // GL keeps single precision
    }
    gl_offscreen_release();
}

TEST_F(View, PngOfAWorkShowsTheWorkAtTheCentreAndBackgroundInTheCorners)
{
    g_colors.background = color_rgb(10, 200, 30);
    WorkModel w;
    // The ball's centre lies in the middle of the top face, so the picture's centre looks into the
    // dent.
    const FixtureBall ball = {{13, 22, 33}, 1.2, 0x00, 5};
    ASSERT_TRUE(make_box(&w, 1, {ball}));
    std::string path = temp_path("work.png");
    ASSERT_EQ(view_save_work_image(&w, 0, path.c_str(), 160, 120, 1), 1) << gl_offscreen_error();
    DecodedPng d = png_decode_file(path.c_str());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 160u);
    EXPECT_EQ(d.height, 120u);
    for (auto [x, y] : {std::pair{0u, 0u}, {159u, 0u}, {0u, 119u}, {159u, 119u}})
        EXPECT_TRUE(near_rgb(d.pixel(x, y), 10, 200, 30, 0)) << x << "," << y;
    // The work colour (127, 127, 255) under the light: blue above red, and no background green.
    const uint8_t* c = d.pixel(80, 60);
    // The tolerance of 20 keeps a pixel that is nearly background from passing as work.
    EXPECT_FALSE(near_rgb(c, 10, 200, 30, 20));
    EXPECT_GT(c[2], c[0]);
    // Red and green are both 127 in the work colour, so the light should leave them almost equal.
    EXPECT_NEAR(c[0], c[1], 2);
    // Painted work (bit 0 on every end): the paint colour (255, 127, 0) shows instead.
    for (int32_t k = 0; k < w.z_line_count; ++k) {
        // The line refers to the work's own arrays, so setting the bit through it changes what the
        // next picture shows.
        DexelLine l = dexel_line(k, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids);
        for (int32_t e = 0; e < l.count; ++e)
            l.colours[e] |= 1;
    }
    ASSERT_EQ(view_save_work_image(&w, 0, path.c_str(), 160, 120, 1), 1);
    d = png_decode_file(path.c_str());
    c = d.pixel(80, 60);
    EXPECT_GT(c[0], c[2]);
    // Hidden pen: nothing of the work is drawn.
    g_colors.pen_shown[0] = 0;
    ASSERT_EQ(view_save_work_image(&w, 0, path.c_str(), 160, 120, 1), 1);
    d = png_decode_file(path.c_str());
    EXPECT_TRUE(near_rgb(d.pixel(80, 60), 10, 200, 30, 0));
    // The pen is shown again, or the styles below would find nothing drawn.
    g_colors.pen_shown[0] = 1;
    // Wire and point styles draw something too.
    for (int style : {1, 2, 3, 4, 5}) {
        g_work_display_style = style;
        ASSERT_EQ(view_save_work_image(&w, 0, path.c_str(), 160, 120, 1), 1);
        d = png_decode_file(path.c_str());
        // Counts the pixels that are not exactly background. Wires and points cover little of the
        // picture, so the total is tested instead of one fixed pixel.
        int drawn = 0;
        for (uint32_t y = 0; y < 120; ++y)
            for (uint32_t x = 0; x < 160; ++x)
                drawn += !near_rgb(d.pixel(x, y), 10, 200, 30, 0);
        EXPECT_GT(drawn, 50) << style;
    }
    // A picture of size 0 x 0 gives 0 instead of a file.
    EXPECT_EQ(view_save_work_image(&w, 0, path.c_str(), 0, 0, 1), 0);
    fixture_free(&w);
}

TEST_F(View, HalfPaintedTopIsDrawnInBothColours)
{
    g_colors.background = color_rgb(10, 200, 30);
    WorkModel w;
    ASSERT_TRUE(make_box(&w, 1));
    // Paint the top where x < 13 (the box runs from x 10 to 16).
    for (int32_t k = 0; k < w.z_line_count; ++k)
        if (w.coord_x[k % w.nx] < 13.0) {
            // The z lines are stored with x running fastest, so k % nx is the column. Columns 10.0
            // to 12.5 are painted, and the last end of a line is its top surface.
            DexelLine l = dexel_line(k, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids);
            l.colours[l.count - 1] |= 1;
        }
    // Straight down on the top, X to the right.
    g_view_azimuth = 0.0, g_view_tilt = 0.0;
    std::string path = temp_path("half.png");
    ASSERT_EQ(view_save_work_image(&w, 0, path.c_str(), 160, 120, 1), 1) << gl_offscreen_error();
    DecodedPng d = png_decode_file(path.c_str());
    ASSERT_TRUE(d.ok);
    // The left part of the top in the paint colour (255, 127, 0), the right part in the work
    // colour (127, 127, 255), both under the light.
    for (uint32_t y : {45u, 60u, 75u}) {
        // The sample columns lie on both sides of the centre column 80 and keep 12 pixels or more
        // away from the colour border. In the unlit work colour blue exceeds red by 255 - 127 =
        // 128, so the margin of 100 leaves room for the light.
        for (uint32_t x : {48u, 64u}) {
            const uint8_t* left = d.pixel(x, y);
            EXPECT_GT(left[0], left[2] + 100) << x << "," << y;
        }
        for (uint32_t x : {92u, 112u}) {
            const uint8_t* right = d.pixel(x, y);
            EXPECT_GT(right[2], right[0] + 100) << x << "," << y;
        }
    }
    fixture_free(&w);
}

TEST_F(View, OlderUndoSlotKeepsItsBlockLists)
{
    ASSERT_TRUE(gl_create_offscreen_context(32, 32));
    WorkModel w;
    ASSERT_TRUE(make_box(&w, 3));
    // With a single block, a cut could not show that untouched blocks keep their names.
    ASSERT_GT(w.block_count, 1);
    uint32_t* table = gl_alloc_work_list_ids(&w, 2);
    ASSERT_NE(table, nullptr);
    // Marking every block makes the first update build a list for each of them.
    for (int32_t b = 0; b < w.block_count; ++b)
        w.block_changed[b].store(1);
    work_gl_update_blocks(&w, 2, table, 0);
    // Each work number has a range of 20000 names, and the first range starts 34 above the base.
    // Work 2 therefore starts at base + 34 + 40000.
    const uint32_t first = g_gl_list_base + 34 + 2 * 20000;
    for (int32_t b = 0; b < w.block_count; ++b) {
        EXPECT_EQ(table[b], first + (uint32_t)b);
        EXPECT_GT(w.block_tris[b], 0) << b;  // every block holds outer faces
        EXPECT_TRUE(glIsList(table[b]));
    }
    // Push, copy the names, then cut one line in the new slot: only its blocks get new names.
    ASSERT_EQ(work_undo_push(&w), 1);
    // The new slot starts with the names of the old one, so both draw the same lists until a block
    // changes.
    gl_copy_work_list_ids(&w, table);
    uint32_t* now = table + (size_t)w.cur_slot * WORK_BLOCK_ROW;
    // The line is cut down to 30 to 31 where the uncut box reaches 33.
    const double half[2] = {30.0, 31.0};
    const uint8_t cols[2] = {0, 0};
    const int32_t ids[2] = {0, 0};
    ASSERT_TRUE(dexel_put_ray(0, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids, half, cols, ids, 2));
    // Storing the ray does not tell the lists about it. The block at the top grid point, index 6
    // of 7, has to be marked or the update would pass it by.
    work_mark_block_at(&w, 0, 0, 6);
    int changed = 0;
    for (int32_t b = 0; b < w.block_count; ++b)
        changed += w.block_changed[b].load();
    ASSERT_GT(changed, 0);
    work_gl_update_blocks(&w, 2, table, 0);
    for (int32_t b = 0; b < w.block_count; ++b) {
        if (now[b] != table[b]) {
            // A changed block takes its name from the next set of 1000. Reusing the old name would
            // overwrite the list that slot 0 still draws.
            EXPECT_EQ(now[b], first + 1000 + (uint32_t)b);  // k = 1
            EXPECT_TRUE(glIsList(now[b]));
        }
        EXPECT_TRUE(glIsList(table[b])) << b;  // slot 0's lists are still there
    }
    fixture_free(&w);
    gl_free_work_list_ids(table);
    gl_offscreen_release();
}

TEST_F(View, ManyUndoSlotsNeverReachAnotherWorksNames)
{
    ASSERT_TRUE(gl_create_offscreen_context(16, 16));
    WorkModel w;
    // A range of 20000 names holds 20 sets of 1000, so 24 slots need more names than the range
    // has.
    ASSERT_TRUE(make_box(&w, 24));
    uint32_t* table = gl_alloc_work_list_ids(&w, 0);
    ASSERT_NE(table, nullptr);
    for (int32_t b = 0; b < w.block_count; ++b)
        w.block_changed[b].store(1);
    work_gl_update_blocks(&w, 0, table, 0);
    const uint32_t lo = g_gl_list_base + 34, hi = lo + 20000;
    for (int step = 0; step < 23; ++step) {
        ASSERT_EQ(work_undo_push(&w), 1);
        gl_copy_work_list_ids(&w, table);
        // Only block 0 is marked, so each push asks for one new name.
        w.block_changed[0].store(1);
        work_gl_update_blocks(&w, 0, table, 0);
        uint32_t name = table[(size_t)w.cur_slot * WORK_BLOCK_ROW];
        // A name may come from work 0's own range or from outside the whole reserved block.
        // Anything between would belong to another work or to a fixed list.
        const bool own = name >= lo && name < hi;
        const bool outside = name < g_gl_list_base || name >= g_gl_list_base + GL_LIST_NAME_COUNT;
        EXPECT_TRUE(own || outside) << step << " " << name;
        // OpenGL never uses 0 as a list name.
        EXPECT_NE(name, 0u);
        EXPECT_NE(name, gl_points_list_name(0));
    }
    // All 24 slots draw block 0 under 24 different names.
    std::vector<uint32_t> names;
    for (int s = 0; s < 24; ++s)
        names.push_back(table[(size_t)s * WORK_BLOCK_ROW]);
    // std::unique only finds equal neighbours, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    fixture_free(&w);
    gl_free_work_list_ids(table);
    gl_offscreen_release();
}

namespace {

// Pixels that differ between two decoded images of one size.
int differing_pixels(const DecodedPng& a, const DecodedPng& b)
{
    int n = 0;
    // The bounds come from the first image, so the second must not be smaller.
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            n += std::memcmp(a.pixel(x, y), b.pixel(x, y), 3) != 0;
    return n;
}

// A rotary table turning about Z through the middle of the work of make_box.
class RotaryTable : public View {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it sets the default angles, which are then replaced
        // by a view straight down.
        View::SetUp();
        saved_machine_ = g_machine_def;
        g_view_azimuth = 0.0, g_view_tilt = 0.0;
        // The cached sines and cosines have to follow the new angles.
        view_update_angle_trig();
        ASSERT_TRUE(make_box(&w_, 1));
        for (double& p : g_mach_pos)
            p = 0.0;
    }
    void TearDown() override
    {
        fixture_free(&w_);
        g_machine_def = saved_machine_;
        g_rot_type = 0;
        g_view_follow_rotary = 0;
        g_spin_anim_step = 0;
        g_view_spun_axis = 0;
        for (double& p : g_mach_pos)
            p = 0.0;
        // The base tear-down comes last; it closes the context and restores the colours.
        View::TearDown();
    }
    void table(int rot_type)
    {
        g_rot_type = rot_type;
        MachineDef& m = g_machine_def;
        // This is the middle of the box: 10 + 3, 20 + 2 and 30 + 1.5. Turning about it keeps the
        // box in place on the screen.
        const double centre[3] = {13, 22, 31.5};
        for (int a = 0; a < 3; ++a) {
            m.table_position[a] = m.display_origin[a] = centre[a];
            // Both axes point along Z, so a quarter turn of either gives the same picture and the
            // tests can compare one with the other.
            m.rotary1_vector[a] = m.rotary2_vector[a] = a == 2 ? 1.0 : 0.0;
        }
    }
    DecodedPng image(const char* name)
    {
        const std::string path = temp_path(name);
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // picture does not allow.
        EXPECT_EQ(view_save_work_image(&w_, 0, path.c_str(), 160, 120, 1), 1);
        return png_decode_file(path.c_str());
    }
    WorkModel w_;
    MachineDef saved_machine_;
};

} // namespace

TEST_F(RotaryTable, FollowingTheTableKeepsTheWorkStillOnTheScreen)
{
    table(2);
    const DecodedPng at_rest = image("rest.png");
    // Positions 3 and 4 hold the angles of the first and second rotary axis in degrees.
    g_mach_pos[3] = 90.0;
    const DecodedPng turned = image("turned.png");
    g_view_follow_rotary = 1;
    const DecodedPng followed = image("followed.png");
    // The 6 x 4 box turned a quarter is another picture; followed, it is the box at rest.
    EXPECT_GT(differing_pixels(at_rest, turned), 500);
    // The picture has 160 * 120 = 19200 pixels, so fewer than 20 differences allow only for a few
    // stray edge pixels.
    EXPECT_LT(differing_pixels(at_rest, followed), 20);
}

TEST_F(RotaryTable, SpinAnimationTurnsTheTableTenDegreesAStep)
{
    table(3);
    g_mach_pos[4] = 90.0;
    const DecodedPng quarter = image("quarter.png");
    // The axis goes back to 0, so the turn in the spun picture can come from the animation alone.
    g_mach_pos[4] = 0.0;
    const DecodedPng at_rest = image("rest.png");
    // Nine steps of the animation on a MIX machine's table axis: the quarter turn again.
    g_spin_anim_step = 9;
    const DecodedPng spun = image("spun.png");
    EXPECT_GT(differing_pixels(at_rest, quarter), 500);
    EXPECT_LT(differing_pixels(quarter, spun), 20);
    // A TABLE machine turns only the axis that spins (here the first).
    table(2);
    g_view_spun_axis = 3;
    const DecodedPng first_spun = image("first_spun.png");
    // The animation step is still 9, but with no spinning axis named a TABLE machine must draw the
    // work at rest.
    g_view_spun_axis = 0;
    EXPECT_LT(differing_pixels(quarter, first_spun), 20);
    const DecodedPng not_spun = image("not_spun.png");
    EXPECT_LT(differing_pixels(at_rest, not_spun), 20);
}

TEST_F(View, AFreshContextAsksForEveryFixedList)
{
    ASSERT_TRUE(gl_create_offscreen_context(8, 8)) << gl_offscreen_error();
    // The flags are cleared after the first context is gone, so the values checked below can only
    // come from creating the second one. Lists die with their context, and a flag left at 0 would
    // leave its list missing.
    gl_offscreen_close();
    g_triad_redraw = g_origin_axes_redraw = g_target_redraw = g_basic_redraw = g_parts_redraw = 0;
    g_tool_redraw = 0;
    g_path_list_rebuild[0] = g_path_list_rebuild[1] = 0;
    g_points_option = 1;
    ASSERT_TRUE(gl_create_offscreen_context(8, 8));
    EXPECT_EQ(g_triad_redraw, 1);
    EXPECT_EQ(g_origin_axes_redraw, 1);
    EXPECT_EQ(g_target_redraw, 1);
    EXPECT_EQ(g_basic_redraw, 1);
    EXPECT_EQ(g_parts_redraw, 1);
    EXPECT_EQ(g_tool_redraw.load(), 1);
    EXPECT_EQ(g_path_list_rebuild[0], 1);
    EXPECT_EQ(g_path_list_rebuild[1], 1);
    EXPECT_EQ(g_points_option, 2) << "a shown picked point is drawn again";
    g_points_option = 0;
}
