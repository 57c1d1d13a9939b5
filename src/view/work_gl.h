// Work display blocks: the work drawn as OpenGL display lists, one per display block of the work
// (work/blocks.h), so that a cut rebuilds only the blocks it touched. Each block list holds the
// block's part of the work's surface (models/mesh.h), solid or as wire outlines; the point
// styles show the boundaries of the dexel lines instead.
//
// List names: g_gl_list_base + 34 + work x 20,000 + k x 1,000 + block. Every undo slot keeps a
// table of the names its blocks are drawn with; a slot that diverges from an older one takes a
// name no other slot holds (raising k), so stepping back through the undo ring needs no rebuild.
// When twenty values of k are taken (more than twenty undo slots) a name outside the reserved
// range is made, so a work never reaches another work's names. The point list has a name of its
// own that no block uses.
//
// Called on the thread that holds the GL context, inside the frame (view/view_scene.h).
#pragma once

#include <cstdint>

struct WorkModel;

// Work display style: 0 solid, 1 wire, 2/3/4 points of the X/Y/Z lines, 5 points of all.
extern int g_work_display_style;
// Name of the point list of the current work.
extern uint32_t g_gl_points_list;

// Name tables

// A table of slot_count x 1,000 names with slot 0 filled for the work at work_index; null when
// it cannot be allocated. Release with gl_free_work_list_ids.
uint32_t* gl_alloc_work_list_ids(const WorkModel* work, int work_index);
void gl_free_work_list_ids(uint32_t* table);
// After an undo push: the current slot takes the names of the slot before it.
void gl_copy_work_list_ids(const WorkModel* work, uint32_t* table);
// The point-list name of a work.
uint32_t gl_points_list_name(int work_index);

// Updating

// Rebuilds what the display of the work needs: the changed blocks (styles 0 and 1) or the point
// list (styles 2 to 5). Nothing when the work display is off.
void work_gl_update(WorkModel* work, int work_index, uint32_t* table);
// work_gl_update when the current slot's display is out of date (or no marks exist yet).
void work_gl_update_if_stale(WorkModel* work, int work_index, uint32_t* table);
// Rebuilds every changed block, mode 0 solid, 1 wire.
void work_gl_update_blocks(WorkModel* work, int work_index, uint32_t* table, int mode);
// Builds one block (grid index ranges, the last index included) into the list `name`: the
// number of polygons drawn, 0 when none (no list is made), -1 when no material lies there.
int work_gl_build_block(const WorkModel* work, int mode, int32_t x_first, int32_t x_last,
                        int32_t y_first, int32_t y_last, int32_t z_first, int32_t z_last,
                        uint32_t name);
// GL_POINTS of every boundary of one family (0 X, 1 Y, 2 Z lines).
void work_gl_points(const WorkModel* work, int family);

// The works of the view's own context: one name table per work, kept from frame to frame. The
// table is made at the work's first frame and made again when the work's slots or blocks
// changed in number (its old lists deleted). The commands that change a work tell the view:
// after a new work or a change of the whole work every block is rebuilt at the next frame;
// after an undo push the new slot draws with the names of the slot before it until its blocks
// change. The first call needs the context current; the two notes need none.
uint32_t* view_work_list_ids(int work_index);
void view_work_changed(int work_index);
void view_work_pushed(int work_index);
// A work that replaces the current one is drawn whole and fills the view: scale, zoom and
// rotation centre fitted to it, and every fixed list drawn anew in the new scale.
void view_work_defined(int work_index);
// The context is gone: the tables are dropped without GL calls.
void view_work_lists_forget();

// Drawing

// Calls the lists of the current slot (or the point list), as the frame does.
void work_gl_call_lists(const WorkModel* work, const uint32_t* table);
