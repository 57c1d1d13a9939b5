/*
 * Turns a work's mesh into OpenGL display lists, one per block of the grid, and keeps them current
 * as the work is cut and its undo slots change. Each work has a table of list names with one row
 * per slot, parallel to the rows of piece counts in block_tris. A change marks blocks, the update
 * rebuilds the marked ones for the current slot, and the draw call then plays back those with
 * something to show. Slots may share a list, so a rebuild takes a name no other slot draws with.
 * The styles above 1 replace the blocks by one list of points.
 */
#include "view/work_gl.h"

#include "defs/colors.h"
#include "defs/settings.h"
#include "models/mesh.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/view_image.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/blocks.h"
#include "work/dexel.h"
#include "geom/geom.h"
#include "work/work.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// 0 draws the blocks solid and 1 as wire; 2, 3 and 4 draw the points of the X, Y or Z lines, and 5
// draws all three families.
int g_work_display_style = 0;
uint32_t g_gl_points_list = 0;

namespace {

const uint32_t kWorkNames = 20000;
const int kNameSlots = 20;  // values of k that stay inside a work's names

// A work with a slot count of 0 still needs one row in the table, so the count is raised to at
// least 1.
int slots_of(const WorkModel* w) { return std::max(w->slot_count, 1); }

// Works lie 20,000 names apart and values of k 1,000 apart, so two blocks never meet as long as
// block stays below 1,000 and k below 20. Work 1, k 2, block 5 gives base + 34 + 20000 + 2000 + 5
// = base + 22039.
uint32_t block_name(int work_index, int k, int32_t block)
{
    return g_gl_list_base + 34 + (uint32_t)work_index * kWorkNames + (uint32_t)k * 1000 + (uint32_t)block;
}

// State of one block build: the list is opened at the first piece; the material or colour
// changes only when the paint-or-pen choice does.
struct BlockBuild {
    const WorkModel* w;
    int mode;           // 0 solid, 1 wire
    uint32_t name;
    // Counts polygons in wire mode and triangles in solid mode; it is still 0 after the walk when
    // no list was opened.
    int pieces;
    int last_material;  // -2 none yet, -1 paint, 0..15 pen
    bool triangles_open;
};

// Pen of a triangle from its three colour bytes: a pen wins only when two corners carry it, and
// pen 0 wins whenever any corner has it.
int triangle_pen(uint8_t a, uint8_t b, uint8_t c)
{
    // The pen is the high four bits of a colour byte; bit 0 is the paint flag. Corners 0x20, 0x21
    // and 0x30 have pens 2, 2 and 3, so pen 2 wins, while pens 1, 2 and 3 fall through to pen 0.
    const int pa = a >> 4, pb = b >> 4, pc = c >> 4;
    if (pa == 0 || pb == 0 || pc == 0)
        return 0;
    if (pa == pb)
        return pa;
    if (pa == pc && pb != pc)
        return pa;
    return pb == pc ? pb : 0;
}

// Switches the solid material when the paint-or-pen choice changes.
void set_material(BlockBuild* b, int material)
{
    if (material == b->last_material)
        return;
    // A change of material ends the running batch of triangles and starts another, so neighbouring
    // triangles of one material share a single glBegin.
    if (b->triangles_open)
        glEnd();
    float rgba[4];
    view_colour_rgba(material < 0 ? g_colors.penki : g_colors.pen[material], g_alpha_settings.work, rgba);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
    glBegin(GL_TRIANGLES);
    b->triangles_open = true;
    b->last_material = material;
}

// Called once for each piece that will really be drawn, after the pen test. A block whose pens are
// all hidden therefore opens no list and ends with a count of 0.
void open_list(BlockBuild* b)
{
    if (b->pieces++ > 0)
        return;
    if (glIsList(b->name))
        glDeleteLists(b->name, 1);
    glNewList(b->name, GL_COMPILE);
}

// Callback of mesh_walk, run for each polygon of the block. It moves the corners through
// mesh_xform_vertex, divides them by g_view_scale into display units, and then records either an
// outline or triangles.
void block_sink(void* ctx, const MeshPolygon& poly)
{
    BlockBuild* b = static_cast<BlockBuild*>(ctx);
    std::vector<double> pts((size_t)poly.count * 3);
    for (int k = 0; k < poly.count; ++k) {
        double* p = &pts[3 * (size_t)k];
        mesh_xform_vertex(b->w, 0, poly.points[k], p);
        for (int q = 0; q < 3; ++q)
            p[q] /= g_view_scale;
    }
    if (b->mode == 1) {
        // An outline has one colour, taken from the first corner alone. Solid triangles weigh all
        // three corners instead.
        const int pen = poly.colours[0] >> 4;
        if (!g_colors.pen_shown[pen])
            return;
        open_list(b);
        float rgba[4];
        view_colour_rgba((poly.colours[0] & 1) ? g_colors.penki : g_colors.pen[pen], g_alpha_settings.work, rgba);
        // Only three of the four floats are read, so the work's alpha has no effect on wire lines.
        glColor3fv(rgba);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < poly.count; ++k)
            glVertex3dv(&pts[3 * (size_t)k]);
        glEnd();
        return;
    }
    // A polygon of n corners splits into at most n - 2 triangles of three corner indices each; the
    // max keeps the size from going negative.
    std::vector<int> tris((size_t)std::max(poly.count - 2, 0) * 3);
    const int n = mesh_polygon_triangles(poly, reinterpret_cast<int(*)[3]>(tris.data()));
    for (int t = 0; t < n; ++t) {
        const int* ix = &tris[3 * (size_t)t];
        const uint8_t c0 = poly.colours[ix[0]], c1 = poly.colours[ix[1]], c2 = poly.colours[ix[2]];
        const int pen = triangle_pen(c0, c1, c2);
        if (!g_colors.pen_shown[pen])
            continue;
        open_list(b);
        // Paint needs the flag on all three corners: 0x21, 0x21 and 0x20 give 0, so the triangle
        // takes pen 2. The pen's visibility was tested before this, so hiding a pen also hides the
        // painted triangles that carry it.
        set_material(b, (c0 & c1 & c2 & 1) ? -1 : pen);
        // Unnormalised: the frame enables GL_NORMALIZE.
        double e1[3], e2[3], normal[3];
        vec_sub(&pts[3 * (size_t)ix[1]], &pts[3 * (size_t)ix[0]], e1);
        vec_sub(&pts[3 * (size_t)ix[2]], &pts[3 * (size_t)ix[0]], e2);
        vec_cross(e1, e2, normal);
        glNormal3dv(normal);
        for (int v = 0; v < 3; ++v)
            glVertex3dv(&pts[3 * (size_t)ix[v]]);
    }
}

