// The tool display pane (dialog 214): the magazine as eleven pots around the ready pot, a side
// view of the current tool with its holder, the tool's dimensions and a caption naming the tool,
// the tool table and the move pitch. Command 32816 shows and hides it; the run and the commands
// ask it to repaint through the window's refresh (plat/ui.h).
//
// The pictures are drawn from a look at each tool (its records, the shape values of its
// selection and its profile, defs/tool_select.h, defs/tool_profile.h). Looking at a tool other than the current one means selecting it for a while,
// which only happens while no run is active: the worker reads the current tool between its
// cutting steps. During a run the pots show the looks taken before, and the current tool is
// copied while the tool is held (work/cut_step.h), so a tool change of the worker is never seen
// half done. GUI thread only.
#pragma once

#include "defs/dxf.h"
#include "defs/tool.h"
#include "defs/tool_select.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class wxDC;
class wxRect;
class wxWindow;

// One tool as the pane draws it.
struct ToolLook {
    int32_t number = 0;
    bool defined = false;
    ToolDef def{};            // its pointers are not kept: kind and outline size are copied
    std::string kind;         // the kind name in the current language (cp932)
    ToolLength length{};
    ArborDef arbor{};
    float shift = 0.0f;       // arbor shift
    int32_t pen = 0;
    ToolState state{};        // the shape values of its selection
    double tool_radius = 0.0; // radius of the cutting part at the flute length
    std::vector<ToolOutline> outline;  // the chained DXF outline of an imported tool
    std::vector<double> r, z; // the profile, tip upwards
    int cut_count = 0;        // points of the cutting part
    int tool_count = 0;       // points up to the end of the tool
};

// The current tool as it stands (the caller keeps it from changing meanwhile).
ToolLook pane_look_current();

// Pane state shared with the tests.
extern int32_t g_tool_pane_enlarged;
// The tool number last drawn in the ready pot, -1 before the first paint.
extern int32_t g_pane_ready_drawn;

// The ready pot of the magazine (1..g_magazine_top): the tool a T word called, else the tool
// in the spindle.
int32_t pane_ready_pot();
// Turns the magazine to pot n (wrapping at both ends), which a following M6 then loads.
void pane_set_ready_pot(int32_t n);
// The tool in pot i (0-10) of the chain: the upper row from the right (0-4), the ready pot (5),
// the lower row from the left (6-10).
int32_t pane_pot_tool(int i);

// The picture of a tool, built in pixels before it is drawn: x from the tool axis (to the
// right), y up from the tip, each length in millimetres times the scale k plus half a pixel,
// truncated.
struct PanePoint {
    int x, y;
    bool operator==(const PanePoint& o) const { return x == o.x && y == o.y; }
};
// White outline, dotted grey (hidden edges, imported models), mid grey (a drawing's neck),
// light grey (holders).
enum PanePen { PANE_PEN_WHITE, PANE_PEN_DOTTED, PANE_PEN_MID_GREY, PANE_PEN_LIGHT_GREY };
struct PaneStroke {
    PanePen pen;
    std::vector<PanePoint> points;  // a polyline
};
// The holder: one filled quadrilateral per step (left bottom, right bottom, right top, left top)
// and the ledges on top of a stepped holder.
struct PaneHolder {
    std::vector<std::array<PanePoint, 4>> steps;
    std::vector<PaneStroke> ledges;
};

// Point builders of the cutter's curves, right of the axis; a point equal to the one before is
// left out. The corner arc of the tip, from the bottom angle to 90 degrees less the side angle
// (kind TOOL_RADIUS: the whole circle; TOOL_OVAL: from where the oval meets the corner).
std::vector<PanePoint> pane_tool_tip_points(const ToolLook& t, int kind, double k);
// A concave corner of radius c < 0 (nothing for c >= 0).
std::vector<PanePoint> pane_concave_arc_points(const ToolLook& t, double c, double k);
// The oval's end of diameter d with radial semi-axis b and axial semi-axis a.
std::vector<PanePoint> pane_ball_arc_points(const ToolLook& t, double d, double b, double a, double k);
// The upper corner of radius c > 0 of a T-slot cutter's disc (nothing for c <= 0).
std::vector<PanePoint> pane_corner_arc_points(const ToolLook& t, double c, double k);

// The scale (pixels a millimetre) that fits the tool into width x height pixels less 5 on each
// side, by zoom; 0 when the tool has no extent.
double pane_tool_scale(const ToolLook& t, int zoom, int width, int height);
// The outline of the tool: the cutter and its shank (or an imported tool's DXF outline), both
// halves.
std::vector<PaneStroke> pane_tool_outline(const ToolLook& t, double k);
// The holder's steps.
PaneHolder pane_tool_holder(const ToolLook& t, double k);

// Drawing (on the pane's device context; scale > 1 while the pane is enlarged).
// One tool scaled into a rectangle (the picture or a pot); zoom 0 whole, 1 without holder, 2 tip.
void pane_draw_tool(wxDC& dc, const wxRect& rect, const ToolLook& tool, int zoom, double scale,
                    bool plugin_tool);
// The dimension column(s) right of the picture; returns the pane's caption (UTF-8).
std::string ui_show_tool_description(wxDC& dc, const wxRect& picture, const ToolLook& tool,
                                     double scale, bool plugin_tool);
// The height of a row of the picture's texts: the number box's, or the font's when it is taller.
int pane_text_row(wxDC& dc, double scale);
// Tool number n ("%02d") right-aligned in the bottom-right number box of rect.
void pane_draw_number(wxDC& dc, const wxRect& rect, int32_t n, double scale);
// Draws label and "=%6.2f" of value in the cell one row below *cell, which moves there.
void pane_draw_dim_item(wxDC& dc, int label, wxRect* cell, double value);
// The dimension label of an index (0-24) in the current language (UTF-8).
std::string pane_dim_label(int index);

// The pane window while it exists (null otherwise).
wxWindow* pane_tool_window();
// The enlarged pane placed to end at right (screen pixels, the column after it), as large as the
// room from the screen's left edge allows; nothing when the pane is not enlarged.
void pane_tool_fit_enlarged(int right);
