/*
 * Runs an NC text through the block interpreter without the rest of the program and writes the
 * resulting moves as text lines. Controller settings and interpreter state are globals, so a test
 * first restores the defaults, then applies its own settings by key, then starts the run. The run
 * writes the program to a temporary folder, steps through it block by block, carries the
 * programmed position from one block to the next and turns the state of each moving block into one
 * line. The result also takes the end state, the warnings and the alarm text.
 */
#include "nc_harness.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/util.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "nc/nc_block.h"
#include "nc/nc_comp.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "nc/nc_fetch.h"
#include "nc/nc_index.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "../support/temp_dir.h"

// Puts the controller globals back to one known set-up, so that settings of an earlier test do not
// leak into the next. It must come before nc_test_config, whose values it would overwrite. A new
// setting key needs its default here as well.
void nc_test_defaults()
{
    // Findings go to the run log; keep it out of the working folder.
    static const TempDir logs("velmor_nc_log");
    // The folder is a static, made at the first call and kept until the test program exits, so the
    // path stays usable between runs.
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", logs.path().string().c_str());
    // The findings the tests read are the English ones of the message file.
    g_english_ui = 1;
    g_product = 0;
    g_is_osp = g_is_mazak = g_is_siemens = g_is_heidenhain = 0;
    g_diameter_option = 0;
    g_osp_rot_keep = g_osp_tool_len_mode = 0;
    g_tool_gauge_length = 0.0;
    g_least_increment = 1000;
    g_scale_increment = 1000;
    g_deg_increment = 1000;
    g_decimal_point_mode = 0;
    // Exactly three letters are copied, without a terminating zero; these arrays are read by
    // index, not as strings.
    std::memcpy(g_char_xyz, "XYZ", 3);
    std::memcpy(g_centre_letters, "IJK", 3);
    std::memcpy(g_axis_letters, "XYZ", 3);
    for (int i = 0; i < 3; i++) {
        g_axis_reverse[i] = 0;
        // Gives the plane codes 17, 18 and 19.
        g_plane_codes[i] = 17 + i;
        g_scale_effect[i] = 1;
        g_scale_xyz[i] = 1.0;
    }
    g_rot_reverse[0] = g_rot_reverse[1] = 0;
    g_rot_letters[0] = 'A';
    g_rot_letters[1] = 'C';
    g_inc_chars_set = 0;
    std::memset(g_ctl_inc_chars, 0, sizeof g_ctl_inc_chars);
    g_initial_plane = 17;
    g_plane = 17;
    g_eor_char = ' ';
    g_no60_bit2 = 0;
    g_run_type_memory = 0;
    g_r_tolerance = 1000000.0f;
    g_check_f0 = 0;
    g_code_check = 0;
    // Pointer and length are cleared together, so that no length is left over for a list that is
    // gone.
    g_check_chars = nullptr;
    g_check_chars_len = 0;
    std::memset(g_block_skip_switches, 0, sizeof g_block_skip_switches);
    g_block_skip_any = 0;
    g_replace_count = 0;
    g_replace_type = 0;
    g_length_offset_type = 2;
    g_length_axis = 2;
    g_offset_memory_type = 3;
    g_g92_mode = 0;
    g_g49_mode = 0;
    g_feed_mode = 0;
    g_return_level = 1;
    g_cut_on_initial = 1;
    g_cut_on_len = g_cut_off_len = 0;
    g_rot_lock_len[0] = g_rot_lock_len[1] = g_rot_unlock_len[0] = g_rot_unlock_len[1] = 0;
    g_lathe_on_len[0] = g_lathe_on_len[1] = g_lathe_off_len[0] = g_lathe_off_len[1] = 0;
    g_cycle_k0_ignore = g_cycle_l0_ignore = 0;
    g_peck_d_g73 = g_peck_d_g83 = 0.0;
    for (double& c : g_cycle_clearance)
        c = 0.0;
    g_rotation_angle = 0.0;
    g_tcp_mode_initial = 0;
    g_auto_length_offset = g_auto_tool_offset = 0;
    g_lathe_type = g_wire_type = 0;
    g_wire_taper_angle = 0.0;
    g_cycle_call_no_move = 0;
    g_aux_pair[0] = g_aux_pair[1] = g_aux_pair_inc[0] = g_aux_pair_inc[1] = 0.0;
    g_stop_mode = 0;
    g_check_reverse_arc = 0;
    g_g00_mode = 0;
    g_g40_mode = 1;
    g_check_radius_offset = g_radius_check_stop = g_radius_check_list = 0;
    std::memset(g_len_offsets, 0, sizeof g_len_offsets);
    std::memset(g_len_wear, 0, sizeof g_len_wear);
    std::memset(g_rad_offsets, 0, sizeof g_rad_offsets);
    std::memset(g_rad_wear, 0, sizeof g_rad_wear);
    std::memset(g_feed_table, 0, sizeof g_feed_table);
    std::memset(g_work_offsets, 0, sizeof g_work_offsets);
    std::memset(g_local_shifts, 0, sizeof g_local_shifts);
    std::memset(g_ref_point_set, 0, sizeof g_ref_point_set);
    g_work_offset_index = 1;
    g_rot_type = 0;
    g_3d_comp_on = g_ijk_tool_axis = 0;
    g_tool_axis[0] = g_tool_axis[1] = 0.0;
    g_tool_axis[2] = 1.0;
    // The whole definition is reset first; setting atc_type before this would lose the 2.
    g_machine_def = MachineDef{};
    g_machine_def.atc_type = 2;
    g_max_tool = -1;
    g_cur_tool_no = 0;
    for (double& p : g_prog_pos)
        p = 0.0;
    nc_index_forget();
}