// First and last grid index of block `b` along one axis (the last block takes the remainder).
void block_range(int32_t b, int32_t blocks, int32_t cells, int32_t last_cells, int32_t* first, int32_t* last)
{
    *first = b * cells;
    *last = *first + (b == blocks - 1 ? last_cells : cells);
}

// Draws one point per stored depth of every line in the family. The line's two fixed coordinates
// come from the grid and the third is the depth itself.
void points_of_family(const WorkModel* w, int family)
{
    static const float colours[3][2][3] = {{{1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}},
                                           {{0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.5f}},
                                           {{0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f}}};
    // Line index = slow * n(fast) + fast; X lines z*ny + y, Y lines x*nz + z, Z lines y*nx + x.
    const int fast = family == 0 ? 1 : family == 1 ? 2 : 0;
    const int slow = family == 0 ? 2 : family == 1 ? 0 : 1;
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    const int32_t* counts = family == 0 ? w->x_counts : family == 1 ? w->y_counts : w->z_counts;
    double* depths = family == 0 ? w->x_depths : family == 1 ? w->y_depths : w->z_depths;
    const int32_t stride = family == 0 ? w->stride_x : family == 1 ? w->stride_y : w->stride_z;
    glBegin(GL_POINTS);
    for (int32_t s = 0; s < n[slow]; ++s)
        for (int32_t f = 0; f < n[fast]; ++f) {
            // For X lines with ny = 100, the line at z index 2 and y index 5 is 2 * 100 + 5 = 205.
            const int32_t k = s * n[fast] + f;
            const double* d = dexel_line_depths(k, stride, counts, depths);
            for (int32_t e = 0; e < counts[k]; ++e) {
                double p[3], q[3];
                p[fast] = coords[fast][f];
                p[slow] = coords[slow][s];
                p[family] = d[e];
                mesh_xform_vertex(w, 0, p, q);
                for (double& c : q)
                    c /= g_view_scale;
                // Even entries get the full colour and odd ones the pale one, so neighbouring
                // depths on a line can be told apart.
                glColor3fv(colours[family][e % 2]);
                glVertex3dv(q);
            }
        }
    glEnd();
}

} // namespace

