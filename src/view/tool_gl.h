// The tool of the 3D view: display list 4, the current tool's profile revolved into rings of
// quads (or its imported facet model), hanging from the head by the tool length.
//
// The simulation worker reselects the tool at tool changes while the view draws. The view takes
// the rebuild requests (g_tool_redraw, g_profile_redraw) by exchanging them with 0 and copies
// the tool's rings and model while it holds the tool (work_tool_list_begin / _end, the exclusion
// the layout cutting step uses); it compiles the list from that copy after releasing the tool.
#pragma once

// The tool as the list was last built from it: rings of points in millimetres (tip at height 0).
struct ToolDrawing {
    int defined;          // a current tool exists
    int imported;         // an imported facet model is drawn
    int rings;            // ring count
    int ring_points;      // points per ring
    int flute_end;        // ring index where the flute ends
    int shank_end;        // ring index where the shank ends
    double length;        // tool length: the list hangs the tip this far below the head
    int cap_base;         // the end cap takes the base material again
    double radius;        // selects the colouring scheme (0: band colour at the flute end)
};

// Rebuilds list 4 when a request is pending or the cutting state changed since the last build:
// the layout variant while gl_tool_layout_wanted, else the plain one.
void gl_update_tool_list();
// Builds list 4 from the current tool now.
void gl_build_list_04();
// Some tool of the table carries a "LAYOUT1" offset and the current tool is 0 or one of them.
bool gl_tool_layout_wanted();
// Builds list 4 as the gang layout: every tool of the layout at its "LAYOUT1" offset less its
// arbor shift along the default tool axis, from the head (rotary type HEAD: the second head
// axis's centre and the head offset) and the current tool's length; the current tool's pen
// colour for all, or, without pen colours, the tool colour for the current tool and the shank
// colour for the others. Tools other than the current one are selected for their rings only
// while no run is active; during a run they keep the rings of their last build.
void gl_build_layout_tools();
// The drawing list 4 was last built from.
const ToolDrawing& gl_tool_drawing();
// Radius of the last ring of the tool drawn last (0 without a tool); sizes the built-in head
// parts.
double gl_tool_last_ring_radius();
