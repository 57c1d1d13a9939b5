// The control point dialog (155, command 154): the tool is put at a typed position, in machine or
// work coordinates, and cuts the work there with the checks of a run's step. A position over a
// stroke limit gives alarm 91 and keeps the dialog open for a corrected entry; a cut or an
// interference at the position gives its alarm and leaves the tool there. The work definition
// dialogs open the same dialog on their specified point, which it only edits.
#include "defs/ctl.h"
#include "defs/panel_cells.h"
#include "defs/run_state.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"
#include "sim/alarm.h"
#include "sim/run_control.h"
#include "sim/sim_move.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {

enum { ID_WORKPIECE = 1399, ID_MACHINE = 1400, ID_FIRST_FIELD = 156, ID_FIRST_LABEL = 1189 };

// The controller's letter of axis k (X, Y, Z, rotary 1, rotary 2); an unnamed rotary axis is
// called A or B as in the reports.
char axis_letter(int k)
{
    if (k < 3)
        return g_char_xyz[k] ? g_char_xyz[k] : char('X' + k);
    const char c = g_rot_letters[k - 3];
    return c && c != ' ' ? c : char('A' + k - 3);
}

class ControlPointDialog : public DlgBase {
public:
    // point: the specified point to edit (machine coordinates), or null for the tool's position.
    ControlPointDialog(wxWindow* parent, double* point)
        : DlgBase(parent, "Control Point", "制御点座標値の設定"), m_point(point)
    {
        auto* body = new wxBoxSizer(wxVERTICAL);
        wxStaticBoxSizer* choice = group(this, wxID_ANY, "", "", wxHORIZONTAL);
        wxWindow* on = choice->GetStaticBox();
        choice->Add(radio(on, ID_WORKPIECE, "Workpiece Coordinate", "ワーク座標系", true), 0,
                    wxALL, 3);
        choice->Add(radio(on, ID_MACHINE, "Machine Coordinate", "機械座標系"), 0, wxALL, 3);
        body->Add(choice, 0, wxEXPAND | wxBOTTOM, 6);
        for (int k = 0; k < 5; k++) {
            const char text[4] = {axis_letter(k), ' ', ':', 0};
            labelled_edit(this, body, ID_FIRST_LABEL + k, text, text, ID_FIRST_FIELD + k, 10);
        }
        finish(body);

        // The tool's position in the system the panel shows; a point is edited in machine
        // coordinates and has no rotary axes.
        m_machine = point ? 1 : g_coord_disp_mode != 0;
        for (int k = 0; k < 5; k++) {
            double v = point ? (k < 3 ? point[k] : 0.0) : m_machine ? g_mach_pos[k] : g_prog_pos[k];
            set_number(ID_FIRST_FIELD + k, "%9.3f", v);
            if (point && k >= 3)
                enable(ID_FIRST_FIELD + k, false);
        }
        set_checked(m_machine ? ID_MACHINE : ID_WORKPIECE, true);
        on_click(ID_WORKPIECE, [this] { switch_system(0); });
        on_click(ID_MACHINE, [this] { switch_system(1); });
        on_ok([this] { return point_mode() ? store_point() : move_tool(); });
    }

private:
    bool point_mode() const { return m_point != nullptr; }

    void switch_system(int machine)
    {
        if (machine == m_machine)
            return;
        for (int k = 0; k < 5; k++) {
            const double v = number(ID_FIRST_FIELD + k);
            set_number(ID_FIRST_FIELD + k, "%9.3f",
                       machine ? v + g_work_offset[k] : v - g_work_offset[k]);
        }
        m_machine = machine;
    }

    bool store_point()
    {
        for (int k = 0; k < 3; k++)
            m_point[k] = number(ID_FIRST_FIELD + k) + (m_machine ? 0.0 : g_work_offset[k]);
        return true;
    }

    bool move_tool()
    {
        for (int k = 0; k < 5; k++) {
            const double v = number(ID_FIRST_FIELD + k);
            if (m_machine) {
                g_mach_pos[k] = v;
                g_prog_pos[k] = v - g_work_offset[k];
            } else {
                g_prog_pos[k] = v;
            }
        }
        const int outcome = sim_cut_here();
        if (outcome == SIM_HERE_CLEAR)
            return true;
        // The tool stands where the alarm was found: the view shows it before the message.
        dlg_work_changed(false);
        gui_frame_play_sound("pokin.wav");
        if (outcome == SIM_HERE_OVER_STROKE) {
            alarm_show(0, g_nc_path, 91);
            return false;
        }
        alarm_show_interference();
        return true;
    }

    double* m_point;
    int m_machine = 0;
};

int control_point_dialog(int, wxWindow* parent)
{
    ControlPointDialog d(parent, nullptr);
    return d.run();
}

int control_point_command(int, intptr_t)
{
    // The dialog cuts the work the run would be cutting.
    if (g_run_mode.load() != 0)
        return 1;
    if (gui_dialog_open(155, gui_main_window()) == 1)
        gui_frame_redraw_view();
    gui_frame_update_status();
    return 1;
}

const int registered = gui_dialog_register(155, control_point_dialog) +
                       gui_cmd_register(ID_CONTROL_POINT, control_point_command);

}  // namespace

int dlg_point_run(wxWindow* parent, double point[3])
{
    ControlPointDialog d(parent, point);
    return d.run();
}