uint32_t gl_points_list_name(int work_index)
{
    // Entry 999 of the last name slot: no block has it, since a work has fewer than 1,000 blocks.
    return block_name(work_index, kNameSlots - 1, WORK_BLOCK_ROW - 1);
}

// Only the row of slot 0 gets names; the other rows stay 0, meaning no name yet, until a copy or
// an update fills them. The caller owns the table and releases it with gl_free_work_list_ids. Null
// when memory runs out.
uint32_t* gl_alloc_work_list_ids(const WorkModel* w, int work_index)
{
    auto* table = static_cast<uint32_t*>(std::calloc((size_t)slots_of(w) * WORK_BLOCK_ROW, sizeof(uint32_t)));
    if (!table)
        return nullptr;
    for (int32_t b = 0; b < w->block_count && b < WORK_BLOCK_ROW; ++b)
        table[b] = block_name(work_index, 0, b);
    return table;
}

void gl_free_work_list_ids(uint32_t* table) { std::free(table); }

// Gives the current slot the list names of the slot before it, wrapping from slot 0 to top_slot.
// Both then draw the same lists, and an update gives new names only to the blocks that changed.
// With a single slot there is nothing to copy.
void gl_copy_work_list_ids(const WorkModel* w, uint32_t* table)
{
    const int cur = w->cur_slot;
    const int prev = cur > 0 ? cur - 1 : w->top_slot;
    if (prev == cur)
        return;
    std::copy(table + (size_t)prev * WORK_BLOCK_ROW, table + (size_t)prev * WORK_BLOCK_ROW + w->block_count,
              table + (size_t)cur * WORK_BLOCK_ROW);
}

namespace {

// Returns the number of pieces drawn, 0 when the block has material but nothing visible, or -1
// when it has no material. The glEnd must come before glEndList, since a list cannot be closed
// inside an open batch.
int build_block(const WorkModel* w, int mode, const MeshRegion& r, uint32_t name, const MeshExtents* extents)
{
    BlockBuild b{w, mode, name, 0, -2, false};
    const int64_t material = mesh_walk(w, r, r, block_sink, &b, nullptr, extents, true);
    if (b.triangles_open)
        glEnd();
    if (b.pieces > 0)
        glEndList();
    return b.pieces > 0 ? b.pieces : material > 0 ? 0 : -1;
}

} // namespace

// Builds a single block on its own, without line extents worked out beforehand; the result has the
// same meaning as in build_block.
int work_gl_build_block(const WorkModel* w, int mode, int32_t x_first, int32_t x_last, int32_t y_first,
                        int32_t y_last, int32_t z_first, int32_t z_last, uint32_t name)
{
    return build_block(w, mode, MeshRegion{{x_first, y_first, z_first}, {x_last, y_last, z_last}}, name, nullptr);
}

