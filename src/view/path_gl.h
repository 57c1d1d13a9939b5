// The drawn tool path of the 3D view: display lists 31 (the path with rotary interpolation) and
// 32 (the path without it), and the record they are compiled from.
//
// The path-drawing run (sim/path_run.h) interprets the whole NC program and hands its moves over
// as a PathDrawing: one primitive per move (a line strip, optionally preceded by a construction
// point), with its colour and whether it is stippled as a rapid move. The view compiles the
// record into the list; the run itself lives above the view, so the frame reaches it through
// g_view_path_run, which the simulation layer sets. All GL calls run on the thread that holds
// the context.
#pragma once

#include <cstdint>
#include <vector>

enum PathPrimKind : uint8_t {
    PATH_PRIM_POINTS = 0,   // construction point of a move's start (GL_POINTS, size 3)
    PATH_PRIM_STRIP = 1,    // the move (GL_LINE_STRIP)
};

struct PathPrim {
    uint8_t kind;           // PathPrimKind
    uint8_t stippled;       // drawn with the rapid pattern (factor 1, 0xF0F0)
    uint8_t rapid;          // the move is a rapid move (motion mode 0)
    int32_t line_no;        // NC line of the move (the sub-program's line inside one)
    float colour[3];        // RGB
    uint32_t first;         // first vertex in PathDrawing::vertices
    uint32_t count;         // number of vertices
};

// How a path-drawing run ended.
enum PathRunEnd {
    PATH_RUN_REFUSED = 0,      // a simulation run is active: nothing was drawn, the old list stays
    PATH_RUN_END_OF_DATA = 1,  // the program ran to the end of its data
    PATH_RUN_STOP_CODE = 2,    // an interpreter stop code ended the drawing (stop_code)
    PATH_RUN_STOPPED = 3,      // a stop request (Esc)
    PATH_RUN_NO_INPUT = 4,     // the NC file did not open: nothing was read
};

struct PathDrawing {
    std::vector<PathPrim> prims;
    std::vector<double> vertices;  // x, y, z per vertex: tool tips in display units
    int points_shown = 0;          // construction points are drawn (point size 3)
    int end = PATH_RUN_REFUSED;    // PathRunEnd
    int stop_code = 0;             // the interpreter's stop code when end is PATH_RUN_STOP_CODE
    int64_t source_time = -1;      // last-write time of the NC file the path was read from
};

// Fixed list names of the two paths.
constexpr uint32_t GL_LIST_PATH = 31;
constexpr uint32_t GL_LIST_PATH_NOROT = 32;

// Rebuild requests of list 31 ([0]) and list 32 ([1]); the path commands set them, the frame
// clears them when it rebuilds a list whose display is on.
extern uint8_t g_path_list_rebuild[2];
// The source_time of the path each list was compiled from, -1 while a list was never compiled:
// during a run a path is only shown or hidden, and only one drawn from the file as it stands.
extern int64_t g_path_list_time[2];
// The path-drawing run: fills out for the path with (norot 0) or without (norot 1) rotary
// interpolation and returns a PathRunEnd; null when no run is attached (nothing is drawn).
extern int (*g_view_path_run)(int norot, PathDrawing* out);

// Emits the primitives of a path (immediate mode, inside a list compile or a frame). Leaves
// GL_LINE_STIPPLE disabled.
void gl_draw_path(const PathDrawing& path);
// Compiles list 31 (norot 0) or 32 (norot 1) from a path: the material of the path colour (the
// current tool's pen colour when "TOP-PATH COLOR MODE" is "PEN", else "TOP-PATH COLOR", and
// "TOP-PATH2 COLOR" for list 32), then the path.
void gl_build_path_list(int norot, const PathDrawing& path);
// Frame: rebuilds, through g_view_path_run, each requested list whose display is on. A refused
// run keeps the old list and the request.
void view_update_path_lists();
// Frame: calls list 31 when g_path_display is on and list 32 when g_path_display_norot is on,
// with lighting off.
void view_call_path_lists();
