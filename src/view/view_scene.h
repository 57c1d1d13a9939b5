// Rendering context and scene of the 3D view: the reservation of display-list names, the display
// modes of the drawn groups, the light, the projection and model-view transforms, the frame of
// the current work, and the read-back of the finished picture.
//
// The view window (GUI) and the batch image road both draw through view_render_scene; the batch
// road makes its context with gl_create_offscreen_context (plat/gl_offscreen.h underneath). All
// calls run on the thread that holds the context.
#pragma once

#include <cstdint>

struct WorkModel;

// Display-list names: fixed lists 1..33, then 20 works x 20,000 names from base + 34.
constexpr uint32_t GL_LIST_NAME_COUNT = 400034;
extern uint32_t g_gl_list_base;

// Display modes of the drawn groups: 0 hidden, 1 opaque, 2 see-through.
extern int g_tool_display;     // "TOOL DISPLAY"
extern int g_machine_display;  // "MACHINE DISPLAY"
extern int g_work_display;     // "WORK DISPLAY"
extern int g_base_display;     // "BASE DISPLAY"

// Size of the view's pixels for read-back: stride is 3 x width raised to a multiple of 4.
struct ReadbackSize {
    int width;
    int height;
    int64_t stride;
    int64_t image_size;
};
extern ReadbackSize g_readback_size;

// Per-frame machine shifts (table side T, head side H), millimetres and display units.
extern double g_view_table_shift[3];
extern double g_view_head_shift[3];
extern double g_view_table_shift_gl[3];
extern double g_view_head_shift_gl[3];

// Context

// Reserves the 400,034 list names on the current context; false when GL gives none.
bool gl_reserve_list_names();
// Makes (or resizes) the offscreen context of width x height pixels, reserves the list names
// the first time, sets g_readback_size and g_view_aspect, and leaves the context current.
// False when no context can be made or the size is not positive.
bool gl_create_offscreen_context(int width, int height);
// Sets g_readback_size for a client area of width x height pixels.
void view_set_readback_size(int width, int height);

// Colours

// A colour of the colour set (0x00BBGGRR) as the four floats GL draws with.
void view_colour_rgba(uint32_t colour, float alpha, float out[4]);

// Transforms and light

// Recomputes the table and head shifts of this frame from the machine position.
void view_compute_shifts();

// The light position for an axis orientation code.
void view_light_position(int orientation_code, float out[4]);
// Loads the projection into the current matrix (orthographic or perspective).
void view_set_projection();
// Multiplies the model-view matrix by the view transform: p -> zoom * R * (p - c) + (0, 0, e).
void view_apply_transform();

// Frame

// Set while the simulation worker may be cutting the work: the frame then draws the work's
// lists as they are instead of rebuilding them from lines that are being changed, and picks
// find no work point.
extern int g_view_work_busy;
// What the run turns that the frame shows, set by the window before each frame (0 without one):
// the rotary axis that spins the work (3 the first, 4 the second, 0 none), whose table the spin
// animation turns on, and the tool's spin angle about the default tool axis (degrees).
extern int g_view_spun_axis;
extern double g_view_tool_spin;
// The rotary axis that spins the work: a table of lathe type (the machine's two table types) or
// the interpreter's continuous rotation of an axis; the table axis of a MIX machine is the second.
int view_spun_axis(int table_type, int table2_type, int rotation1, int rotation2);
// The zoom box's rubber band (view/view_input.h keeps its corners), in device coordinates.
void gl_draw_drag_rect();
// Draws one frame of `work` (entry work_index of the works) with its table of block-list names
// (null: no work drawn), on a viewport of g_readback_size.
void view_render_scene(WorkModel* work, int work_index, uint32_t* list_ids);

// Read-back

// Pixel orders of the read-back (the GL_RGB and GL_BGR codes), for callers without the GL headers.
enum : unsigned { VIEW_READ_RGB = 0x1907, VIEW_READ_BGR = 0x80E0 };
// Reads the whole view, bottom row first, as GL_RGB or GL_BGR bytes into buf, which holds
// g_readback_size.image_size bytes (rows g_readback_size.stride apart). False when there is no
// context or the size is 0. With a view window the window reads its own picture (set by the
// window; null: the offscreen context is read).
bool gl_read_pixels(unsigned format, uint8_t* buf);
extern bool (*g_view_window_read)(unsigned format, uint8_t* buf);