// Rebuilds the marked blocks of the current slot, taking b in x, then y, then z order to match the
// block numbering. Unmarked blocks keep their name, list and count.
void work_gl_update_blocks(WorkModel* w, int work_index, uint32_t* table, int mode)
{
    if (w->blocks_z <= 0)
        return;
    const int cur = w->cur_slot;
    int32_t* pieces = w->block_tris + (size_t)cur * WORK_BLOCK_ROW;
    uint32_t* names = table + (size_t)cur * WORK_BLOCK_ROW;
    // The line extents serve every block this update rebuilds.
    MeshExtents extents[3];
    bool have_extents = false;
    int32_t b = 0;
    for (int32_t bz = 0; bz < w->blocks_z; ++bz)
        for (int32_t by = 0; by < w->blocks_y; ++by)
            for (int32_t bx = 0; bx < w->blocks_x; ++bx, ++b) {
                if (!w->block_changed[b].load())
                    continue;
                // A count of -1 means the last build found no material. The mark is dropped
                // without a build, and the block stays skipped until view_work_changed sets the
                // count back to 0.
                if (pieces[b] < 0) {
                    w->block_changed[b].store(0);
                    continue;
                }
                // A name that no other slot draws with, so their lists stay as they are.
                uint32_t name = 0;
                for (int k = 0; k < kNameSlots && name == 0; ++k) {
                    uint32_t cand = block_name(work_index, k, b);
                    bool taken = false;
                    // The current slot's own name does not count as taken, so a block that shares
                    // its list with no other slot is rebuilt under the same name.
                    for (int s = 0; s <= w->top_slot && !taken; ++s)
                        taken = s != cur && table[(size_t)s * WORK_BLOCK_ROW + b] == cand;
                    if (!taken && cand != gl_points_list_name(work_index))
                        name = cand;
                }
                // Past twenty slots: a name of its own, never one of the fixed lists 1..33.
                while (name == 0 || name <= 33) {
                    name = glGenLists(1);
                    if (name == 0)
                        break;
                }
                // When GL gives no name the mark stays set, so the next update tries this block
                // again.
                if (name == 0)
                    continue;
                // open_list deletes an old list only when there is a new piece to draw; deleting
                // here also covers a block that now shows nothing.
                if (pieces[b] > 0 && glIsList(names[b]) && names[b] == name)
                    glDeleteLists(name, 1);
                names[b] = name;
                int32_t x0, x1, y0, y1, z0, z1;
                block_range(bx, w->blocks_x, w->block_cells_x, w->last_block_cells_x, &x0, &x1);
                block_range(by, w->blocks_y, w->block_cells_y, w->last_block_cells_y, &y0, &y1);
                block_range(bz, w->blocks_z, w->block_cells_z, w->last_block_cells_z, &z0, &z1);
                // The extents are worked out at the first block that needs building, so an update
                // with nothing to build does not pay for them.
                for (int a = 0; a < 3 && !have_extents; ++a)
                    mesh_line_extents(w, a, &extents[a]);
                have_extents = true;
                pieces[b] = build_block(w, mode, MeshRegion{{x0, y0, z0}, {x1, y1, z1}}, name, extents);
                w->block_changed[b].store(0);
            }
}

void work_gl_points(const WorkModel* w, int family) { points_of_family(w, family); }

void work_gl_update(WorkModel* w, int work_index, uint32_t* table)
{
    if (g_work_display == 0 || !w || w->nx <= 0)
        return;
    // The slot's mark is cleared only after the hidden and empty cases have returned, so a hidden
    // work remains marked until it is shown.
    if (g_undo_redraw_marks && w->cur_slot < g_undo_count)
        g_undo_redraw_marks[w->cur_slot] = 0;
    if (g_work_display_style <= 1) {
        work_gl_update_blocks(w, work_index, table, g_work_display_style);
        return;
    }
    g_gl_points_list = gl_points_list_name(work_index);
    if (glIsList(g_gl_points_list))
        glDeleteLists(g_gl_points_list, 1);
    glNewList(g_gl_points_list, GL_COMPILE);
    // The size is recorded in the list, so it stays that of the zoom at build time: zoom 10 gives
    // 5 pixels, and zoom 3 gives 1.5, raised to 2.
    glPointSize((float)std::max(2.0, g_view_zoom * 0.5));
    if (g_work_display_style == 5) {
        for (int f = 0; f < 3; ++f)
            work_gl_points(w, f);
    } else {
        // Styles 2, 3 and 4 become families 0, 1 and 2.
        work_gl_points(w, g_work_display_style - 2);
    }
    glEndList();
}

// Blocks that cutting marked are out of date whatever the slot's mark says.
void work_gl_update_if_stale(WorkModel* w, int work_index, uint32_t* table)
{
    if (!w || w->nx <= 0)
        return;
    // Without a mark for the current slot there is nothing to prove it up to date, so it counts as
    // stale. In the block styles that costs little, as only marked blocks are rebuilt.
    bool stale = !g_undo_redraw_marks || w->cur_slot >= g_undo_count || g_undo_redraw_marks[w->cur_slot];
    for (int32_t b = 0; !stale && g_work_display_style <= 1 && b < w->block_count; ++b)
        stale = w->block_changed[b].load() != 0;
    if (stale)
        work_gl_update(w, work_index, table);
}

namespace {

// The slot and block counts are those the table was made for, kept to notice when the work no
// longer fits it and to know how many rows to go through on deletion.
struct WorkListTable {
    uint32_t* ids;
    int slots;
    int32_t blocks;
};
WorkListTable s_tables[WORK_MAX];

void delete_table_lists(const WorkListTable& t, int work_index)
{
    // Several rows may hold the same name after a copy; glIsList is false once the first of them
    // has been deleted, so the repeats are passed over.
    for (size_t k = 0; k < (size_t)t.slots * WORK_BLOCK_ROW; ++k)
        if (t.ids[k] && glIsList(t.ids[k]))
            glDeleteLists(t.ids[k], 1);
    const uint32_t points = gl_points_list_name(work_index);
    if (glIsList(points))
        glDeleteLists(points, 1);
}

} // namespace

