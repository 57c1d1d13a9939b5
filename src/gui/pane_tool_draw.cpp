// The tool pane's pictures and texts: a tool drawn from its outline into a rectangle, and the
// column of its dimensions.
#include "gui/pane_tool.h"
#include "shell/menu_msg.h"

#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "ext/plugin_state.h"
#include "gui/panel_cell.h"
#include "plat/enc.h"
#include "defs/lang.h"
#include "sim/sim_tool.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Labels by index as the tool table's kinds use them; the message file's module gives their
// English twins.
const char* const k_labels[25] = {
    "直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効", "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径",
    "ARad", "BRad", "Aang", "Bang", "内高", "上径", "    ", "厚み", "下Ｒ", "上Ｒ", "軸径", "    ",
};
// The values index k_labels, so names and strings must stay in the same order: L_UPPER is 18 and
// picks "上径". Inserting a name without its string shifts each label after it.
enum {
    L_DIA, L_CR, L_EW, L_FH, L_BOT, L_SIDE, L_EFF, L_LEN, L_TOPR, L_CPW, L_NECK, L_TPL, L_SDIA,
    L_ARAD, L_BRAD, L_AANG, L_BANG, L_INNER, L_UPPER, L_BLANK, L_THICK, L_LOWR, L_UPR, L_SHAFT,
};

wxColour colour_of(uint32_t c)
{
    return wxColour(color_red(c), color_green(c), color_blue(c));
}

int pixel(double v)
{
    return int(v + 0.5);
}

// The format must hold exactly one floating-point conversion, as v is the only argument passed.
// Text beyond 63 bytes is cut off, not written past the buffer.
std::string fmt(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// One polyline of the picture from its origin on the axis at the tip.
void pane_polyline(wxDC& dc, wxPoint origin, const std::vector<PanePoint>& points)
{
    std::vector<wxPoint> at;
    at.reserve(points.size());
    // Picture points count y upwards from the tip while the device counts it downwards, hence the
    // subtraction. A lone point makes no line and is skipped below.
    for (const PanePoint& p : points)
        at.emplace_back(origin.x + p.x, origin.y - p.y);
    if (at.size() >= 2)
        dc.DrawLines(int(at.size()), at.data());
}

wxPen pen_of(PanePen pen)
{
    switch (pen) {
    case PANE_PEN_DOTTED: return wxPen(wxColour(0x7F, 0x7F, 0x7F), 1, wxPENSTYLE_DOT);
    case PANE_PEN_MID_GREY: return wxPen(wxColour(0x7F, 0x7F, 0x7F));
    case PANE_PEN_LIGHT_GREY: return wxPen(wxColour(0xBF, 0xBF, 0xBF));
    default: return *wxWHITE_PEN;
    }
}

}  // namespace

// An index outside the table gives four blanks, the same text as the blank entries, without a
// lookup. Otherwise the label is looked up in cp932 and the answer converted back to UTF-8 for
// drawing.
std::string pane_dim_label(int index)
{
    if (index < 0 || index >= 25)
        return "    ";
    return enc_to_utf8(menu_tool_dim_label(enc_sjis(k_labels[index])));
}

// Copies the globals of the selected tool into a look that can still be drawn after another tool
// is selected. An undefined tool keeps an empty profile, which makes pane_draw_tool return early.
ToolLook pane_look_current()
{
    ToolLook t;
    t.number = g_cur_tool_no;
    t.defined = g_cur_tool.defined != 0;
    t.def = g_cur_tool;
    char kind[64];
    ui_tool_kind_name(&g_cur_tool, kind);
    t.kind = kind;
    // The look must not point into data that belongs to the current tool. The kind name was taken
    // before this, and the outline is copied below from g_cur_tool itself, not from t.def.
    t.def.name = t.def.file = nullptr;
    t.def.outline = nullptr;
    t.length = g_cur_tool_length;
    t.arbor = g_cur_arbor;
    t.shift = g_cur_arbor_shift;
    t.pen = g_cur_tool_pen;
    t.state = g_cur_tool_state;
    t.tool_radius = g_cur_tool_radius;
    if (g_cur_tool.outline && g_cur_tool.outline_count > 0)
        t.outline.assign(g_cur_tool.outline, g_cur_tool.outline + g_cur_tool.outline_count);
    // The counts are forced into the order 0 <= cut_count <= tool_count <= n, since the shape code
    // uses them to index r and z. With n = 12, a cutting count of 8 and a tool count of 6, the
    // latter is raised to 8.
    const int n = std::clamp(int(g_profile_count), 0, int(TOOL_PROFILE_MAX));
    if (t.defined) {
        t.r.assign(g_profile_r, g_profile_r + n);
        t.z.assign(g_profile_z, g_profile_z + n);
        t.cut_count = std::clamp(int(g_profile_cut_count), 0, n);
        t.tool_count = std::clamp(int(g_profile_tool_count), t.cut_count, n);
    }
    return t;
}

