// The work definition dialogs: the cylinder (278), the box about the workpiece origin (286), the
// box by two points (148) and the delete / ignore / enable choice (281), with the commands that
// end in them (32896, 32911, 32787, 32905). The coordinate choice of a stock file (288) is asked
// by the stock load (gui/dlg_stock_read.cpp).
//
// The three shape dialogs edit the settings the next work is made from: the cylinder, the box by
// origin and the pending box ("CYLINDER", "INITIAL SIZE2", "INITIAL SIZE"), the new work pitch,
// where the control point goes after the work is made ("NEW CONTROL POINT") and the specified
// point. Points are kept in machine coordinates; typed in work coordinates they are stored plus
// the active work offset.
#include "defs/ctl.h"
#include "defs/ini_write.h"
#include "defs/settings.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "kin/kin_display.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "view/view_nav.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// ID_START_MIN, ID_START_CURRENT and ID_START_SPECIFY must stay consecutive: the code reaches them
// as ID_START_MIN + 0, 1 or 2, and that index is the value kept in new_control_point.
enum {
    ID_PITCH_EDIT = 140, ID_DETAIL = 1358, ID_START_BOX = 1241, ID_START_MIN = 1242,
    ID_START_CURRENT = 1243, ID_START_SPECIFY = 1244, ID_CONTROL_POINT = 1245,
    ID_SPECIFIED_TEXT = 1246,
};

// Writes the point from the settings as one text with three decimals, for example
// (10.000,-5.500,0.000), so g_settings must be updated before the call.
void save_specified_point()
{
    const double* p = g_settings.specified_point;
    char value[128];
    std::snprintf(value, sizeof value, "(%.3f,%.3f,%.3f)", p[0], p[1], p[2]);
    ini_write_key("Define", "SPECIFIED POINT", value);
}

// The part shared by the three shape dialogs: the pitch row with "Detail", the start point group
// with the specified point, and (cylinder and two points) the machine / work choice whose points
// are listed in `points`.
class ShapeDialog : public DlgBase {
public:
    // The entry system and the start choice are copied into members, so that clicks change the
    // copies and the settings normally follow only in store_common().
    ShapeDialog(wxWindow* parent, const char* title_en, const char* title_ja)
        : DlgBase(parent, title_en, title_ja), m_entry(g_settings.input_coordinate),
          m_start(g_settings.new_control_point)
    {
    }

    // The machine / work radio buttons on `on`; points: edit ids of X, Y, Z triples.
    wxSizer* entry_choice(wxWindow* on, std::initializer_list<int> points)
    {
        // Each id listed is the X edit of a point; its Y and Z edits must have the next two ids,
        // because show_in() counts up from it.
        m_points.assign(points.begin(), points.end());
        // The buttons work on m_entry through its address, and the callback converts the figures
        // already in the edits.
        return coordinate_buttons(on, &m_entry, dlg_coordinates_differ(),
                                  [this](int entry) { show_in(entry); });
    }

    wxSizer* pitch_row(const char* label_en, const char* label_ja)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(this, 1236, label_en, label_ja), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(edit(this, ID_PITCH_EDIT, 7), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(button(this, ID_DETAIL, "Detail", "詳細設定"), 0, wxALIGN_CENTER_VERTICAL);
        // The edit takes a pitch directly; the button opens the pitch dialog, after which detail()
        // brings the edit up to date.
        on_click(ID_DETAIL, [this] { detail(); });
        return row;
    }