// Hands out the work's table, making it at first use and remaking it when the slot or block count
// changes. Null for an index out of range, a work that cannot be drawn, or failed memory. It may
// delete lists, so the GL context must be current.
uint32_t* view_work_list_ids(int work_index)
{
    if (work_index < 0 || work_index >= WORK_MAX)
        return nullptr;
    WorkModel* w = &g_works[work_index];
    WorkListTable& t = s_tables[work_index];
    const bool drawable = w->nx > 0 && w->block_tris && w->block_changed;
    if (t.ids && (!drawable || t.slots != slots_of(w) || t.blocks != w->block_count)) {
        delete_table_lists(t, work_index);
        gl_free_work_list_ids(t.ids);
        t.ids = nullptr;
    }
    if (!t.ids && drawable) {
        t.ids = gl_alloc_work_list_ids(w, work_index);
        t.slots = slots_of(w);
        t.blocks = w->block_count;
        // The names in a new table have no lists behind them yet, so every block has to be marked
        // for building.
        view_work_changed(work_index);
    }
    return t.ids;
}

// Marks the whole work for rebuilding in the current slot only. It makes no GL calls; the lists
// change at the next update.
void view_work_changed(int work_index)
{
    if (work_index < 0 || work_index >= WORK_MAX)
        return;
    WorkModel* w = &g_works[work_index];
    if (w->nx <= 0 || !w->block_tris || !w->block_changed)
        return;
    // A block that held no material may hold some now: every block is built, none skipped.
    int32_t* pieces = w->block_tris + (size_t)w->cur_slot * WORK_BLOCK_ROW;
    for (int32_t b = 0; b < w->block_count; ++b)
        pieces[b] = 0;
    work_mark_all_blocks(w);
    if (g_undo_redraw_marks && w->cur_slot < g_undo_count)
        g_undo_redraw_marks[w->cur_slot] = 1;
}

void view_work_defined(int work_index)
{
    view_work_changed(work_index);
    if (work_index < 0 || work_index >= WORK_MAX)
        return;
    // A centre that the definitions give still wins over the work's middle.
    view_set_rotation_centre();
    // The centre is kept in display units and is multiplied back by g_view_scale for the fit. It
    // must be read after view_set_rotation_centre, which sets it.
    const double centre[3] = {g_view_centre[0] * g_view_scale, g_view_centre[1] * g_view_scale,
                              g_view_centre[2] * g_view_scale};
    view_fit_work(&g_works[work_index], g_view_aspect, centre);
    view_fixed_lists_stale();
}

// To be called once cur_slot already points at the new slot, since the copy goes from the slot
// before it. A table of another size is left alone, because view_work_list_ids replaces it at the
// next request.
void view_work_pushed(int work_index)
{
    if (work_index < 0 || work_index >= WORK_MAX)
        return;
    const WorkListTable& t = s_tables[work_index];
    const WorkModel* w = &g_works[work_index];
    if (t.ids && t.slots == slots_of(w) && t.blocks == w->block_count)
        gl_copy_work_list_ids(w, t.ids);
}

// Frees the tables without deleting any GL list, so it needs no context and suits the case where
// the lists have gone with theirs. The next view_work_list_ids starts afresh.
void view_work_lists_forget()
{
    for (WorkListTable& t : s_tables) {
        gl_free_work_list_ids(t.ids);
        t = WorkListTable{};
    }
}

// Only plays lists back and builds nothing, so the update has to run first.
void work_gl_call_lists(const WorkModel* w, const uint32_t* table)
{
    if (!w || w->nx <= 0)
        return;
    if (g_work_display_style > 1) {
        glCallList(g_gl_points_list);
        return;
    }
    const int32_t* pieces = w->block_tris + (size_t)w->cur_slot * WORK_BLOCK_ROW;
    const uint32_t* names = table + (size_t)w->cur_slot * WORK_BLOCK_ROW;
    for (int32_t b = 0; b < w->block_count; ++b)
        if (pieces[b] > 0)
            glCallList(names[b]);
}
