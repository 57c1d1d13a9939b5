/*
 * Carries out the tool changes of a run and does the bookkeeping that hangs on them.
 * sim_tool_change decides from the changer type, M6 and the T word whether a tool is only made
 * ready or goes into the spindle. A change first closes the stretch of the outgoing tool, with its
 * line in the measuring report and its work snapshot, because both still read the current tool,
 * and only then selects the new one. The comb holder offset between the two tools is left pending
 * until sim_tool_shift_move finds a ready move. The measuring report is opened before these lines
 * can be written and closed separately.
 */
#include "sim/sim_tool.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "defs/util.h"
#include "models/zev.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "nc/nc_time.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "sim/rep_files.h"
#include "sim/run_control.h"
#include "work/alarm_flags.h"
#include "work/cut_check.h"
#include "work/cut_state.h"
#include "work/cut_step.h"
#include "work/work.h"

// 0: no shift wanted; 1: raised by change_to and waiting for a ready move; 2: already added to the
// positions.
int g_tool_shift_pending = 0;
// Set only when a layout tool is selected, so it names the tool whose holder offset the pending
// shift starts from.
int g_prev_tool_no = 0;
FILE* g_report_file = nullptr;
std::string g_report_path;
// While this is 0 the tool gets no report line; writing the line clears it again.
int g_tool_stepped = 0;
double g_measure_max[MEASURE_VALUES] = {};

int sim_measure_mode_on()
{
    const CheckSwitches& c = g_check_switches;
    return c.arbor_check_mode == 1 || c.cut_length_mode == 1 || c.cut_chip_mode == 1;
}

// Null means that the report is named after the NC program. With naming mode 0 one name serves the
// whole report even when several checks are on: arbor goes before cutting length, and chip width
// is what remains.
const char* sim_measure_report_name()
{
    const CheckSwitches& c = g_check_switches;
    int naming = g_settings.naming_mode_length;
    if (naming == 1)
        return "length.txt";
    if (naming != 0)
        return nullptr;
    if (c.arbor_check_mode == 1)
        return g_english_ui ? "length.txt" : enc_sjis("突出し長.txt");
    if (c.cut_length_mode == 1)
        return g_english_ui ? "height.txt" : enc_sjis("有効刃長.txt");
    return g_english_ui ? "chip-w.txt" : enc_sjis("チップ幅.txt");
}

// True also when there is nothing to open, so success does not mean that g_report_file is set; the
// writers test the pointer themselves.
bool sim_open_measure_report()
{
    if (!sim_measure_mode_on() || g_run_mode < 1 || g_run_mode > 3)
        return true;
    std::string path;
    const char* name = sim_measure_report_name();
    if (name) {
        path = util_path_join_text(g_dir_length, name);
    } else {
        // Named after the NC program: its extension (the last "." of the file name) replaced.
        path = g_nc_path;
        // Stays at the full length when the file name has no dot, so the suffix is simply
        // appended. The backward scan stops at the first separator, which keeps a dot in a folder
        // name out of it: "nc.v2/part" gives "nc.v2/part_length.txt".
        size_t cut = path.size();
        for (size_t i = path.size(); i-- > 0;) {
            if (path[i] == '/' || path[i] == '\\')
                break;
            if (path[i] == '.') {
                cut = i;
                break;
            }
        }
        path = path.substr(0, cut) + "_length.txt";
    }
    // A path that does not fit is refused and said by the opening.
    g_report_path = path;
    g_report_file = util_open_output_file(g_settings.create_mode_length, path.c_str(), g_dir_length, 1);
    if (g_report_file)
        std::fprintf(g_report_file, "%s\n", g_nc_path);
    sim_measure_clear();
    return g_report_file != nullptr;
}

int sim_close_measure_report()
{
    if (!g_report_file)
        return MEASURE_REPORT_NONE;
    const bool written = util_close_output_file(g_report_file, 1);
    // Cleared even when closing failed, so a second call reports MEASURE_REPORT_NONE and does not
    // touch the closed file.
    g_report_file = nullptr;
    return written ? MEASURE_REPORT_WRITTEN : MEASURE_REPORT_FAILED;
}