// Text that does not start with a number gives 0, and anything after the number is ignored.
static double num(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

// Applies one setting to the globals and returns false for an unknown key, which lets the caller
// report a misspelled one. The order of the tests matters: full names such as DECIMAL and DIAMETER
// come before the test for a leading 'D', which takes the number after the letter as table index.
// "D3" sets entry 3 of the radius table, and "CLEARANCE83" sets entry 83 - 70 = 13.
bool nc_test_config(const std::string& key, const std::string& value)
{
    if (key == "PRODUCT") {
        // FANUC, OSP, HEIDENHAIN, SIEMENS, MAZAK: the dialect of the controller definition.
        g_product = value == "OSP" ? 1 : value == "HEIDENHAIN" ? 11 : 0;
        // Each flag is assigned, not just set, so at most one is on. SIEMENS and MAZAK share
        // product 0 with FANUC and differ from it only by their flag.
        g_is_osp = value == "OSP";
        g_is_heidenhain = value == "HEIDENHAIN";
        g_is_siemens = value == "SIEMENS";
        g_is_mazak = value == "MAZAK";
    } else if (key == "UNIT") g_least_increment = static_cast<int>(num(value));
    else if (key == "DECIMAL") g_decimal_point_mode = value == "NORMAL" ? 3 : 0;
    else if (key == "INDEX") g_no60_bit2 = value == "ON";
    else if (key == "RUNTYPE") g_run_type_memory = value == "MEMORY";
    else if (key == "RTOL") g_r_tolerance = static_cast<float>(num(value));
    else if (key == "EOR") g_eor_char = value.empty() ? ' ' : value[0];
    else if (key == "F0CHECK") g_check_f0 = value == "YES";
    else if (key == "SKIP") {
        // Each digit turns on one switch: "13" sets switches 1 and 3. Other characters are passed
        // over, and switches already on stay on.
        for (char c : value)
            if (c >= '0' && c <= '9')
                g_block_skip_switches[c - '0'] = 1;
    } else if (key == "G10MODE") g_offset_memory_type = static_cast<int>(num(value));
    else if (key == "K0") g_cycle_k0_ignore = value == "IGNORE";
    else if (key == "L0") g_cycle_l0_ignore = value == "IGNORE";
    else if (key == "G00MODE") g_g00_mode = static_cast<int>(num(value));
    else if (key == "DIAMETER") g_diameter_option = value == "ON";
    else if (key == "ROTARY" && value.size() == 2) {
        // Both letters are needed; a value of another length fails the condition and the key ends
        // up as unknown.
        g_rot_letters[0] = value[0];
        g_rot_letters[1] = value[1];
    } else if (key == "AUTOTOOL") g_auto_tool_offset = value == "YES";
    else if (key == "GAUGE") g_tool_gauge_length = num(value);
    else if (key == "OSPKEEP") g_osp_rot_keep = value == "ON";
    else if (key == "WIRE") g_wire_type = value == "ON";
    else if (key == "TAPER") g_wire_taper_angle = num(value);
    else if (key == "CYCLENOMOVE") g_cycle_call_no_move = value == "ON";
    else if (key == "REVARC") g_check_reverse_arc = value == "YES";
    else if (key == "ONLYG40") g_g40_mode = value == "RESET" ? 2 : 1;
    else if (key == "RADCHECK") {
        // Any value turns the check on; STOP, LIST and OPEN only choose what is added to it.
        g_check_radius_offset = 1;
        g_radius_check_stop = value == "STOP";
        g_radius_check_list = value == "LIST" ? 1 : value == "OPEN" ? 2 : 0;
    }
    else if (key == "PLANE") { g_initial_plane = static_cast<int>(num(value)); g_plane = g_initial_plane; }
    else if (key == "LENTYPE") g_length_offset_type = static_cast<int>(num(value));
    else if (key == "ROTANGLE") g_rotation_angle = num(value);
    else if (key == "ROTTYPE") g_rot_type = static_cast<int>(num(value));
    else if (key == "COMP3D") g_3d_comp_on = value == "ON";
    else if (key == "IJKAXIS") g_ijk_tool_axis = value == "ON";
    else if (key == "INC") {
        // A '.' holds the place of a position without a letter: "UV.W" fills positions 0, 1 and 3,
        // and the others become 0.
        for (size_t i = 0; i < 8; i++)
            g_ctl_inc_chars[i] = i < value.size() && value[i] != '.' ? value[i] : 0;
        g_inc_chars_set = 1;
    }
    else if (key.rfind("CLEARANCE", 0) == 0) g_cycle_clearance[std::atoi(key.c_str() + 9) - 70] = num(value);
    else if (key[0] == 'H') g_len_offsets[std::atoi(key.c_str() + 1)] = static_cast<float>(num(value));
    else if (key[0] == 'D') g_rad_offsets[std::atoi(key.c_str() + 1)] = static_cast<float>(num(value));
    else if (key.rfind("WORK", 0) == 0) {
        // "WORK1" with "10,20,-5" sets the first three axes of entry 1. The loop stops at the end
        // of the text, so axes without a number keep their value.
        int e = std::atoi(key.c_str() + 4);
        const char* p = value.c_str();
        for (int i = 0; i < 5 && *p; i++) {
            char* endp;
            g_work_offsets[e][i] = std::strtod(p, &endp);
            p = *endp == ',' ? endp + 1 : endp;
        }
    } else return false;
    return true;
}

// Formats a number for the move lines with at most four decimals and no trailing zeros, so
// expected lines stay short: 12.5 gives "12.5" and 100 gives "100".
std::string nc_test_num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    // The decimal point stops this loop, so the zeros of "100.0000" before the point are kept.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.00001 is rounded to "-0.0000" and cut to "-0"; without this
    // step rounding noise would change the expected line.
    if (s == "-0")
        s = "0";
    return s;
}

