// Work commands that follow the work dialogs of the window: the box by two points (32787), the
// box placed about the workpiece origin (32911), the cylinder (32896) and the delete / ignore /
// enable choice (32905). The dialogs keep their values in the settings (the pending box, the box
// by origin, the cylinder: "INITIAL SIZE", "INITIAL SIZE2", "CYLINDER", all in machine
// coordinates); these handlers make the work from them through the same replacement of the
// current work that the command line's box and cylinder take.
#include "defs/ctl.h"
#include "defs/ini_write.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <cstdio>

namespace {

// The corners are tested in the order X, Y, Z; one box tells the first reversed axis.
bool corners_in_order(const double corners[6])
{
    static const char* const english[3] = {
        "The maximum and the minimum of X value are reversed.",
        "The maximum and the minimum of Y value are reversed.",
        "The maximum and the minimum of Z value are reversed.",
    };
    static const char* const japanese[3] = {
        "X値の最大最小が逆転しています",
        "Y値の最大最小が逆転しています",
        "Z値の最大最小が逆転しています",
    };
    for (int a = 0; a < 3; a++)
        if (!(corners[a] < corners[3 + a])) {
            job_fail(lang_text(english[a], japanese[a]), "VELMOR5000");
            return false;
        }
    return true;
}

// The box about the workpiece origin: per axis the part's size laid at, around or below the
// origin by its alignment (-1 low side at the origin, 0 centred, 1 high side at it), widened by
// the two margins of the axis, in machine coordinates.
void corners_by_origin(double corners[6])
{
    const Settings& s = g_settings;
    for (int a = 0; a < 3; a++) {
        const double size = s.size2_values[a][0];
        double low = s.size2_align[a] == -1 ? 0.0 : s.size2_align[a] == 1 ? -size : -size / 2.0;
        corners[a] = g_work_offset[a] + low - s.size2_values[a][1];
        corners[3 + a] = g_work_offset[a] + low + size + s.size2_values[a][2];
    }
}

// Where the control point of the next work goes, kept in the settings file at once.
void save_control_point_mode()
{
    static const char* const words[3] = {"BOX-TOP", "CURRENT", "SPECIFY"};
    int32_t mode = g_settings.new_control_point;
    ini_write_key("Define", "NEW CONTROL POINT", words[mode >= 0 && mode <= 2 ? mode : 0]);
}

}  // namespace

int cmd_work_define(int id)
{
    // The dialogs edit the pitch of the next work, not the grid of the one that exists.
    g_work_pitch = g_settings.work_pitch_start;
    ctl_apply_work_offset();
    const bool follow_table = g_settings.input_coordinate != 0;
    bool made;
    if (id == ID_WORK_CYLINDER) {
        const Settings& s = g_settings;
        made = cmd_work_define_cylinder(s.cylinder, s.cylinder_axis, s.cylinder[3], s.cylinder[4],
                                        s.cylinder[5], follow_table);
    } else {
        double corners[6];
        if (id == ID_WORK_BY_ORIGIN) {
            corners_by_origin(corners);
        } else {
            for (int a = 0; a < 3; a++) {
                corners[a] = g_settings.box_min[a];
                corners[3 + a] = g_settings.box_max[a];
            }
        }
        if (!corners_in_order(corners))
            return CMD_FAILED;
        made = cmd_work_define_box(corners, follow_table);
    }
    if (!made)
        return CMD_FAILED;
    save_control_point_mode();
    return CMD_DONE;
}

int cmd_work_enable()
{
    if (g_work_ignore != 2)
        return CMD_DONE;
    WorkModel* w = &g_works[g_cur_work];
    if (w->nx > 0)
        work_free(w);
    w->nx = 0;
    g_work_defined = 0;
    g_work_path[0] = 0;
    cmd_drop_basic_model(false);
    g_work_ignore = 0;
    return CMD_DONE;
}
