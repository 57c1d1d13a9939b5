// NC data commands: selecting the program (32771, 32772 with the best-fitting work) and the data
// check with the cutting report (32773).
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/nc_modal.h"
#include "defs/plugin_flags.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool.h"
#include "defs/ttl.h"
#include "defs/util.h"
#include "ext/nccom.h"
#include "ext/plugin.h"
#include "ext/script_state.h"
#include "kin/kin_chain.h"
#include "nc/nc_check.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "shell/pane_hooks.h"
#include "shell/run_window.h"
#include "sim/alarm.h"
#include "sim/rep_verify.h"
#include "sim/run_control.h"
#include "view/path_gl.h"
#include "work/create.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

std::atomic<int> g_check_was_stopped{0};

namespace {

// A check that a stop request ended makes no report and no stock: it ends as a stopped run
// does, said where the user looks, and the request is answered.
void end_stopped_check()
{
    g_check_was_stopped = 1;
    g_run_was_stopped = 1;
    g_run_stop_req = 0;
    if (g_exit_when_done.load())
        cmd_say_run_stopped();
    else
        ui_status_text(lang_text("The run was stopped.", "実行を中止しました"));
}

// Set when a name the search tried is no regular file (a device, a FIFO): never opened, it is
// refused as a missing one is, with its own message.
bool s_special_seen = false;
// Set when the name was not found readable but a file of that name is there (no rights to it).
bool s_unreadable_seen = false;
// Such a file whose path does not fit, said with that path.
std::string s_too_long_seen;

bool opens(const char* path)
{
    if (plat_is_special_file(path)) {
        s_special_seen = true;
        return false;
    }
    FILE* f = util_fopen(path, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Finds the command line's or script's NC name: in the NC folder as given, with ".NC", then in
// the program folder. 1 found (path in out), 0 not found, -1 declined (program folder only).
int locate_nc(const char* name, char* out)
{
    s_special_seen = false;
    s_unreadable_seen = false;
    s_too_long_seen.clear();
    util_locate_file(g_dir_nc, name, out);
    if (out[0] && opens(out))
        return 1;
    std::string with_nc = std::string(name) + ".NC";
    if (with_nc.size() < UTIL_PATH_SIZE) {
        util_locate_file(g_dir_nc, with_nc.c_str(), out);
        if (out[0] && opens(out))
            return 1;
    }
    const char* tries[2] = {name, with_nc.c_str()};
    for (const char* t : tries) {
        char in_prog[UTIL_PATH_SIZE];
        if (!util_path_join_fits(g_prog_dir, t, in_prog) || !opens(in_prog))
            continue;
        const char* caption = g_english_ui ? "Is the one of the program side folder acceptable?"
                                           : enc_sjis("プログラム側ディレクトリのものでもよいですか？");
        if (!ui_ask_yes_no(in_prog, caption))
            return -1;
        std::strcpy(out, in_prog);
        return 1;
    }
    for (const char* t : tries) {
        const std::vector<std::string> places = util_locate_places(g_dir_nc, t);
        for (const std::string& place : places)
            s_unreadable_seen = s_unreadable_seen || plat_file_exists(place.c_str());
        if (s_too_long_seen.empty())
            s_too_long_seen = util_too_long_place(places);
    }
    return 0;
}

// Where the run on the new stock starts, the program position the check starts from: the new
// stock puts the tool at the specified point (SPECIFY), or leaves it where it stands (CURRENT: the
// top of a stock sized below the tool's tip raises it nowhere). BOX-TOP puts it on the top the
// sizing is to find, so the check starts where the tool stands.
void set_run_start()
{
    if (g_settings.new_control_point == 2)
        for (int i = 0; i < 3; i++)
            g_prog_pos[i] = g_settings.specified_point[i] - g_work_offset[i];
}

// The stock of a program: the box of its feed moves in offset coordinates, widened by the work
// margins of the settings (X and Y on both sides, Z at the top only). A program of rapid moves
// alone takes X and Y from the box of every move, and a box 10 high whose top lies 5 below the
// lowest point of its moves and of the run's start (start_z, the tool tip there), so that the run
// meets nothing: its Z margin deepens the box, since raising the top would bring it onto the
// moves. false when the program has no move at all. corners: minimum X Y Z, maximum X Y Z;
// top_fixed: the box's top must stay where it is when the pitch rounds its height.
bool fit_corners(double start_z, double corners[6], bool* top_fixed)
{
    auto empty = [](const NcCheckBox& b) { return b.min[0] > b.max[0] || b.min[1] > b.max[1]; };
    const NcCheckBox& feed = g_check_minmax.mach_feed;
    const NcCheckBox& all = g_check_minmax.mach_all;
    *top_fixed = empty(feed);
    if (*top_fixed && empty(all))
        return false;
    const NcCheckBox& b = *top_fixed ? all : feed;
    for (int a = 0; a < 3; ++a) {
        corners[a] = b.min[a];
        corners[3 + a] = b.max[a];
    }
    for (int a = 0; a < 2; ++a) {
        corners[a] -= g_settings.work_margin[a];
        corners[3 + a] += g_settings.work_margin[a];
    }
    const double margin_z = g_settings.work_margin[2];
    if (!*top_fixed) {
        corners[5] += margin_z;
        return true;
    }
    const double lowest = std::min(all.min[2], start_z);
    corners[5] = lowest - 5.0 + std::min(margin_z, 0.0);
    corners[2] = lowest - 15.0 - std::max(margin_z, 0.0);
    return true;
}

// The smallest stock of the program as the current work. A data error stops the selection with
// the alarm in the run log; a program without any move has nothing to fit. The check follows the
// program from where the run on the new stock starts, so that an incremental program goes to the
// same places in both. A work that already exists is replaced only when the question is answered
// Yes.
bool define_best_fit_work()
{
    if (g_work_defined && g_works[g_cur_work].nx > 0) {
        // The question stands below the path in the box as well: a window manager shortens a
        // long caption.
        const char* question = g_english_ui ? "Do you update the work?"
                                            : enc_sjis("被切削材を更新してよいですね？");
        const std::string text = std::string(g_nc_path) + "\n\n" + question;
        if (!ui_ask_yes_no(text.c_str(), question))
            return true;
    }
    double position[5];
    std::memcpy(position, g_prog_pos, sizeof position);
    set_run_start();
    kin_to_machine();
    const double start_z = g_tool_tip[2];
    g_check_mode = 2;
    nc_data_check();
    g_check_mode = 0;
    // A program that is not fitted leaves the tool where it stood.
    auto refuse = [&position] {
        std::memcpy(g_prog_pos, position, sizeof position);
        kin_to_machine();
        return false;
    };
    if (g_check_stopped) {
        end_stopped_check();
        return refuse();
    }
    if (g_nc_end > 0) {
        const int code = 100 + g_nc_end;
        const std::string tail =
            "(" + std::to_string(g_check_line_count) + ") - " + alarm_text(code, true) + "\n";
        job_log_failure(g_nc_path, tail.c_str());
        return refuse();
    }
    double corners[6];
    bool top_fixed;
    if (!fit_corners(start_z, corners, &top_fixed)) {
        job_fail(g_nc_path, g_english_ui ? "The NC data has no moves: no best-fitting work."
                                         : enc_sjis("NCデータに移動がないので最適被切削材を定義できません"));
        return refuse();
    }
    // The automatic pitch is chosen for this box; each axis then holds a whole number of pitches,
    // at least one, so that a flat program (one cutting depth, one straight line) still gets a
    // work.
    std::memcpy(g_settings.box_min, corners, sizeof g_settings.box_min);
    std::memcpy(g_settings.box_max, corners + 3, sizeof g_settings.box_max);
    work_choose_pitch();
    for (int a = 0; a < 3; ++a) {
        const double n = std::max(2.0, std::trunc((corners[3 + a] - corners[a]) / g_work_pitch + 1.5));
        if (a == 2 && top_fixed)
            corners[2] = corners[5] - (n - 1.0) * g_work_pitch;
        else
            corners[3 + a] = corners[a] + (n - 1.0) * g_work_pitch;
    }
    std::memcpy(g_settings.box_min, corners, sizeof g_settings.box_min);
    std::memcpy(g_settings.box_max, corners + 3, sizeof g_settings.box_max);
    return cmd_work_define_box(corners) || refuse();
}

// Nothing of the program selected before stays on the screen: its shown line, its paths, and
// the tool its data defined in place of the tool table's (the table is read again for it). With
// tools from NC comments on, the module reads the new file's tools at once.
void forget_previous_program()
{
    run_publish_line(0, "");
    g_shown_line_no = 0;
    g_nc_file_called = 0;
    g_plugin_blocks = 0;
    if (g_plugin_tool_flag) {
        if (g_tool_arbors && g_tool_lengths) {
            g_tool_arbors[0] = ArborDef{};
            g_tool_lengths[0] = ToolLength{};
        }
        g_plugin_tool_flag = 0;
        g_comment_tool_current = 0;
        ttl_read();
        ui_refresh(UI_TOOL_PANE);
    }
    if (g_nc_comment_tools)
        nc_comment_tool_f();
    g_path_display = g_path_display_norot = 0;
    g_path_list_rebuild[0] = g_path_list_rebuild[1] = 0;
}

}  // namespace

int cmd_nc_select(int id)
{
    if (!g_auto_select_nc && !g_auto_path_given) {
        job_needs_window(id);
        return CMD_REFUSED;
    }
    if (!g_auto_path_given) {
        char found[UTIL_PATH_SIZE] = "";
        int r = locate_nc(g_nc_path, found);
        if (r < 0) {
            g_auto_cut_mode = 0;
            g_auto_path_given = 0;
            g_job_failed++;
            return CMD_FAILED;
        }
        if (r == 0) {
            g_nc_end = 101;
            bool unattended = g_auto_cut_mode >= 5 || g_auto_verify >= 5;
            const char* missing = s_special_seen
                                      ? lang_text("The NC data is not a regular file.",
                                                  "NCデータが通常のファイルではありません")
                                  : !s_too_long_seen.empty() ? util_path_too_long_text()
                                  : s_unreadable_seen
                                      ? lang_text("The NC data cannot be read.", "NCデータが読めません")
                                      : lang_text("The NC data does not exist.", "NCデータが存在しません");
            const char* named = s_too_long_seen.empty() ? g_nc_path : s_too_long_seen.c_str();
            if (!unattended) {
                job_fail(named, missing);
            } else {
                job_log_failure(named, (" - " + std::string(missing) + "\n").c_str());
                g_exit_requested = 1;
            }
            g_auto_cut_mode = 0;
            g_auto_path_given = 0;
            return CMD_FAILED;
        }
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", found);
    }
    // A file whose suffix a reader plug-in claims is read through that reader.
    g_reader_plugin = plugin_reader_for_path(g_nc_path);
    forget_previous_program();
    g_nc_end = 0;
    g_auto_path_given = 0;
    g_nc_selected = g_nc_selected ? 2 : 1;
    g_panel_nc_state = 1;
    if (id == ID_NC_SELECT_FIT && !g_auto_load_work)
        return define_best_fit_work() ? CMD_DONE : CMD_FAILED;
    return CMD_DONE;
}

// The data check, then the cutting report when it ran to its end (lparam 1: the report is not
// opened); CMD_FAILED when a stop request ended the check. A data error is the check's finding (the alarm, in the run log when the run is
// unattended). The check leaves positions, the active origin and the work-offset table as they
// were, whatever its outcome, so that a program's own offset settings do not outlive the check.
int cmd_nc_check(intptr_t lparam)
{
    if (!g_nc_selected || g_nc_path[0] == 0) {
        job_fail(g_english_ui ? "No NC data is selected: nothing to check."
                              : enc_sjis("NCデータが選択されていないのでチェックできません"),
                 "VERIFY");
        return CMD_FAILED;
    }
    double prog_pos[5], mach_pos[5], work_offset[5];
    double offsets[CTL_WORK_OFFSETS][5];
    std::memcpy(prog_pos, g_prog_pos, sizeof prog_pos);
    std::memcpy(mach_pos, g_mach_pos, sizeof mach_pos);
    std::memcpy(work_offset, g_work_offset, sizeof work_offset);
    std::memcpy(offsets, g_work_offsets, sizeof offsets);
    const int offset_index = g_work_offset_index;
    g_check_mode = 1;
    nc_data_check();
    g_check_mode = 0;
    std::memcpy(g_prog_pos, prog_pos, sizeof prog_pos);
    std::memcpy(g_mach_pos, mach_pos, sizeof mach_pos);
    std::memcpy(g_work_offset, work_offset, sizeof work_offset);
    std::memcpy(g_work_offsets, offsets, sizeof offsets);
    g_work_offset_index = offset_index;
    if (g_check_stopped) {
        end_stopped_check();
        return CMD_FAILED;
    }
    if (g_nc_end > 0) {
        const int code = 100 + g_nc_end;
        const bool unattended =
            g_auto_cut_mode >= 4 || (g_auto_cut_mode == 0 && g_auto_verify >= 5);
        if (unattended) {
            const std::string text = alarm_text(code, true);
            log_open();
            log_write_line(g_nc_path);
            const std::string tail =
                "(" + std::to_string(g_check_line_count) + ") - " + text + "\n";
            log_append(tail.c_str());
            log_close();
            std::fprintf(stderr, "%s(%d) - %s %d: %s\n", enc_to_utf8(g_nc_path).c_str(), g_check_line_count,
                         enc_to_utf8(lang_text("alarm", "アラーム")).c_str(), code, enc_to_utf8(text.c_str()).c_str());
        } else {
            alarm_show(0, g_nc_path, code);
        }
        return CMD_DONE;
    }
    std::string report;
    if (!rep_write_verify_report(&report)) {
        // The report file could not be opened or not be written: either was said with its name.
        g_job_failed++;
        return CMD_FAILED;
    }
    if (lparam == 0 && !g_batch_quiet && g_run_open_result)
        g_run_open_result(report.c_str());
    return CMD_DONE;
}

int cmd_nccom_toggle()
{
    g_nc_comment_tools = !g_nc_comment_tools;
    if (g_nc_comment_tools) {
        nc_comment_tool_f();
    } else {
        // The tools the comments defined give way to the tool table's own.
        ttl_read();
        g_auto_path_given = 0;
    }
    return CMD_DONE;
}