    // old_style: the first choice is labelled as the old behaviour (cylinder and two points).
    wxSizer* start_group(bool old_style, bool write_through)
    {
        // With write_through a click on a start choice goes into the settings at once and stays
        // there after Cancel. Without it the choice waits in m_start for OK.
        m_write_through = write_through;
        wxStaticBoxSizer* box = group(this, ID_START_BOX, "Initial Control Point(Saved)",
                                      "初期制御点座標値（保存）", wxVERTICAL);
        // The controls inside the group are created as children of the static box, not of the
        // dialog.
        wxWindow* on = box->GetStaticBox();
        box->Add(old_style ? radio(on, ID_START_MIN, "XY-min,Z-max(former rule)",
                                  "XY最小Ｚ最大位置（旧仕様）", true)
                          : radio(on, ID_START_MIN, "XY-min,Z-max", "XY最小Ｚ最大位置", true),
                 0, wxALL, 2);
        box->Add(radio(on, ID_START_CURRENT, "Current Position", "現在位置"), 0, wxALL, 2);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(radio(on, ID_START_SPECIFY, "Specify", "指定位置"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        // Room for the widest point the text shows.
        auto* point = new wxStaticText(on, ID_SPECIFIED_TEXT, "( -00000.000, -00000.000, -00000.000 )");
        row->Add(point, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(button(on, ID_CONTROL_POINT, "Control Point", "座標値設定と保存"), 0,
                 wxALIGN_CENTER_VERTICAL);
        box->Add(row, 0, wxEXPAND | wxALL, 2);
        for (int i = 0; i < 3; i++)
            on_click(ID_START_MIN + i, [this, i] {
                m_start = i;
                if (m_write_through)
                    g_settings.new_control_point = i;
            });
        on_click(ID_CONTROL_POINT, [this] { control_point(); });
        return box;
    }

    // Shows the values every shape dialog shares, then the points of the entry system.
    void show_common()
    {
        set_number(ID_PITCH_EDIT, "%5.3f", g_settings.work_pitch_start);
        // With automatic pitch the edit shows the value but can't be typed in.
        enable(ID_PITCH_EDIT, !g_settings.work_pitch_auto);
        // A stored choice outside 0 to 2 is shown as the first button.
        set_checked(ID_START_MIN + (m_start >= 0 && m_start <= 2 ? m_start : 0), true);
        const double* p = g_settings.specified_point;
        set_text(ID_SPECIFIED_TEXT,
                 dlg_fmt("( %.3f, ", p[0]) + dlg_fmt("%.3f, ", p[1]) + dlg_fmt("%.3f )", p[2]));
    }

    // A stored point (machine coordinates) shown in the entry system.
    void show_point(int first_edit, const double p[3])
    {
        // With m_entry 0 the machine value is shown unchanged; otherwise the work offset is taken
        // off. A stored X of 150 with an offset of 100 shows as 50, and read_point() makes it 150
        // again.
        for (int a = 0; a < 3; a++)
            set_number(first_edit + a, "%8.3f", p[a] - (m_entry ? g_work_offset[a] : 0.0));
    }

    // A typed point back into machine coordinates.
    void read_point(int first_edit, double p[3]) const
    {
        // The exact reverse of show_point(). Both must use the same m_entry rule, or a point would
        // move by the offset each time the dialog is confirmed.
        for (int a = 0; a < 3; a++)
            p[a] = number(first_edit + a) + (m_entry ? g_work_offset[a] : 0.0);
    }

    // What OK stores for every shape dialog.
    void store_common()
    {
        // The pitch comes from the edit, also when it is disabled, so the edit must always show
        // the current setting before OK.
        g_settings.work_pitch_start = number(ID_PITCH_EDIT);
        g_settings.input_coordinate = m_entry;
        g_settings.new_control_point = m_start;
    }

private:
    // The shown points follow the system, so the same point stays typed.
    void show_in(int entry)
    {
        // Each call shifts the typed figures by one whole offset, so it may run only when the
        // system really changes. Going to work coordinates with an offset of 100, a typed 150
        // becomes 50; going back, 50 becomes 150. The list is empty in the dialog by origin, which
        // has no entry choice.
        for (int first : m_points)
            for (int a = 0; a < 3; a++) {
                const double v = number(first + a);
                set_number(first + a, "%8.3f", entry ? v - g_work_offset[a] : v + g_work_offset[a]);
            }
    }

    void detail()
    {
        dlg_pitch_run(this);
        // The pitch dialog may have changed the settings. Without this the edit would keep the old
        // pitch and store_common() would write it back over the new one.
        set_number(ID_PITCH_EDIT, "%5.3f", g_settings.work_pitch_start);
        enable(ID_PITCH_EDIT, !g_settings.work_pitch_auto);
    }

    void control_point()
    {
        // The point dialog works on a copy, so any result other than 1 leaves the stored point as
        // it was.
        double p[3] = {g_settings.specified_point[0], g_settings.specified_point[1],
                       g_settings.specified_point[2]};
        if (dlg_point_run(this, p) != 1)
            return;
        for (int a = 0; a < 3; a++)
            g_settings.specified_point[a] = p[a];
        set_text(ID_SPECIFIED_TEXT,
                 dlg_fmt("(%.3f,", p[0]) + dlg_fmt("%.3f,", p[1]) + dlg_fmt("%.3f)", p[2]));
        // The point is in the settings and the ini file from here on, whether the shape dialog
        // itself ends with OK or Cancel.
        save_specified_point();
    }

    // The X edit ids of the points that show_in() converts; set by entry_choice().
    std::vector<int> m_points;
    // 0 for machine coordinates, otherwise work coordinates.
    int m_entry;
    // The start choice: 0 XY-min and Z-max, 1 the current position, 2 the specified point.
    int m_start;
    bool m_write_through = false;
};

// A grid of label / edit pairs, two columns.
wxFlexGridSizer* pair_grid()
{
    // Four columns; the second and fourth hold the edits and take the spare width.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    return grid;
}

// Fills two cells of the grid, so two calls make one row of pair_grid().
void add_pair(DlgBase* d, wxWindow* on, wxFlexGridSizer* grid, int label_id, const char* en,
              const char* ja, int edit_id)
{
    grid->Add(d->label(on, label_id, en, ja), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(d->edit(on, edit_id, 9), 0, wxEXPAND);
}

// The settings hold the cylinder as six numbers: the base point in 0 to 2, then length, outer and
// inner radius in 3 to 5. Only the base point depends on the entry system; the sizes are shown and
// stored without the offset.
int cylinder_dialog(int, wxWindow* parent)
{
    ShapeDialog d(parent, "Define Cylinder Work", "円柱形状をした被切削材の定義");
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* base = d.group(&d, 1367, "Base Point", "基準点", wxVERTICAL);
    wxWindow* on = base->GetStaticBox();
    base->Add(d.entry_choice(on, {1370}), 0, wxALL, 2);
    auto* xyz = new wxBoxSizer(wxHORIZONTAL);
    static const char* const axes[3] = {"X :", "Y :", "Z :"};
    for (int a = 0; a < 3; a++) {
        xyz->Add(new wxStaticText(on, wxID_ANY, axes[a]), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        xyz->Add(d.edit(on, 1370 + a, 9), 0, wxRIGHT, 8);
    }
    base->Add(xyz, 0, wxALL, 2);
    body->Add(base, 0, wxEXPAND | wxBOTTOM, 6);

    body->Add(d.radio_group(&d, 1373, "Direction", "軸方向", wxHORIZONTAL,
                            {{1374, "X", "X"}, {1376, "Y", "Y"}, {1378, "Z", "Z"}}),
              0, wxEXPAND | wxBOTTOM, 6);

    wxFlexGridSizer* sizes = pair_grid();
    add_pair(&d, &d, sizes, 1366, "Length :", "長さ :", 1381);
    add_pair(&d, &d, sizes, 1365, "Outer-R", "外径", 1382);
    // The two empty cells push the inner radius into the right-hand pair, directly below the outer
    // radius.
    sizes->AddSpacer(0);
    sizes->AddSpacer(0);
    add_pair(&d, &d, sizes, 1375, "Inner-R", "内径", 1384);
    body->Add(sizes, 0, wxEXPAND | wxBOTTOM, 6);
    body->Add(d.pitch_row("Work Pitch :", "被切削材の精度 :"), 0, wxBOTTOM, 6);
    body->Add(d.start_group(true, false), 0, wxEXPAND);
    d.finish(body);

    const Settings& s = g_settings;
    d.show_common();
    d.show_point(1370, s.cylinder);
    d.set_number(1381, "%8.3f", s.cylinder[3]);
    d.set_number(1382, "%8.3f", s.cylinder[4]);
    d.set_number(1384, "%8.3f", s.cylinder[5]);
    // Axis 1 is Y and 2 is Z; any other stored value is shown as X. OK turns the buttons back into
    // 0, 1 or 2 by the same rule.
    d.set_checked(s.cylinder_axis == 1 ? 1376 : s.cylinder_axis == 2 ? 1378 : 1374, true);
    // The handler refers to d, which lives until run() has returned. Nothing it stores is touched
    // on Cancel.
    d.on_ok([&d] {
        Settings& s = g_settings;
        d.read_point(1370, s.cylinder);
        s.cylinder[3] = d.number(1381);
        s.cylinder[4] = d.number(1382);
        s.cylinder[5] = d.number(1384);
        s.cylinder_axis = d.checked(1376) ? 1 : d.checked(1378) ? 2 : 0;
        d.store_common();
        return true;
    });
    return d.run();
}

// Has no machine / work choice, so m_entry keeps the value it was built with and store_common()
// writes the same one back.
int origin_dialog(int, wxWindow* parent)
{
    ShapeDialog d(parent, "Define Work by Origin Point", "ワーク座標原点基準による被切削材定義");
    // Each text in English, then in Japanese.
    struct Axis {
        int box, first_radio;
        const char* title[2];
        const char* sides[3][2];
        int size_label, size_edit;
        const char* size_text[2];
        int low_label, low_edit;
        const char* low_text[2];
        int high_label, high_edit;
        const char* high_text[2];
    };
    // One row per axis, with the control ids and both languages. The three side buttons of an axis
    // have consecutive ids from first_radio. Being static, the table can be used in the OK handler
    // without a capture.
    static const Axis axes[3] = {
        {1459, 1460, {"X Position and Width", "X方向の位置と幅"},
         {{"Left", "左端"}, {"Center", "中心"}, {"Right", "右端"}}, 1463, 1464, {"Width:", "幅:"},
         1465, 1466, {"Left Margin:", "左マージン:"}, 1467, 1468, {"Right Margin:", "右マージン:"}},
        {1469, 1470, {"Y Position and Width", "Y方向の位置と幅"},
         {{"Front", "手前"}, {"Center", "中心"}, {"Back", "奥"}}, 1473, 1474, {"Width:", "幅:"},
         1475, 1476, {"Front Margin:", "手前マージン:"}, 1477, 1478, {"Back Margin:", "奥マージン:"}},
        {1479, 1480, {"Z Position and Height", "Z方向の位置と高さ"},
         {{"Bottom", "下端"}, {"Center", "中心"}, {"Top", "上端"}}, 1483, 1484, {"Height:", "高さ:"},
         1485, 1486, {"Bottom Margin:", "下マージン:"}, 1487, 1488, {"Top Margin:", "上マージン:"}},
    };
    auto* body = new wxBoxSizer(wxVERTICAL);
    for (const Axis& a : axes) {
        wxStaticBoxSizer* box = d.group(&d, a.box, a.title[0], a.title[1], wxVERTICAL);
        wxWindow* on = box->GetStaticBox();
        auto* sides = new wxBoxSizer(wxHORIZONTAL);
        for (int k = 0; k < 3; k++)
            sides->Add(d.radio(on, a.first_radio + k, a.sides[k][0], a.sides[k][1], k == 0), 0,
                       wxALL, 3);
        box->Add(sides, 0, wxALL, 2);
        // Size, low margin and high margin side by side, each a label and an edit: six columns.
        wxFlexGridSizer* grid = new wxFlexGridSizer(6, 4, 6);
        grid->Add(d.label(on, a.size_label, a.size_text[0], a.size_text[1]), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(d.edit(on, a.size_edit, 9));
        grid->Add(d.label(on, a.low_label, a.low_text[0], a.low_text[1]), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(d.edit(on, a.low_edit, 9));
        grid->Add(d.label(on, a.high_label, a.high_text[0], a.high_text[1]), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(d.edit(on, a.high_edit, 9));
        box->Add(grid, 0, wxALL, 2);
        body->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
    }
    body->Add(d.pitch_row("Pitch :", "精度 :"), 0, wxBOTTOM, 6);
    // Here the start choice is written through at once, unlike in the other two shape dialogs.
    body->Add(d.start_group(false, true), 0, wxEXPAND);
    d.finish(body);

    d.show_common();
    for (int k = 0; k < 3; k++) {
        const Axis& a = axes[k];
        const int32_t align = g_settings.size2_align[k];
        // Only the sign of the alignment counts: negative selects the first button, 0 the centre,
        // positive the third. OK stores it back as -1, 0 or 1.
        d.set_checked(a.first_radio + (align < 0 ? 0 : align > 0 ? 2 : 1), true);
        // The three values of an axis are size, low margin and high margin, in this order here and
        // in the OK handler.
        d.set_number(a.size_edit, "%8.3f", g_settings.size2_values[k][0]);
        d.set_number(a.low_edit, "%8.3f", g_settings.size2_values[k][1]);
        d.set_number(a.high_edit, "%8.3f", g_settings.size2_values[k][2]);
    }
    d.on_ok([&d] {
        Settings& s = g_settings;
        for (int k = 0; k < 3; k++) {
            const Axis& a = axes[k];
            s.size2_align[k] = d.checked(a.first_radio) ? -1 : d.checked(a.first_radio + 2) ? 1 : 0;
            s.size2_values[k][0] = d.number(a.size_edit);
            s.size2_values[k][1] = d.number(a.low_edit);
            s.size2_values[k][2] = d.number(a.high_edit);
        }
        d.store_common();
        return true;
    });
    return d.run();
}

int two_points_dialog(int, wxWindow* parent)
{
    ShapeDialog d(parent, "Define Work by 2-Points", "2点指示による被切削材の定義");
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = d.group(&d, 1431, "MIN-MAX Point", "最小点・最大点", wxVERTICAL);
    wxWindow* on = box->GetStaticBox();
    // Two points to convert, with their edits at 142 to 144 and 145 to 147.
    box->Add(d.entry_choice(on, {142, 145}), 0, wxALL, 2);
    wxFlexGridSizer* grid = pair_grid();
    static const char* const mins[3] = {"XMIN :", "YMIN :", "ZMIN :"};
    static const char* const maxs[3] = {"XMAX :", "YMAX :", "ZMAX :"};
    for (int a = 0; a < 3; a++) {
        // One row per axis, the minimum on the left and the maximum on the right.
        add_pair(&d, on, grid, 1186 + a, mins[a], mins[a], 142 + a);
        add_pair(&d, on, grid, 1183 + a, maxs[a], maxs[a], 145 + a);
    }
    box->Add(grid, 0, wxEXPAND | wxALL, 2);
    body->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
    body->Add(d.pitch_row("Work Pitch :", "被切削材の精度 :"), 0, wxBOTTOM, 6);
    body->Add(d.start_group(true, false), 0, wxEXPAND);
    d.finish(body);

    d.show_common();
    // show_common() fills neither point, so each is shown by its own call; both are stored in
    // machine coordinates.
    d.show_point(142, g_settings.box_min);
    d.show_point(145, g_settings.box_max);
    d.on_ok([&d] {
        d.read_point(142, g_settings.box_min);
        d.read_point(145, g_settings.box_max);
        d.store_common();
        return true;
    });
    return d.run();
}

int enable_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Work Delete/Ignore/Available", "被切削材の削除/無効化/有効化");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(d.radio(&d, 1396, "Delete", "削除する", true), 0, wxALL, 3);
    body->Add(d.radio(&d, 1397, "Ignore", "無効化"), 0, wxALL, 3);
    body->Add(d.radio(&d, 1398, "Available", "有効化"), 0, wxALL, 3);
    body->Add(d.label(&d, 1444, "Note: Ignore = None Cut",
                      "※無効化すると、工具が通過しても加工されません。"),
              0, wxALL, 3);
    d.finish(body);
    // A local copy, so that g_work_ignore changes only on OK. 2 is delete, 1 ignore, 0 available.
    int choice = g_work_ignore;
    d.set_checked(choice == 2 ? 1396 : choice == 1 ? 1397 : 1398, true);
    // The buttons run against the values: 1396 gives 2, 1397 gives 1 and 1398 gives 0.
    for (int k = 0; k < 3; k++)
        d.on_click(1396 + k, [&choice, k] { choice = 2 - k; });
    d.on_ok([&choice] {
        g_work_ignore = choice;
        return true;
    });
    return d.run();
}

// The commands: the dialog, then the shell's definition of the work from what it stored.
int define_command(int id, intptr_t)
{
    // Any id other than the cylinder's and the one by origin opens the two-point dialog.
    const int dialog = id == ID_WORK_CYLINDER ? 278 : id == ID_WORK_BY_ORIGIN ? 286 : 148;
    // The work is defined only after the dialog gave 1, since cmd_work_define() takes its figures
    // from the settings OK has just stored. If it doesn't return CMD_DONE, those settings are not
    // put back here.
    const bool made = gui_dialog_open(dialog, gui_main_window()) == 1 && cmd_work_define(id) == CMD_DONE;
    if (made) {
        view_set_rotation_centre();
        dlg_work_changed(false);
        ui_panel_draw_group(PANE_WORK_EXTENTS);
    }
    // The work's cell, also after a cancelled dialog: its pitch may have been edited.
    ui_panel_draw_group(PANE_WORK_HEADING);
    gui_frame_update_caption();
    gui_frame_update_status();
    return made ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

int enable_command(int, intptr_t)
{
    // A cancelled dialog ends here, before g_work_ignore is looked at, so a 2 left from earlier
    // does not trigger the deletion.
    if (gui_dialog_open(281, gui_main_window()) != 1)
        return GUI_CMD_NOT_DONE;
    // Only delete needs a further step. For ignore and available, the flag stored by the dialog is
    // the whole result, and the command still counts as done.
    if (g_work_ignore == 2) {
        cmd_work_enable();
        dlg_work_changed(false);
        gui_frame_update_caption();
    }
    return 1;
}

// Runs during static initialisation. The order of the calls is not fixed, so none may rely on
// another; define_command serves three ids and tells them apart by its argument.
const int registered = gui_dialog_register(278, cylinder_dialog) +
                       gui_dialog_register(286, origin_dialog) +
                       gui_dialog_register(148, two_points_dialog) +
                       gui_dialog_register(281, enable_dialog) +
                       gui_cmd_register(ID_WORK_CYLINDER, define_command) +
                       gui_cmd_register(ID_WORK_BY_ORIGIN, define_command) +
                       gui_cmd_register(ID_WORK_TWO_POINTS, define_command) +
                       gui_cmd_register(ID_WORK_ENABLE, enable_command);

}  // namespace