static std::string xyz(const double* p)
{
    return "(" + nc_test_num(p[0]) + "," + nc_test_num(p[1]) + "," + nc_test_num(p[2]) + ")";
}

// Last spindle speed above zero in the current run. It is kept here because a later block may
// leave the interpreter's speed at zero while the move line still has to show it.
static int s_speed = 0;

// "ORDER<k> PTS(x,y,z)... W(w,...) KNOTS(u,...) LEN<curve length>" of the curve buffers.
static std::string spline_words()
{
    const NcNurbs& c = g_nurbs;
    std::string s = "ORDER" + std::to_string(c.order) + " PTS";
    // Weights are collected in the same loop as the points but in their own string, as they follow
    // the whole point list.
    std::string w = " W(";
    for (int i = 0; i < c.point_count; i++) {
        size_t k = static_cast<size_t>(i);
        const double p[3] = {c.x[k], c.y[k], c.z[k]};
        s += xyz(p);
        w += (i ? "," : "") + nc_test_num(c.weights[k]);
    }
    s += w + ") KNOTS(";
    for (int i = 0; i < c.knot_count; i++)
        s += (i ? "," : "") + nc_test_num(c.knots[static_cast<size_t>(i)]);
    return s + ") LEN" + nc_test_num(nc_nurbs_curve_length());
}