// out must hold 64 bytes; longer names are cut to fit. A name given in the tool table wins over
// the type, and a type without a case keeps "Other Tool".
void ui_tool_kind_name(const ToolDef* tool, char* out)
{
    const char* en = "Other Tool";
    const char* ja = "その他の工具";
    if (!tool || !tool->defined) {
        en = "No Tool";
        ja = "工具無し";
    } else if (tool->name && tool->name[0]) {
        std::snprintf(out, 64, "%s", tool->name);
        return;
    } else {
        switch (tool->type) {
        case TOOL_BALL: en = "Ball End mill"; ja = "ボールエンドミル"; break;
        case TOOL_FLAT: en = "Flat End mill"; ja = "フラットエンドミル"; break;
        case TOOL_BULL: en = "Bull End mill"; ja = "ブルエンドミル"; break;
        case TOOL_TAPERBALL: en = "Taper Ball End mill"; ja = "テーパーボールエンドミル"; break;
        case TOOL_VERTICAL: en = "Vertical Mill"; ja = "バーティカルミル"; break;
        case TOOL_OVAL:
            // The corner radius is compared with half the diameter: at diameter 10, a radius of 6
            // gives Oval-R, while 5 is still Oval.
            if (tool->corner_radius > tool->diameter / 2.0f) {
                en = "Oval-R Mill";
                ja = "複合楕円ミル";
            } else {
                en = "Oval Mill";
                ja = "オーバルミル";
            }
            break;
        case TOOL_TTHROW: en = "T-Throw"; ja = "Tスロー"; break;
        case TOOL_RADIUS: en = "Radius Mill"; ja = "ラジアスミル"; break;
        case TOOL_KEGAKI: en = "Kegaki Tool"; ja = "ケガキ工具"; break;
        case TOOL_OUTLINE: en = ja = "Import Dxf"; break;
        case TOOL_STL: en = ja = "Import Tool"; break;
        default: break;
        }
    }
    std::snprintf(out, 64, "%s", g_english_ui ? en : enc_sjis(ja));
}

// Builds one line for the outgoing tool piece by piece, each enabled check adding its field, and
// ends it with the newline. It must run before the next tool is selected, since the name, number
// and type come from the current tool. An early return leaves the measured values as they are.
void rep_put_tool_length_info()
{
    if (!sim_measure_mode_on() || g_run_mode >= 4 || !g_tool_stepped || !g_report_file)
        return;
    const CheckSwitches& c = g_check_switches;
    bool en = g_english_ui != 0;
    FILE* f = g_report_file;
    char kind[64];
    ui_tool_kind_name(&g_cur_tool, kind);
    if (g_cur_tool_no > 0)
        std::fprintf(f, "T%02d:%s", g_cur_tool_no, kind);
    else
        std::fprintf(f, "TMP:%s", kind);
    if (c.arbor_check_mode == 1) {
        if (!g_cur_arbor.present) {
            std::fputs(en ? ":ARBOR not defined " : enc_sjis(":ARBOR未定義（算出不能） "), f);
        } else {
            // 1.0 is added to the measured length, so 42.5 is printed as 43.500. Lu, Lt and Height
            // get the same addition; TipW and CenterH are printed as measured.
            std::fprintf(f, en ? ":Length=%8.3f" : enc_sjis(":突出=%8.3f以上"), sim_measured_length() + 1.0);
            rep_put_interference_pair();
        }
        // Stands outside the arbor branch, so these holder kinds get their Lu and Lt even when no
        // arbor is defined.
        uint32_t kind_no = g_cur_tool_length.kind;
        if (kind_no >= 2 && kind_no <= 9) {
            double lu = sim_measured_lu(), lt = sim_measured_lt();
            // A taper code leaves Lu as the only answer. Otherwise a negative Lt prints as NG and
            // a zero Lu leaves both unsettled: Lu 30 with Lt -1 gives "Lu= 31.000 or Lt= NG".
            if (g_chk_taper_code > 0)
                std::fprintf(f, en ? ":Lu=%7.3f" : enc_sjis(":首下=%7.3f以上"), lu + 1.0);
            else if (lu != 0.0 && lt >= 0.0)
                std::fprintf(f, en ? ":Lu=%7.3f or Lt=%7.3f" : enc_sjis(":首下=%7.3f or Lt=%7.3f以上"), lu + 1.0,
                             lt + 1.0);
            else if (lu != 0.0)
                std::fprintf(f, en ? ":Lu=%7.3f or Lt= NG" : enc_sjis(":首下=%7.3f or Lt= NG"), lu + 1.0);
            else
                std::fputs(en ? ":Lu= Unsettled or Lt= Unsettled" : enc_sjis(":首下= 不定 or Lt= 不定"), f);
            rep_put_taper_pair();
        }
    }
    if (c.cut_length_mode == 1)
        std::fprintf(f, en ? ":Height=%8.3f" : enc_sjis(":刃長=%8.3f以上"), g_need_height + 1.0);
    if (c.cut_chip_mode == 1) {
        if (g_cur_tool.type == TOOL_VERTICAL)
            std::fprintf(f, en ? ":TipW=%8.3f" : enc_sjis(":チップ幅=%8.3f以上"), g_need_chip_width);
        else if (g_cur_tool.type == TOOL_RADIUS)
            std::fprintf(f, en ? ":CenterH=%8.3f" : enc_sjis(":中心高さ=%8.3f以上"), g_need_radius_height);
        else
            std::fputs(en ? ":NOT VERTICAL " : enc_sjis(":NOT VERTICAL（算出不能）"), f);
    }
    std::fputc('\n', f);
    // The maxima and codes start afresh here, otherwise the next tool's line would carry over this
    // tool's values.
    sim_measure_clear();
    g_chk_report_code = 0;
    g_chk_taper_code = 0;
    g_tool_stepped = 0;
}

