// The work transformation dialogs: move (224, command 32827), offset (201, command 32788), rotate
// (280, command 32826), swing (235, asked while a stock file is loaded with the swing method) and
// the cut by XYZ values (216, command 32906). Each proposes the values kept from its last use and
// stores them on OK; the command then runs the shell's work operation with them, the one the
// command line's batch operations run.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/settings.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "kin/kin_display.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "view/view_nav.h"
#include "work/bounds.h"
#include "work/cut_limits.h"
#include "work/work.h"
#include "work/work_offset.h"

#include <wx/utils.h>

#include <functional>

// The rotate and swing dialogs share the axis and the angle, so what is confirmed in one is
// proposed by the other. The first angle proposed is 90 degrees, the shifts and the centre start
// at 0.
DlgTransformValues g_dlg_transform = {{0, 0, 0}, 0, 90.0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
// Must be set before the swing dialog or dialog 159 opens: 1 and values from 6 up take the Z axis
// away in the swing dialog, and 2 marks a height-field stock for the reverse settings.
int32_t g_dlg_load_filter = 0;

namespace {

// The axis buttons are addressed as ID_AXIS_X + a with a = 0 to 2, so 1142 and 1143 are taken as
// well.
enum { ID_AXIS_X = 1141, ID_ANGLE = 1148 };

// A number kept through single precision, as these angles and centres are.
double single(double v)
{
    // An angle typed as 33.3 comes back as about 33.2999992, so a kept value can differ slightly
    // from the decimal text.
    return double(float(v));
}

// Builds the row and nothing more. The rotate and swing dialogs each select the button and bind
// the clicks themselves, because they treat the Z axis differently.
wxSizer* axis_buttons(DlgBase& d, wxWindow* on)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(d.label(on, 1209, "Axis(&A)", "回転軸(&A)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(d.radio(on, ID_AXIS_X, "X", "X", true), 0, wxALL, 3);
    row->Add(d.radio(on, ID_AXIS_X + 1, "Y", "Y"), 0, wxALL, 3);
    row->Add(d.radio(on, ID_AXIS_X + 2, "Z", "Z"), 0, wxALL, 3);
    return row;
}

wxSizer* angle_row(DlgBase& d, wxWindow* on)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(d.label(on, 1211, "Angle(&D)", "角度(&D)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(d.edit(on, ID_ANGLE, 9), 0, wxRIGHT, 4);
    row->Add(d.label(on, 1212, "Deg)", "度)"), 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

int move_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Move", "移動");
    // The coordinate choice is edited here and stored with the shifts on OK, so that the numbers
    // and the system they are meant in change together.
    int entry = g_settings.input_coordinate ? 1 : 0;
    auto* body = new wxBoxSizer(wxVERTICAL);
    // Both systems coincide while the placement is not turned.
    body->Add(d.coordinate_buttons(&d, &entry, g_work_place_rotated != 0), 0, wxBOTTOM, 4);
    wxStaticBoxSizer* shift = d.group(&d, 1043, "Shift", "移動量", wxVERTICAL);
    wxWindow* on = shift->GetStaticBox();
    d.labelled_edit(on, shift, 1224, "X-Move", "X移動", 1045);
    d.labelled_edit(on, shift, 1225, "Y-Move", "Y移動", 1046);
    d.labelled_edit(on, shift, 1226, "Z-Move", "Z移動", 1047);
    body->Add(shift, 0, wxEXPAND);
    d.finish(body);

    for (int a = 0; a < 3; a++)
        d.set_number(1045 + a, "%8.3f", g_dlg_transform.move[a]);
    d.on_ok([&d, &entry] {
        for (int a = 0; a < 3; a++)
            g_dlg_transform.move[a] = d.number(1045 + a);
        g_settings.input_coordinate = entry;
        return true;
    });
    return d.run();
}

int offset_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Offset", "ワークのオフセット");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(d.radio_group(&d, 203, "Offset Direction", "オフセット方向", wxHORIZONTAL,
                            {{204, "Normal(&N)", "法線方向(&N)"},
                             {205, "Z(&Z)", "Z軸方向(&Z)"},
                             {207, "Horizon(&H)", "水平方向(&H)"}}),
              0, wxEXPAND | wxBOTTOM, 4);
    d.labelled_edit(&d, body, 1230, "Offset Value:", "オフセット量:", 206);
    body->Add(d.label(&d, 1443, "(*temporary logic)", "（※ロジック調整中）"), 0, wxALL, 3);
    d.finish(body, "GO(&G)", "実行(&G)");

    // Modes 1, 2 and 3 are the normal, Z and horizontal directions; a stored value outside them
    // becomes 1. The buttons are 204, 205 and 207, with 206 being the value field, so the ids are
    // written out and not calculated from the mode.
    int mode = g_offset_mode == 2 ? 2 : g_offset_mode == 3 ? 3 : 1;
    d.set_checked(mode == 2 ? 205 : mode == 3 ? 207 : 204, true);
    d.set_number(206, "%8.3f", g_settings.offset_value);
    d.on_click(204, [&mode] { mode = 1; });
    d.on_click(205, [&mode] { mode = 2; });
    d.on_click(207, [&mode] { mode = 3; });
    d.on_ok([&d, &mode] {
        g_offset_mode = mode;
        g_settings.offset_value = d.number(206);
        return true;
    });
    return d.run();
}

int rotate_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Rotary Method", "回転");
    auto* body = new wxBoxSizer(wxVERTICAL);
    auto* coords = new wxBoxSizer(wxHORIZONTAL);
    coords->Add(d.radio(&d, 1399, "Workpiece Coordinate", "ワーク座標系", true), 0, wxALL, 3);
    coords->Add(d.radio(&d, 1400, "Machine Coordinate", "機械座標系"), 0, wxALL, 3);
    body->Add(coords, 0, wxBOTTOM, 4);
    body->Add(axis_buttons(d, &d), 0, wxBOTTOM, 4);
    body->Add(angle_row(d, &d), 0);
    d.finish(body, "GO(&O)", "OK");

    // Here 1 means workpiece coordinates and 0 machine coordinates. The choice and the axis are
    // held in locals that the clicks change, and are stored on OK along with the angle.
    int work_coords = g_settings.rotation_coordinate;
    int axis = g_dlg_transform.turn_axis;
    d.set_checked(work_coords ? 1399 : 1400, true);
    d.set_checked(ID_AXIS_X + (axis >= 0 && axis <= 2 ? axis : 0), true);
    d.set_number(ID_ANGLE, "%8.3f", g_dlg_transform.turn_angle);
    d.on_click(1399, [&work_coords] { work_coords = 1; });
    d.on_click(1400, [&work_coords] { work_coords = 0; });
    for (int a = 0; a < 3; a++)
        d.on_click(ID_AXIS_X + a, [&axis, a] { axis = a; });
    d.on_ok([&d, &work_coords, &axis] {
        g_settings.rotation_coordinate = work_coords;
        g_dlg_transform.turn_axis = axis;
        g_dlg_transform.turn_angle = single(d.number(ID_ANGLE));
        return true;
    });
    return d.run();
}

// The ids are not in sequence because 1148 is the angle field. Loops over the centre must go
// through centre_ids and not add to ID_CENTRE_X.
enum { ID_CENTRE_X = 1146, ID_CENTRE_Y = 1147, ID_CENTRE_Z = 1149 };

// Stores the axis, the centre and the angle on OK and does not turn anything itself; the caller
// uses the values from g_dlg_transform.
int swing_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Rotary Method", "振り指定");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(axis_buttons(d, &d), 0, wxBOTTOM, 4);
    wxStaticBoxSizer* centre = d.group(&d, 1210, "Center", "回転中心", wxVERTICAL);
    wxWindow* on = centre->GetStaticBox();
    d.labelled_edit(on, centre, 1213, "X :", "X :", ID_CENTRE_X);
    d.labelled_edit(on, centre, 1214, "Y :", "Y :", ID_CENTRE_Y);
    d.labelled_edit(on, centre, 1215, "Z :", "Z :", ID_CENTRE_Z);
    body->Add(centre, 0, wxEXPAND | wxBOTTOM, 4);
    body->Add(angle_row(d, &d), 0);
    d.finish(body, "GO(&O)", "実行(&G)");

    // Stock files read through the ZEV filter or a plug-in's filter turn about X or Y only.
    const bool no_z = g_dlg_load_filter == 1 || g_dlg_load_filter >= 6;
    int axis = g_dlg_transform.turn_axis;
    // The axis may be Z from the last use of the rotate dialog. Where Z is not offered it falls
    // back to X, since otherwise a hidden button would be the selected one.
    if (axis < 0 || axis > 2 || (no_z && axis == 2))
        axis = 0;
    if (no_z) {
        d.FindWindow(ID_AXIS_X + 2)->Hide();
        d.Layout();
    }
    const int centre_ids[3] = {ID_CENTRE_X, ID_CENTRE_Y, ID_CENTRE_Z};
    // The position of the centre along the turning axis makes no difference to the turn, so that
    // field is greyed: about Y the X and Z centres stay open. The lambda holds axis by reference
    // and so sees the latest click.
    auto show_axis = [&d, &axis, centre_ids] {
        for (int a = 0; a < 3; a++)
            d.enable(centre_ids[a], a != axis);
    };
    d.set_checked(ID_AXIS_X + axis, true);
    show_axis();
    for (int a = 0; a < 3; a++) {
        d.set_number(centre_ids[a], "%8.3f", g_dlg_transform.swing_centre[a]);
        // The axis has to be set before show_axis, which reads it.
        d.on_click(ID_AXIS_X + a, [&axis, a, show_axis] {
            axis = a;
            show_axis();
        });
    }
    d.set_number(ID_ANGLE, "%8.3f", g_dlg_transform.turn_angle);
    d.on_ok([&d, &axis, centre_ids] {
        g_dlg_transform.turn_axis = axis;
        // All three coordinates are kept, the greyed one too, so it is there again when another
        // axis is chosen.
        for (int a = 0; a < 3; a++)
            g_dlg_transform.swing_centre[a] = single(d.number(centre_ids[a]));
        g_dlg_transform.turn_angle = single(d.number(ID_ANGLE));
        return true;
    });
    return d.run();
}