// Builds the line from the globals of the current block, so it must be called after nc_post_block
// and before the next nc_step. A plain move reads like "L3 G1 (0,0,0)->(10,0,0) F200 S1000/M3 T1";
// the other words are added only when their condition holds.
std::string nc_test_move_line()
{
    std::string s = "L" + std::to_string(g_block_line_no);
    // The names are counted from 0, so depth 1 reads entry 0; moves of the main program get no "@"
    // word.
    if (g_subprog_depth > 0)
        s += std::string("@") + g_subprog_names[g_subprog_depth - 1];
    s += " G" + std::to_string(g_motion_mode) + " " + xyz(g_nc_prev) + "->" + xyz(g_nc_target);
    // The commanded point is written only where it differs from the target. The comparison is
    // exact, so both can look alike after rounding to four decimals.
    if (g_nc_cmd_pos[0] != g_nc_target[0] || g_nc_cmd_pos[1] != g_nc_target[1] || g_nc_cmd_pos[2] != g_nc_target[2])
        s += " cmd" + xyz(g_nc_cmd_pos);
    s += " F" + nc_test_num(g_feed);
    s += " S" + std::to_string(s_speed) + "/M" + (g_spindle_dir > 0 ? "3" : g_spindle_dir < 0 ? "4" : "5");
    s += " T" + std::to_string(g_cur_tool_no);
    if (g_motion_mode == 132)
        s += " " + spline_words();
    if (g_motion_mode == 2 || g_motion_mode == 3)
        s += " C" + xyz(g_arc_centre) + " A" + nc_test_num(g_arc_angle) + " R" + nc_test_num(g_arc_radius) + "/" +
             nc_test_num(g_arc_end_radius) + " LEN" + nc_test_num(g_arc_length);
    if (g_move_taper_side != 0)
        s += " TAPER" + nc_test_num(g_move_taper_start) + "->" + nc_test_num(g_move_taper_end) + "/" +
             std::to_string(g_move_taper_side);
    if (g_cycle_entry > 0)
        s += " #" + std::to_string(g_cycle_entry);
    if (g_cycle_retract)
        s += " up";
    // These words depend on the settings, not on their values, so cases without COMP3D or IJKAXIS
    // do not have to list them.
    if (g_3d_comp_on || g_ijk_tool_axis)
        s += " TILT" + nc_test_num(g_tilt_angle_start) + "/" + nc_test_num(g_tilt_angle_end) + "S" +
             std::to_string(g_tilt_side) + " N" + xyz(g_3d_normal) + " DN" + xyz(g_3d_normal_delta);
    return s;
}

