// The current tool: copies of one tool's records plus the shape values derived
// from them once, when tool_select makes the tool current. Cutting, the cutting
// checks, the tool drawing and the tool pane read only this state, never the
// table. tool_select is its only writer; it runs on the GUI thread or, at tool
// changes, on the simulation worker, without locks.
//
// The copies are shallow: name, file and outline of g_cur_tool point into the
// tool table, which owns them; nothing here frees them.
//
// Shape convention: heights z along the tool axis from the tip (z = 0 at the tip),
// radii rho from the axis. The cutting profile is a bottom line
// z = bottom_slope*rho + bottom_z0, an optional corner arc and a side line
// z = side_slope*rho + side_z0.
#pragma once

#include <atomic>
#include <cstdint>

#include "defs/tool.h"

struct StlFacet;  // twelve doubles: normal, three vertices (defs/stl.h)

// Shape values derived by tool_select.
struct ToolState {
    double corner_r;          // corner-arc radius used for the shape
    double corner_r2;
    double tip_flat_r;        // radius of a flat at the tip of a pointed cutter
    double bottom_slope;
    double bottom_z0;
    double side_slope;
    double side_z0;
    double corner_centre_rho;
    double corner_centre_z;
    double corner_low_rho;    // where the corner arc meets the bottom
    double corner_high_rho;   // where the corner arc meets the side
    double bottom_z_at_centre;
    double corner_high_z;
    double flute_z;
    double oval_a, oval_b, oval_a2;
    double oval_low_z;
    double tthrow_gap, tthrow_step;
    double vertical_r2;
    double cut_r;             // radius of the cutting part
    double body_r;            // radius of the body (shank radius for LENGTH2/3)
    double neck_r;
    int32_t has_neck;
    double len_tip_part;
    double len_taper;
    double neck_mid_r;
    double neck_slope1, neck_slope2;
    double stack_z[12];       // [0] tool length, [i+1] top of arbor step i
    double stack_r[12];       // [0] body radius, [i+1] radius of arbor step i (never shrinking)
};

// Facet model of the current imported (STL) tool; shared by the whole program.
struct ToolModel {
    StlFacet* facets;         // owned, count entries
    int32_t count;
    double box_min[3];
    double box_max[3];
    double corners[8][3];     // box corners in util_box_corners order
};

enum { TOOL_MODEL_PATH_SIZE = 256 };

// The current tool ("CurrentTool").
extern ToolDef g_cur_tool;
extern ToolLength g_cur_tool_length;
extern ArborDef g_cur_arbor;
extern ToolOptFeed g_cur_tool_optf;
extern float g_cur_arbor_shift;
extern int32_t g_cur_tool_pen;
extern uint8_t g_cut_pen_code;           // pen << 4
extern uint8_t g_cut_end_colours[2];     // lower and upper new ends of cut intervals
extern ToolState g_cur_tool_state;
extern double g_cur_tool_radius;         // radius of the cutting part at the flute length
extern ToolModel g_tool_model;
extern char g_tool_model_path[TOOL_MODEL_PATH_SIZE];
// Set by every selection (also on the worker at tool changes), taken by the view.
extern std::atomic<uint8_t> g_tool_redraw;

// Tool clearance and reach of the current tool (settings "TOOL CLEARANCE").
extern double g_tool_clearance;
extern double g_tool_reach;

// Tool 0's SHIFT marker stored by the NC reset: selecting tool 0 then gives shift 0.
constexpr float TOOL_SHIFT_RESET_MARKER = -0.0123f;

// Makes tool n current; clearance > 0 (the work pitch) enables the arbor and shank
// clearance. A tool number outside the table, or an undefined tool, is selected as
// "no tool": the previous shape stays, the gauge length becomes the holder offset.
// The caller sets g_cur_tool_no.
void tool_select(int32_t n, double clearance);
// Makes tool n current only to look at it (the tool pane's pots, the gang layout's drawing), to
// be followed by tool_select of the real current tool: as tool_select, except that a tool 0
// defined by a plug-in or by NC comments keeps its mark, which that selection alone would lose.
void tool_select_for_look(int32_t n, double clearance);

// Parts of the selection, in the order tool_select runs them.
// Derives g_cur_tool_state (and g_cur_tool_radius) from the copies of tool n; a
// LENGTH2A/LENGTH3A tool also raises the flute length of table entry n.
void tool_shape_derive(int32_t n);
// Radius at which a corner circle of radius corner_r, centred at d/2 - corner_r, touches
// the ellipse of semi-axes a (radial) and b (axial); 0 when no root lies strictly
// between that centre and d/2.
double tool_profile_helper(double a, double b, double corner_r, double d);

// Recomputes g_tool_clearance and g_tool_reach from g_cur_tool_radius.
void tool_set_clearance(double pitch);

// The shared STL tool model.
// Loads path with offset added to every vertex (and, when placed, turned by the machine's
// angle head): true. A missing, unreadable or over-long named file, one without facets and a
// damaged one (truncated, a value that is not finite, a vertex beyond STL_COORD_RANGE,
// defs/stl.h) leave an empty model with a zero box: false (the tool table reader notes the file,
// defs/refusal.h).
bool tool_model_load(const char* path, const double offset[3], bool placed);
void tool_model_free();