// Dialog 216. Fields in the order minimum then maximum of X, Y, Z.
const int k_cut_fields[6] = {1015, 1017, 1020, 1016, 1018, 1019};

// The work's material box in machine coordinates, or in the displayed work coordinates.
void material_extent(bool work_coords, double lo[3], double hi[3])
{
    // The current work must exist. For the dialog below that is ensured by xyz_cut_command, which
    // tests have_work before opening it.
    const WorkModel* w = &g_works[g_cur_work];
    if (work_coords)
        work_material_bounds_display(w, lo, hi);
    else
        work_material_bounds(w, lo, hi);
}

// Besides the fields the class keeps the exact box of the work, m_lo and m_hi, in the system
// currently shown. store compares the typed limits with it to tell which faces cut, so box and
// fields must be in the same coordinates; show_extent renews both together.
class XyzCutDialog : public DlgBase {
public:
    explicit XyzCutDialog(wxWindow* parent) : DlgBase(parent, "XYZ cut", "XYZ値カット")
    {
        m_work_coords = g_settings.input_coordinate ? 1 : 0;
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(coordinate_buttons(this, &m_work_coords, dlg_coordinates_differ(),
                                     [this](int work_coords) {
                                         // The new system must be set before the extent is
                                         // fetched. The six fields are filled again from the
                                         // work's box, so limits typed in the other system are
                                         // dropped and not converted.
                                         m_work_coords = work_coords;
                                         show_extent(false);
                                     }),
                  0, wxBOTTOM, 4);
        body->Add(label(this, 1444, "*Following value is Max and Min value before processing.",
                        "本ダイアログ表示直後は、処理前の最大最小値が設定されています。"),
                  0, wxALL, 3);
        auto* grid = new wxFlexGridSizer(4, 4, 6);
        static const char* const names[6] = {"XMIN", "YMIN", "ZMIN", "XMAX", "YMAX", "ZMAX"};
        for (int a = 0; a < 3; a++) {
            grid->Add(new wxStaticText(this, wxID_ANY, names[a]), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(edit(this, k_cut_fields[a], 9));
            grid->Add(new wxStaticText(this, wxID_ANY, names[3 + a]), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(edit(this, k_cut_fields[3 + a], 9));
        }
        body->Add(grid, 0, wxALL, 3);
        body->Add(check(this, 1524, "Remove specified range", "指定範囲外を残す"), 0, wxALL, 3);
        finish(body);

        // The flags are cleared when the dialog is built, not on OK, so after a cancel no limit of
        // an earlier cut remains set.
        for (int f = 0; f < 6; f++)
            g_xyz_cut_limit_set[f] = 0;
        m_remove = g_xyz_cut_remove;
        set_checked(1524, m_remove != 0);
        show_extent(true);
        on_click(1524, [this] { m_remove = !m_remove; });
        on_ok([this] { return store(); });
    }

private:
    // widen: the shown box is widened by 0.001 where the shown digits cut into the work.
    void show_extent(bool widen)
    {
        // The exact box is kept unrounded in the members, and the fields show it to three
        // decimals. Minimum fields get a negative step and maximum fields a positive one, so
        // widening goes outwards on both sides.
        material_extent(m_work_coords != 0, m_lo, m_hi);
        for (int a = 0; a < 3; a++) {
            show(k_cut_fields[a], m_lo[a], widen, -0.001);
            show(k_cut_fields[3 + a], m_hi[a], widen, 0.001);
        }
    }

    void show(int id, double exact, bool widen, double step)
    {
        set_number(id, "%8.3f", exact);
        // The field is read back to get the value as rounded for display. A maximum of 12.3454
        // shows as 12.345, which would cut into the work, so it becomes 12.346; 12.3456 already
        // shows as 12.346 and stays. For a minimum it is the reverse: 1.2346 shows as 1.235 and
        // becomes 1.234.
        const double shown = number(id);
        if (widen && (step > 0 ? shown < exact : shown > exact))
            set_number(id, "%8.3f", shown + step);
    }

    bool store()
    {
        for (int a = 0; a < 3; a++) {
            g_dlg_transform.cut_min[a] = number(k_cut_fields[a]);
            g_dlg_transform.cut_max[a] = number(k_cut_fields[3 + a]);
            // Only a face that lies inside the work cuts.
            g_xyz_cut_limit_set[2 * a] = g_dlg_transform.cut_min[a] > m_lo[a];
            g_xyz_cut_limit_set[2 * a + 1] = g_dlg_transform.cut_max[a] < m_hi[a];
        }
        g_xyz_cut_remove = m_remove;
        g_settings.input_coordinate = m_work_coords;
        return true;
    }

    int m_work_coords = 0;
    int m_remove = 0;
    // The exact box of the work as last fetched by show_extent, before rounding and widening.
    double m_lo[3] = {}, m_hi[3] = {};
};

int xyz_cut_dialog(int, wxWindow* parent)
{
    XyzCutDialog d(parent);
    return d.run();
}

// A defined work must also have grid points in X, which is why nx is tested along with the flag.
// The flag comes first, so the model is looked at for a defined work alone.
bool have_work()
{
    return g_work_defined && g_works[g_cur_work].nx > 0;
}

// The dialog of a transformation, then its operation; a confirmed operation that changed the
// work has the view follow, about a new rotation centre when the work moved or turned.
int transform(int dialog, bool recentre, const std::function<bool()>& operation)
{
    // The dialog leaves its values in globals, and the operation reads them from there; that is
    // why the operations passed in take no arguments.
    if (gui_dialog_open(dialog, gui_main_window()) != 1)
        return GUI_CMD_NOT_DONE;
    // Created after the dialog has closed, so the wait cursor covers the operation and the update
    // of the view, and its destructor restores the pointer on every return below.
    wxBusyCursor wait;
    // The operation answers true when it succeeded and, where the caller tests for it, really
    // changed something. On false the view is left as it is.
    if (!operation())
        return GUI_CMD_NOT_DONE;
    if (recentre)
        view_set_rotation_centre();
    dlg_work_changed(false);
    return GUI_CMD_DONE;
}

// Move and rotate take their values from the command line in an unattended run.
int move_command(int, intptr_t)
{
    if (g_batch_quiet)
        return 0;
    return transform(224, true, [] {
        const double* v = g_dlg_transform.move;
        // A shift of 0, 0, 0 runs the operation but is reported as no change, so the rotation
        // centre of the view stays.
        return cmd_work_move(v) == CMD_DONE && (v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0);
    });
}

int rotate_command(int, intptr_t)
{
    if (g_batch_quiet)
        return 0;
    return transform(280, true, [] {
        return cmd_work_rotate(g_dlg_transform.turn_axis, g_dlg_transform.turn_angle) == CMD_DONE;
    });
}

// A positive argument takes the offset value without the dialog, as the shell does.
int offset_command(int, intptr_t arg)
{
    if (arg > 0)
        return 0;
    // The argument 1 keeps the dialog from opening twice: should the dispatch come back to this
    // handler, the test above ends it at once. An offset of 0 counts as no change.
    return transform(201, false, [] {
        return cmd_dispatch(ID_WORK_OFFSET, 1) == CMD_DONE && g_settings.offset_value != 0.0;
    });
}

int xyz_cut_command(int, intptr_t arg)
{
    if (arg > 0)
        return 0;
    if (!have_work())
        return GUI_CMD_NOT_DONE;
    // What the cut needs to know of the placement and the rotary setting is put into the globals
    // before the dialog opens, and the cut follows within the same transform call.
    int32_t rotated = 0;
    work_query_placement(&g_works[g_cur_work], &rotated);
    g_xyz_work_rotated = rotated;
    work_rotary_is_set(&g_xyz_rotary_set);
    return transform(216, false, [] {
        return cmd_work_xyz_cut(g_dlg_transform.cut_min, g_dlg_transform.cut_max) == CMD_DONE;
    });
}

// Dialog 235 has no command here; it is opened through dlg_swing_run. The sum serves to run the
// registrations during static initialisation, in no fixed order.
const int registered =
    gui_dialog_register(224, move_dialog) + gui_dialog_register(201, offset_dialog) +
    gui_dialog_register(280, rotate_dialog) + gui_dialog_register(235, swing_dialog) +
    gui_dialog_register(216, xyz_cut_dialog) + gui_cmd_register(ID_WORK_MOVE, move_command) +
    gui_cmd_register(ID_WORK_OFFSET, offset_command) +
    gui_cmd_register(ID_WORK_ROTATE, rotate_command) +
    gui_cmd_register(ID_WORK_XYZ_CUT, xyz_cut_command);

}  // namespace

// Returns the dialog's result, 1 after OK. g_dlg_load_filter must be set beforehand, as it decides
// whether the Z axis is offered.
int dlg_swing_run(wxWindow* parent)
{
    return gui_dialog_open(235, parent);
}