// Tells whether the block gives a line in the move list. A curve counts without a look at its end
// points; otherwise one of the five axes must change.
static bool moved()
{
    if (g_motion_mode == 132)
        return true;
    for (int i = 0; i < 5; i++)
        if (g_nc_prev[i] != g_nc_target[i])
            return true;
    // A full circle ends where it starts, so the axis comparison misses it and the arc angle
    // decides.
    return (g_motion_mode == 2 || g_motion_mode == 3) && g_arc_angle > 0.0;
}

// Distinguishes the folders of test programs running side by side.
static unsigned run_id()
{
    // Drawn once per process; the serial number in nc_test_run then keeps the runs within one
    // process apart.
    static unsigned id = std::random_device{}();
    return id;
}

// Runs one program from a fresh folder and returns its moves and end state. The loop ends when
// g_nc_end is set, when g_nc_eof reaches 2 or after max_steps blocks, which stops a program that
// loops forever. Settings must be made before the call.
NcRunResult nc_test_run(const std::string& text, const std::vector<std::pair<std::string, std::string>>& files,
                        int max_steps)
{
    static std::atomic<int> serial{0};
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("velmor_nc_" + std::to_string(run_id()) + "_" + std::to_string(serial++));
    fs::create_directories(dir);
    { std::ofstream(dir / "main.nc", std::ios::binary) << text; }
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the input is opened. Binary mode keeps the line ends as given.
    for (const auto& f : files)
        std::ofstream(dir / f.first, std::ios::binary) << f.second;

    NcRunResult r;
    std::string path = (dir / "main.nc").string();
    nc_index_forget();
    if (!nc_open_input(path.c_str())) {
        // An end of -1 with no moves tells a failed open from a finished run.
        r.end = -1;
        return r;
    }
    for (double& p : g_prog_pos)
        p = 0.0;
    nc_reset();
    // "alarm.txt" goes beside the program.
    std::snprintf(g_alarm_dir, sizeof g_alarm_dir, "%s/", dir.string().c_str());
    s_speed = 0;
    while (r.steps < max_steps) {
        nc_step();
        r.steps++;
        // Leaves before the move is recorded, so the block that ends the program adds no line.
        if (g_nc_end > 0)
            break;
        if (g_nc_move_ready && g_in_data && !g_eor_block) {
            if (g_spindle_speed > 0)
                s_speed = g_spindle_speed;
            // The tool number changes before the line is built, so a move in the M6 block already
            // shows the new tool.
            if (g_mcode == 6 && g_next_tool_no >= 0)
                g_cur_tool_no = g_next_tool_no;
            nc_post_block();
            // The runs pass over the block that defines a rotation (its axis words give the
            // centre): it is no move.
            if (nc_block_defines_rotation())
                continue;
            // The next block starts from the commanded position, not from g_nc_target. This is
            // done for blocks without a move too, but not for the rotation blocks skipped above.
            for (int i = 0; i < 5; i++)
                g_prog_pos[i] = g_nc_cmd_pos[i];
            if (moved())
                r.moves.push_back(nc_test_move_line());
            // As in the runs, the curve is one move: the next block without a motion code
            // is no curve.
            if (g_motion_mode == 132)
                g_motion_mode = 0;
        }
        if (g_nc_eof >= 2)
            break;
    }
    // The results are copied out before nc_close_input is called.
    r.end = g_nc_end;
    r.eof = g_nc_eof;
    r.warnings = g_nc_warning_count;
    r.last_warning = g_nc_last_warning;
    if (g_alarm_file) {
        // The file is closed before it is read back, so that buffered text is on disk, and the
        // pointer is cleared so that the next run does not use a closed file.
        util_close_output_file(g_alarm_file, 1);
        g_alarm_file = nullptr;
        std::ifstream in(dir / "alarm.txt", std::ios::binary);
        r.alarm_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The folder is about to go, so its path must not stay behind as the place for alarms.
    g_alarm_dir[0] = 0;
    nc_close_input();
    std::error_code ec;
    // The input is closed by now, as Windows does not delete an open file. With the error code a
    // failed removal throws nothing and does not spoil the result.
    fs::remove_all(dir, ec);
    return r;
}
