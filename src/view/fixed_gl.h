// Fixed display lists of the 3D view: everything drawn besides the work. The names 1 to 33 are
// literal and lie below the work lists (g_gl_list_base + 34 on, view/work_gl.h); 5 to 10, 20
// and 29 are unused. Each list has a rebuild request; whoever changes what a list shows sets
// it, the frame (view/view_scene.h) runs the builder before drawing, and the builder clears it.
// Lists hold display units (millimetres divided by g_view_scale).
//
// The machine part lists are in view/parts_gl.h, the tool list in view/tool_gl.h. All calls run
// on the thread that holds the GL context.
#pragma once

#include <cstdint>

// The coordinate rotation in force: 1 with its turned X, Y and Z axes (rows) and its centre in
// program coordinates, 0 without one. Set by the program wiring to the interpreter's answer
// (nc_rotation_axes); null draws no rotated axes.
extern int (*g_fixed_rotation_axes)(double axes[9], double centre[3]);

enum : uint32_t {
    GL_LIST_TRIAD = 1,      // orientation triad, overlay in device coordinates
    GL_LIST_AXES = 2,       // coordinate axes
    GL_LIST_BASIC = 3,      // the basic models
    GL_LIST_TOOL = 4,
    GL_LIST_HEAD = 11,      // carried by every head axis
    GL_LIST_HEAD_X = 12,    // 12, 13, 14: single-axis head parts X, Y, Z
    GL_LIST_HEAD_XY = 15,   // 15 XY, 16 YZ, 17 ZX
    GL_LIST_HEAD1 = 18,
    GL_LIST_HEAD2 = 19,
    GL_LIST_TABLE = 21,     // carried by every table axis
    GL_LIST_TABLE_X = 22,   // 22, 23, 24: single-axis table parts X, Y, Z
    GL_LIST_TABLE1 = 25,
    GL_LIST_TABLE2 = 26,
    GL_LIST_VICE = 27,
    GL_LIST_PICK = 28,
    GL_LIST_CENTRE = 30,
    GL_LIST_TARGET = 33,
    GL_LIST_FIXED_LAST = 33,
};

// Rebuild requests. The triad and the axes start set, so the first frame builds them.
extern uint8_t g_triad_redraw;    // list 1: view angles or size changed
extern uint8_t g_target_redraw;   // list 33: the target model changed
// Picked-point display: 0 off, 1 shown, 2 rebuild list 28 at the next frame.
extern int g_points_option;
// The coordinate axes follow the settings' "BASIC AXIS" and the rotation centre "ROTATION
// CENTER DISPLAY" (g_settings).

// Drawing routines

// A box as one GL_QUADS primitive, faces +X, +Y, -X, -Y, -Z, +Z with their axis normals.
void gl_emit_box(const double lo[3], const double hi[3]);
// A cylinder along axis (0 X, 1 Y, 2 Z) from the base centre over length, n side segments
// starting half a segment past 0, smooth edge normals from 10 segments on; caps at both ends.
void gl_emit_cylinder(const double base[3], double radius, int axis, double length, int n);
// The side and cap vertices of that cylinder, for checks without GL: vertex k of the side
// ring at the base (k < n).
void gl_cylinder_ring_point(const double base[3], double radius, int axis, int n, int k, double out[3]);

// The orientation triad

// Geometry of list 1 in device coordinates for a view of w x h pixels.
struct TriadGeometry {
    double origin[2];
    int shown[3];          // X, Y, Z arrows drawn (an axis pointing at the viewer is left out)
    double tip[3][2];
    double letter[3][2];   // centres of the letters
    int count;             // arrows before the list ends (a hidden Z ends it)
};
void gl_triad_geometry(int w, int h, TriadGeometry* out);
// Sine and cosine of a view angle, exact at quarter turns within 0.1 degree.
void gl_triad_sincos(double deg, double* s, double* c);

// Builders (clear their request, delete the old list, compile the new one)

void gl_build_list_01();
void gl_build_list_02();
void gl_build_list_28();
void gl_build_list_30();
void gl_build_target_list();

// Frame

// A fresh context holds no lists: every fixed list is asked for again.
void view_fixed_lists_stale();
// Rebuilds the out-of-date fixed lists (the path lists among them), in the frame's order.
void view_update_fixed_lists();
// Calls a list when it exists.
void gl_call_list_if(uint32_t name);