// Draws in layers, later ones on top: cutter, holder, control point, alarm marks, then the texts.
// An undefined tool, an empty profile or a zero scale leaves the rectangle untouched, texts
// included.
void pane_draw_tool(wxDC& dc, const wxRect& rect, const ToolLook& t, int zoom, double scale,
                    bool plugin_tool)
{
    if (!t.defined || t.r.empty())
        return;
    const double k = pane_tool_scale(t, zoom, rect.width, rect.height);
    if (!(k > 0.0))
        return;
    // The scale leaves 10 pixels of the height free; putting the tip 5 above the bottom edge
    // splits them evenly. In a rectangle 100 high, a tool limited by its height spans 90.
    const wxPoint origin(rect.x + rect.width / 2, rect.y + rect.height - 5);
    auto at = [&](PanePoint p) { return wxPoint(origin.x + p.x, origin.y - p.y); };

    // At zoom 2 the scale fits a height equal to the tool's width, so a longer tool runs out of
    // the top of the rectangle and has to be cut there.
    dc.SetClippingRegion(rect);
    // The cutter and its shank, an imported model's outline dotted.
    for (const PaneStroke& s : pane_tool_outline(t, k)) {
        dc.SetPen(t.def.type == TOOL_STL ? pen_of(PANE_PEN_DOTTED) : pen_of(s.pen));
        pane_polyline(dc, origin, s.points);
    }
    // The filled steps come after the cutter so that they cover the shank lines inside the holder.
    // The ledges reuse the pen set here.
    const PaneHolder holder = pane_tool_holder(t, k);
    dc.SetPen(pen_of(PANE_PEN_LIGHT_GREY));
    dc.SetBrush(*wxGREY_BRUSH);
    for (const auto& q : holder.steps) {
        const wxPoint corners[4] = {at(q[0]), at(q[1]), at(q[2]), at(q[3])};
        dc.DrawPolygon(4, corners);
    }
    for (const PaneStroke& s : holder.ledges)
        pane_polyline(dc, origin, s.points);
    // The control point, unless it lies on the holder's top.
    if (!(g_tool_base_point == 5 && g_machine_def.tool_holder_offset > 0)) {
        // A pen number outside the colour table falls back to entry 0 instead of reading beyond
        // the table.
        const int pen = t.pen >= 0 && t.pen < COLOR_PEN_COUNT ? t.pen : 0;
        dc.SetPen(wxPen(colour_of(g_colors.pen[pen])));
        const wxPoint c = at({0, pixel(t.shift * k)});
        // DrawLine leaves out its end point, so ending at +3 gives strokes from -2 to +2, five
        // pixels centred on the point.
        dc.DrawLine(c.x - 2, c.y - 2, c.x + 3, c.y + 3);
        dc.DrawLine(c.x - 2, c.y + 2, c.x + 3, c.y - 3);
    }
    // Where this tool met the material at the step of the saved alarm move: a red plus each.
    const AlarmMarks marks = sim_record_marks_of(t.number);
    dc.SetPen(*wxRED_PEN);
    for (int i = 0; i < marks.count; i++) {
        const wxPoint c = at({pixel(marks.radius[i] * k), pixel(marks.height[i] * k)});
        for (const wxPoint d : {wxPoint(0, 0), wxPoint(-1, 0), wxPoint(1, 0), wxPoint(0, -1), wxPoint(0, 1)})
            dc.DrawPoint(c + d);
    }
    // Clipping has to end before the texts: the length label's rectangle is 10 pixels wider than
    // the picture on either side.
    dc.DestroyClippingRegion();

    // The diameter (a taper ball's top radius), the length and the tool number, a row apart.
    const int row = pane_text_row(dc, scale);
    const double dia = t.def.type == TOOL_TAPERBALL ? t.def.corner_radius : t.def.diameter;
    dc.SetTextForeground(colour_of(g_colors.diameter_value));
    dc.DrawLabel(fmt("%5.2f", dia), wxRect(rect.x, rect.y + 1, rect.width, row + 2),
                 wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
    dc.SetTextForeground(colour_of(g_colors.length_value));
    dc.DrawLabel(fmt("%5.2f", t.length.value[0]), wxRect(rect.x - 10, rect.y + 1 + row, rect.width + 20, row + 2),
                 wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
    if (!plugin_tool)
        pane_draw_number(dc, rect, t.number, scale);
}

int pane_text_row(wxDC& dc, double scale)
{
    // The rows were laid out for an 11-pixel font; a taller one (the panel font's height is an
    // option) takes rows of its own height.
    return std::max(pixel(11 * scale), dc.GetCharHeight());
}

void pane_draw_number(wxDC& dc, const wxRect& rect, int32_t n, double scale)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", n);
    const int w = pixel(21 * scale), h = pane_text_row(dc, scale);
    dc.SetTextForeground(colour_of(g_colors.magazine_number));
    // GetRight and GetBottom name the last pixel inside the rectangle; adding 1 before subtracting
    // the size makes the box end exactly on the rectangle's edge.
    dc.DrawLabel(number, wxRect(rect.GetRight() + 1 - w, rect.GetBottom() + 1 - h, w, h),
                 wxALIGN_RIGHT | wxALIGN_BOTTOM);
}

// The cell moves before it is drawn, so the caller starts it one row above the first line and
// afterwards finds it on the last line drawn.
void pane_draw_dim_item(wxDC& dc, int label, wxRect* cell, double value)
{
    cell->y += cell->height;
    panel_cell_draw_utf8(dc, *cell, pane_dim_label(label) + fmt("=%6.2f", value), PANE_SUNKEN);
}

// Fills the first column with the lines of the tool's kind, then those of its length record, and a
// second column with the holder's steps. The caption is built even for an undefined tool, which
// gets no lines.
std::string ui_show_tool_description(wxDC& dc, const wxRect& picture, const ToolLook& t,
                                     double scale, bool plugin_tool)
{
    const int cell_w = pixel(80 * scale), cell_h = pixel(15 * scale);
    // Spans both columns, so no line of the tool shown before remains. At scale 1 it is 152 wide:
    // 80 and 70 for the columns and a pixel at each side.
    const wxRect clear(picture.GetRight() + 4, picture.y - 1, pixel(150 * scale) + 2,
                       picture.height + 3);
    panel_cell_draw_utf8(dc, clear, "", PANE_FLAT);
    // One row above the first line, which thus lands at y = 5.
    wxRect cell(picture.GetRight() + 5, 5 - cell_h, cell_w, cell_h);
    int rows = 0;
    auto item = [&](int label, double value) {
        pane_draw_dim_item(dc, label, &cell, value);
        rows++;
    };
    auto text = [&](const std::string& s) {
        cell.y += cell.height;
        panel_cell_draw_utf8(dc, cell, s, PANE_SUNKEN);
        rows++;
    };
    if (t.defined) {
        const ToolDef& d = t.def;
        // A taper ball is described by its top radius instead, and an imported outline puts its
        // title before the diameter.
        if (d.type != TOOL_TAPERBALL && d.type != TOOL_OUTLINE)
            item(L_DIA, d.diameter);
        switch (d.type) {
        case TOOL_BALL: case TOOL_FLAT: case TOOL_KEGAKI: case TOOL_STL:
            item(L_EFF, d.flute_length);
            break;
        case TOOL_BULL:
            item(L_CR, d.corner_radius);
            item(L_EFF, d.flute_length);
            break;
        case TOOL_TAPERBALL:
            item(L_TOPR, d.corner_radius);
            item(L_SIDE, d.side_angle);
            if (d.upper_diameter != 0)
                item(L_UPPER, d.upper_diameter);
            item(L_EFF, d.flute_length);
            break;
        case TOOL_VERTICAL:
            item(L_CPW, d.vertical_height);
            item(L_EFF, d.flute_length);
            break;
        case TOOL_OVAL:
            item(L_ARAD, d.arc_radius);
            item(L_BRAD, d.flat_radius);
            // The same test by which the outline adds a corner arc to the oval: with diameter 10,
            // a flat_radius of 6 shows the corner radius and one of 5 does not.
            if (d.flat_radius > d.diameter / 2.0f)
                item(L_CR, d.corner_radius);
            item(L_EFF, d.flute_length);
            break;
        case TOOL_TTHROW:
            if (d.upper_diameter != 0 && d.upper_diameter != d.diameter)
                item(L_UPPER, d.upper_diameter);
            item(L_THICK, d.disc_width);
            item(L_LOWR, d.corner_radius);
            item(L_UPR, d.upper_corner_radius);
            item(L_SHAFT, d.shaft_diameter);
            break;
        case TOOL_RADIUS:
            item(L_CR, d.corner_radius);
            item(L_INNER, d.arc_radius);
            break;
        case TOOL_OUTLINE:
            text("Import Dxf");
            item(L_DIA, d.diameter);
            item(L_EFF, d.flute_length);
            // Imported outlines are left out of the length block below, so their length and shank
            // diameter are listed here.
            if (t.length.kind == TOOL_LEN_NONE) {
                item(L_SDIA, t.length.value[5]);
                item(L_LEN, t.length.value[0]);
                if (t.arbor.diameter[0] > 0) {
                    text(fmt("D=%6.2f", t.arbor.diameter[0]));
                    text(fmt("H=%6.2f", t.arbor.length[0]));
                }
            }
            break;
        default:
            if (d.corner_radius != 0) {
                item(L_CR, d.corner_radius);
                // A negative corner radius is a concave corner; only then is arc_radius listed
                // under this label.
                if (d.corner_radius < 0 && d.arc_radius > 0)
                    item(L_FH, d.arc_radius);
            }
            if (d.bottom_angle > 0)
                item(L_BOT, d.bottom_angle);
            if (d.side_angle > 0) {
                item(L_SIDE, d.side_angle);
                if (d.upper_diameter != 0)
                    item(L_UPPER, d.upper_diameter);
            }
            item(L_EFF, d.flute_length);
            break;
        }
        // The length record, each line only while the kind's lines leave room.
        const uint32_t k = t.length.kind;
        if (k > 0 && d.type != TOOL_OUTLINE) {
            // Taken once, so the limits below compare with the kind's own lines and not with the
            // length lines already added. They keep the column to seven rows: after 2 lines, kind
            // 3 adds five; after 5, only the neck and the total length fit; after 7, nothing does.
            const int used = rows;
            if (k > 1) {
                if (used <= 5)
                    item(L_NECK, t.length.value[1]);
                if (used <= 4)
                    item(L_TPL, t.length.value[2]);
                if (k == 3 && used <= 2)
                    item(L_AANG, t.length.value[3]);
                if (k == 3 && used <= 1)
                    item(L_BANG, t.length.value[4]);
                if (used <= 3)
                    item(L_SDIA, t.length.value[5]);
            }
            if (used <= 6)
                item(L_LEN, t.length.value[0]);
        }
        // The holder's steps beside.
        if (t.arbor.present) {
            wxRect col(cell.x + cell_w, 5 - cell_h, pixel(70 * scale), cell_h);
            for (int i = 0; i < std::min(int(t.arbor.count), 4); i++) {
                // The first step is listed even with a zero diameter, later ones only with a
                // positive one. A skipped step leaves no gap but keeps its number: with step 2
                // empty, D3 follows H1 directly.
                if (i > 0 && !(t.arbor.diameter[i] > 0))
                    continue;
                col.y += col.height;
                // The format is put together for each step, "D1=%6.2f" for the first, leaving the
                // one conversion that fmt needs.
                panel_cell_draw_utf8(dc, col, fmt(("D" + std::to_string(i + 1) + "=%6.2f").c_str(),
                                                  t.arbor.diameter[i]), PANE_SUNKEN);
                col.y += col.height;
                panel_cell_draw_utf8(dc, col, fmt(("H" + std::to_string(i + 1) + "=%6.2f").c_str(),
                                                  t.arbor.length[i]), PANE_SUNKEN);
            }
        }
    }
    // The kind name is held in cp932 and needs converting, whereas the literals added to it are
    // UTF-8 already. The file path and the move pitch come from the globals at the time of the
    // call, not from the look.
    std::string caption = enc_to_utf8(t.kind.c_str());
    caption += g_english_ui ? (t.arbor.present ? "(Arbor Exists)" : "(None Arbor)")
                            : (t.arbor.present ? "(保持具定義有り)" : "(保持具定義無し)");
    if (!plugin_tool)
        caption += (g_english_ui ? " in " : " 工具設定ファイル=") + enc_to_utf8(g_ttl_path);
    caption += fmt(g_english_ui ? " Move Pitch=%2.2f" : " 移動ピッチ=%2.2f", g_move_pitch);
    if (g_plugin_nccom.handle)
        caption += " *";
    return caption;
}