// sim_write_snapshot reads this mark to tell whether the stretch changed the work and deserves a
// file.
void sim_mark_stretch_cut()
{
    if (g_process_index >= 0 && g_process_index < NC_PROCESS_MAX)
        g_process_cut[g_process_index] = 1;
}

// Ends the current stretch and saves the work if the stretch cut anything. It runs before
// g_cur_tool_no changes, so the file bears the number of the tool that did the cutting.
void sim_write_snapshot()
{
    if (!g_save_work_each_proc)
        return;
    // The stretch table has NC_PROCESS_MAX entries: beyond it no more snapshots are taken.
    if (g_process_index < 0 || g_process_index >= NC_PROCESS_MAX - 1)
        return;
    bool cut = g_process_cut[g_process_index] != 0;
    // Leading tool changes without a cut do not use up a number. Later empty stretches do, without
    // a file: cuts in stretches 0 and 2 but not in 1 give _001 and _003.
    if (g_process_index == 0 && !cut)
        return;
    g_process_index++;
    if (!cut || !g_work_defined)
        return;
    char name[UTIL_PATH_SIZE + 32];
    int n = std::snprintf(name, sizeof name, "%s_%03d_T%03d.ZEV", g_snap_base, g_process_index, g_cur_tool_no);
    // snprintf returns the length the whole name needs, so a name too long for a path is dropped
    // instead of being saved under a shortened one.
    if (n <= 0 || n >= UTIL_PATH_SIZE)
        return;
    // Saved as the work-save command saves it, so a snapshot reloads where the work stands.
    zev_write(&g_works[g_cur_work], name, 0, g_settings.export_coordinate, g_work_place_rotated ? 1 : 0,
              g_work_save_matrix, g_work_place_offset);
}

// The tool pane of an attended run shows the spindle's tool and the ready one as they change.
static void show_tool_pane()
{
    if (!g_exit_when_done && g_tool_pane_shown)
        ui_refresh(UI_TOOL_PANE);
}

// Tools of this run that the table lacked and that the run log has named.
static std::set<int> s_missing_told;

void sim_tool_run_start()
{
    // Lets each run name its missing tools again.
    s_missing_told.clear();
}

// A tool the table does not hold is selected as no tool and cuts nothing: say so once per tool,
// since a program that names a wrong number would otherwise pass without a cut or a word. T0
// empties the spindle on purpose.
static void tell_missing_tool(int n)
{
    // The insert must stay last: it records the number as a side effect, and placed earlier it
    // would also record tools that are defined.
    if (n <= 0 || g_cur_tool.defined || !s_missing_told.insert(n).second)
        return;
    char msg[160];
    if (g_english_ui)
        std::snprintf(msg, sizeof msg, "T%d - The tool table has no tool %d: its moves cut nothing.", n, n);
    else
        std::snprintf(msg, sizeof msg, enc_sjis("T%d - 工具テーブルに工具 %d がありません。この工具の移動では何も削りません。"), n, n);
    log_data_message(msg);
}

