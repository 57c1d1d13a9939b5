#include "defs/nc_modal.h"

#include "defs/ctl.h"

#include <mutex>

int g_line_no = 0;
int g_motion_mode = 0;
double g_nc_prev[5] = {};
double g_nc_target[5] = {};
double g_nc_last_abs[5] = {};
double g_nc_cmd_pos[5] = {};
double g_prog_pos[5] = {};
double g_mach_pos[5] = {};
double g_mach_pos_copy[5] = {};
int g_tool_change_active = 0;

int g_plane = 17;
int g_plane_axis1 = 0;
int g_plane_axis2 = 1;
int g_plane_axis3 = 2;
int g_incremental = 0;
int g_gcode_special = 0;
int g_tcp_mode = 0;
int g_len_comp_dir = 0;
int g_cut_on = 0;
int g_pos_input_mode = 0;
int g_block_mach_coord = 0;
int g_cycle_code = 80;

void nc_set_plane()
{
    int req = g_plane < 0 ? -g_plane : g_plane;
    int plane;
    if (req == g_plane_codes[0] || req == -g_plane_codes[0])
        plane = req == g_plane_codes[0] ? 17 : -17;
    else if (req == g_plane_codes[1] || req == -g_plane_codes[1])
        plane = req == g_plane_codes[1] ? 18 : -18;
    else
        plane = req == g_plane_codes[2] ? 19 : -19;
    g_plane = plane;
    switch (plane < 0 ? -plane : plane) {
    case 17: g_plane_axis1 = 0; g_plane_axis2 = 1; g_plane_axis3 = 2; break;
    case 18: g_plane_axis1 = 2; g_plane_axis2 = 0; g_plane_axis3 = 1; break;
    default: g_plane_axis1 = 1; g_plane_axis2 = 2; g_plane_axis3 = 0; break;
    }
}

double g_len_offset = 0.0;
double g_tool_len_vector[3] = {};
int g_len_axis = 2;

int g_comment_tool_current = 0;
int g_cycle_move_flag = 0;
int32_t g_check_running = 0;

int32_t g_process_cut[NC_PROCESS_MAX] = {};
int32_t g_process_index = 0;

SimMoveRecord g_sim_move_record = {};

namespace {
std::mutex g_record_lock;
}

void sim_record_set_tool(int32_t tool_no, const AlarmMarks& marks)
{
    std::lock_guard<std::mutex> lock(g_record_lock);
    g_sim_move_record.tool_no = tool_no;
    g_sim_move_record.marks = marks;
}

AlarmMarks sim_record_marks_of(int32_t tool_no)
{
    std::lock_guard<std::mutex> lock(g_record_lock);
    const SimMoveRecord& r = g_sim_move_record;
    return tool_no >= 0 && r.tool_no == tool_no ? r.marks : AlarmMarks{};
}

void sim_record_forget_marks()
{
    std::lock_guard<std::mutex> lock(g_record_lock);
    g_sim_move_record.marks = AlarmMarks{};
}