// Makes tool n current (the stretch's report line and snapshot first).
static void change_to(int n)
{
    // A number beyond the layout looks up entry 0 instead of reading past the table, and the last
    // test then rejects it. A shift is raised only when the spindle was empty or held another
    // layout tool.
    if (tool_number_valid(n) && g_layout_member[n <= TOOL_LAYOUT_MAX ? n : 0] && n <= TOOL_LAYOUT_MAX) {
        g_prev_tool_no = g_cur_tool_no;
        if (g_cur_tool_no == 0 || (g_cur_tool_no <= TOOL_LAYOUT_MAX && g_layout_member[g_cur_tool_no]))
            g_tool_shift_pending = 1;
    }
    // The report line and the snapshot need the outgoing tool and its stretch, so both come before
    // g_cur_tool_no is set and tool_select runs.
    rep_put_tool_length_info();
    g_sim_move_state = 0;
    sim_write_snapshot();
    g_cur_tool_no = n;
    g_tool_change_active = 1;
    work_tool_change_begin();
    tool_select(n, g_work_pitch);
    work_tool_change_end();
    g_tool_change_active = 0;
    tell_missing_tool(n);
    show_tool_pane();
}

// The offset of a tool in its comb holder (none outside the layout).
static const double* layout_offset(int n)
{
    static const double none[3] = {0.0, 0.0, 0.0};
    return n >= 0 && n <= TOOL_LAYOUT_MAX && g_layout_member[n] ? g_layout_offsets[n] : none;
}

void sim_tool_shift_move()
{
    if (g_tool_shift_pending != 1 || !g_nc_move_ready)
        return;
    const double* to = layout_offset(g_cur_tool_no);
    const double* from = layout_offset(g_prev_tool_no);
    // The move becomes a rapid, and its start is displaced while the commanded end stays. Going
    // from offset X 0 to X 50, a start at X 10 becomes X 60.
    g_motion_mode = 0;
    for (int i = 0; i < 3; i++) {
        double d = to[i] - from[i];
        g_prog_pos[i] += d;
        g_nc_prev[i] += d;
    }
    // Keeps later moves from adding the same difference again.
    g_tool_shift_pending = 2;
}

void sim_tool_change()
{
    // A negative number means that no tool is waiting; while legs of a changer move remain, the
    // change is put off.
    if (g_next_tool_no < 0 || g_atc_move_legs > 0)
        return;
    int mode = g_machine_def.atc_type;
    bool m6 = g_mcode == 6;
    bool t_word = g_block_t_seen != 0;
    // T and M6 in one block on this changer type load the tool made ready earlier, and the T word
    // names the one after it: with 5 ready, T7 M6 puts 5 in the spindle and makes 7 ready.
    if (mode == 3 && m6 && t_word) {
        change_to(g_ready_tool_no);
        g_ready_tool_no = g_next_tool_no;
        // The machine has not moved, but the tip depends on the tool in the spindle, so the pose
        // is taken again after the change.
        kin_tool_pose(g_mach_pos, g_tool_tip, g_tool_axis);
    } else if (mode != 1 && !m6) {
        // Without M6 the T word only prepares. g_next_tool_no is kept, so that a later M6 can load
        // it.
        if (g_ready_tool_no != g_next_tool_no) {
            g_ready_tool_no = g_next_tool_no;
            show_tool_pane();
        }
    } else {
        int n = g_next_tool_no;
        g_ready_tool_no = n;
        change_to(n);
        // Marks the request as done; otherwise the following blocks would change to the same tool
        // again.
        g_next_tool_no = -1;
        if (g_is_heidenhain || g_is_siemens)
            nc_auto_length_offset();
        kin_tool_pose(g_mach_pos, g_tool_tip, g_tool_axis);
    }
    // The stretch now running is credited to the tool in the spindle, also when the block
    // only prepared a tool; beyond the table the stretches go unrecorded.
    if (g_process_index >= 0 && g_process_index < NC_PROCESS_TABLE)
        g_path_totals.proc_tools[g_process_index] = g_cur_tool_no;
}
