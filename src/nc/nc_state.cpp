/*
 * Holds the shared state of the NC interpreter and puts it back to the start of a program before
 * each run. nc_reset drives this: it sets the plane and the configured modes, clears the working
 * fields, applies the work offset, and then derives the start positions from the current program
 * position. While blocks run, other code marks windows as outdated through nc_views_touched, and
 * nc_views_refresh later calls the matching hooks in one go. Warnings pass through nc_warn, which
 * adds the line position, counts them and writes them to the log. The point list of the cycles
 * lives in three parallel arrays that grow together and outlast a reset.
 */
#include "nc/nc_state.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/tool_select.h"
#include "defs/util.h"
#include "kin/kin_chain.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_comp.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "nc/nc_post.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "plat/enc.h"

// Start values are those of a fresh program; nc_reset gives them again before each run.
FILE* g_nc_file = nullptr;
char g_nc_folder[1024] = {};
// Number of open subprogram levels. 0 means the main program is being read; otherwise the
// innermost level is entry depth - 1 of the arrays below, so depth 2 reads from entry 1.
int g_subprog_depth = 0;
FILE* g_subprog_files[NC_SUBPROG_LEVELS] = {};
int g_subprog_in_memory[NC_SUBPROG_LEVELS] = {};
int g_subprog_index[NC_SUBPROG_LEVELS] = {};
uint32_t g_subprog_read_pos[NC_SUBPROG_LEVELS] = {};
int g_subprog_line_no[NC_SUBPROG_LEVELS] = {};
char g_subprog_names[NC_SUBPROG_LEVELS][NC_SUBPROG_NAME] = {};
std::atomic<int> g_nc_file_called{0};
int g_block_line_no = 0;
int g_shown_line_no = 0;
char g_block_text[NC_BLOCK_SIZE] = {};
int g_line_len = 0;
int g_seq_search = -1;
char g_seq_label[6] = {};
int g_plugin_line_no = 0;
int g_nc_comment_tools = 0;
int g_comment_tool_states[3] = {};
void (*g_nc_comment_tool_hook)(char* block) = nullptr;
int g_run_halted = 0;
int g_nc_end = 0;
int g_nc_eof = 0;
int g_in_data = 0;
int g_eor_block = 0;
int g_nc_move_ready = 0;
int g_code_check_column = 0;
char g_code_check_char = 0;
int g_motion_copy = 0;
int g_was_arc = 0;
int g_axis_moved[5] = {};
double g_feed = 0.0;
double g_modal_feed = 0.0;
double g_arc_centre[3] = {};
double g_arc_start_dir[3] = {};
double g_arc_end_dir[3] = {};
double g_arc_radius = 0.0;
double g_arc_end_radius = 0.0;
double g_arc_angle = 0.0;
double g_arc_length = 0.0;
double g_arc_helix = 0.0;
int g_nc_moved = 0;
int g_cycle_retract = 0;
int g_cycle_entry = 0;
double g_nc_cmd_prev[5] = {};
double g_arc_centre_cmd[3] = {};
// The unit vector along +Z, the normal of the XY plane, which fits the G17 start value of
// g_plane_last.
double g_arc_normal_cmd[3] = {0.0, 0.0, 1.0};
double g_run_start_pos[5] = {};
double g_spindle_angle = 0.0;
int g_plane_last = 17;
int g_mcode = -1;
int g_spindle_dir = 0;
int g_spindle_speed = 0;
double g_spindle_speed_d = 0.0;
int g_decimal_mode = 0;
int g_tcp_event = 0;
int g_tcp_end_state = 0;
int g_tcp_cancel_code = 0;
int g_tcp_mode_fixed = 0;
int g_m92_shift_on = 0;
double g_m92_shift[5] = {};
char g_extra_axis_letter = 0;
double g_extra_axis_value = 0.0;
int g_block_len_comp = 0;
int g_comp_side = 0;
int g_comp_state = 0;
int g_rigid_tap = 0;
double g_tap_feed = 0.0;
double g_tap_speed = 0.0;
int g_ref_move_kind = 0;
int g_ref_point_index = 0;
int g_ref_axes[5] = {};
double g_ref_values[5] = {};
int g_mach_axes[5] = {};
double g_mach_values[5] = {};
int g_block_tool_no = 0;
int g_ready_tool_no = 0;
int g_block_t_seen = 0;
int g_lathe_mode = 0;
int g_osp_h_mode = 0;
int g_tilt_plane_m = 0;
int g_tilt_rot_words = 0;
int g_polar_state = 0;
int g_cyl_state = 0;
int g_osp_g138 = 0;
int g_osp_g11_state = 0;
int g_osp_g11_axes[3] = {0, 1, 2};
double g_osp_g11_cos = 1.0, g_osp_g11_sin = 0.0;
int g_osp_cyl_option = 0;
int g_diameter_mode = 0;
int g_diameter_option = 0;
int g_osp_g71 = 0;
double g_osp_return_level = 0.0;
int g_wire_cut_state = 0;
double g_aux_pair[2] = {0.0, 0.0};
double g_aux_pair_inc[2] = {0.0, 0.0};
double g_wire_taper_angle = 0.0;
double g_move_taper_start = 0.0;
double g_move_taper_end = 0.0;
int g_move_taper_side = 0;
int g_cycle_call_no_move = 0;
int g_lathe_flags[2] = {};
int g_rot_locked[2] = {};
int g_mach_coord_code = 0;
int g_local_shift_block = 0;
int g_axis_word_seen = 0;
int g_dwell_block = 0;
double g_dwell = 0.0;
int g_program_no = 0;
int g_seq_no = 0;
int g_w_code = 0;
int g_orient_kind = 0;
void (*g_nc_status_refresh)() = nullptr;
void (*g_nc_menu_refresh)() = nullptr;
void (*g_nc_panel_refresh)() = nullptr;

// NC_VIEW_ bits collected since the last refresh. Several touches of one view between two
// refreshes lead to a single hook call.
static int s_views = 0;

void nc_views_touched(int views) { s_views |= views; }

// Status and menu are redrawn only during a run (g_run_mode of 1 or more). The panel also follows
// an offset change outside a run. A request whose condition fails is dropped, not kept for later.
void nc_views_refresh()
{
    const int views = s_views;
    // Cleared before the hooks run, so a view that a hook itself touches stays marked for the next
    // refresh instead of being wiped here.
    s_views = 0;
    const bool running = g_run_mode >= 1;
    if (running && (views & NC_VIEW_STATUS))
        cfg_call(g_nc_status_refresh);
    if (running && (views & NC_VIEW_MENU))
        cfg_call(g_nc_menu_refresh);
    if ((running && (views & NC_VIEW_PANEL)) || (views & NC_VIEW_OFFSET))
        cfg_call(g_nc_panel_refresh);
}
void (*g_nc_main_add)(int64_t bytes) = nullptr;
void (*g_nc_inner_begin)(const char* file, uint64_t length) = nullptr;
void (*g_nc_inner_add)(int64_t bytes) = nullptr;
void (*g_nc_inner_end)() = nullptr;
int g_tilt_plane_q = 0;
int g_h_code = 0;
int g_d_code = 0;
int g_check_mode = 0;
uint8_t g_g_usage[NC_USAGE_CODES] = {};
uint8_t g_m_usage[NC_USAGE_CODES] = {};
double g_ijk[3] = {};
int g_ijk_given = 0;
int g_arc_form = 0;
int g_g10_l = 0;
int g_g10_data = 0;
int g_g10_p = 0;
int g_cycle_code2 = 80;
int g_cycle_incremental = 0;
int g_cycle_return = 1;
double g_cycle_r = 0.0;
double g_cycle_hole = 0.0;
double g_cycle_q = 0.0;
double g_cycle_initial = 0.0;
int g_cycle_repeat = 1;
int g_cycle_start = 0;
double g_peck_d = 0.1;
double g_peck_return = 0.1;
// Copies that nc_reset takes of the offset table, the offset in force and its index. They describe
// the start of the run and do not follow later changes of the live values.
double g_run_start_offsets[NC_WORK_OFFSET_ENTRIES][5] = {};
double g_run_start_work_offset[5] = {};
int g_run_start_offset_index = 0;
double g_radius_offset = 0.0;
double g_g92_shift[5] = {};
int g_g92_done = 0;
double g_g92_first[5] = {};
double g_prev_work_offset[5] = {};
int g_rot_state = 0;
int g_rot_stack_count = 0;
NcRotLevel g_rot_levels[2] = {};
int g_rot_relative = 0;
int g_rot_reproject = 0;
int g_rot_new_level = -1;
int g_scaling_on = 0;
int g_scale_common = 0;
double g_scale_common_factor = 1.0;
double g_scale_factor[3] = {};
double g_scale_centre[3] = {};
int g_mirror_on = 0;
int g_mirror_flags[3] = {};
double g_mirror_values[3] = {};
int g_mirror_motion_saved = -1;
int g_rapid_count = 0;
int g_rapid_index = 0;
double g_rapid_queue[3][5] = {};
int g_cycle_points = 0;
int g_point_list_source = 0;
int g_cycle_point_index = 0;
// Number of points for which all three arrays below have room, not the number in use, which is
// g_cycle_points.
int g_cycle_point_cap = 0;
int* g_cycle_codes = nullptr;
double* g_cycle_values = nullptr;
double (*g_cycle_xyz)[3] = nullptr;
double g_cycle_arc_centre[3] = {};
int g_cycle_line_no = 0;
int g_comp_depth_count = 0;
int g_comp_depth_index = 0;
int g_comp_aux_count = 0;
int g_comp_aux_index = 0;
FILE* g_alarm_file = nullptr;
int g_offset_alarm = 0;
int g_alarm_block_count = 0;
int g_atc_move_legs = 0;
int g_atc_move_leg = 0;
int g_nc_warning_count = 0;
char g_nc_last_warning[256] = {};

// Line number in the program text being read now: that of the innermost subprogram if one is open,
// otherwise that of the main program.
int nc_current_line_no()
{
    if (g_subprog_depth > 0)
        return g_subprog_line_no[g_subprog_depth - 1];
    return g_line_no;
}

// Takes printf arguments, so program text must be passed through %s or %.*s and not as the format.
// Only the latest message is kept in g_nc_last_warning; earlier ones remain in the log and in the
// count.
void nc_warn(const char* fmt, ...)
{
    char text[200];
    va_list ap;
    va_start(ap, fmt);
    // Cuts a longer message at 199 bytes plus the terminator.
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (g_subprog_depth > 0)
        snprintf(g_nc_last_warning, sizeof g_nc_last_warning,
                 lang_text("line %d (%s line %d): %s", "%d行目 (%s %d行目): %s"), g_line_no,
                 g_subprog_names[g_subprog_depth - 1], g_subprog_line_no[g_subprog_depth - 1], text);
    else
        snprintf(g_nc_last_warning, sizeof g_nc_last_warning, lang_text("line %d: %s", "%d行目: %s"), g_line_no,
                 text);
    g_nc_warning_count++;
    // The stored warning has at most 255 bytes, so with the 9 bytes of "NC data: " it needs 264
    // and fits whole.
    char entry[300];
    snprintf(entry, sizeof entry, lang_text("NC data: %s", "NCデータ: %s"), g_nc_last_warning);
    log_data_message(entry);
}

// The rotary letters this run has named, one bit per letter from A.
static uint32_t s_rotary_told = 0;

// Reports a missing rotary axis once per letter and run, since a program may repeat the word in
// thousands of blocks. nc_reset clears the record.
void nc_tell_missing_rotary(const char* word, char letter, bool incremental)
{
    // The range check also keeps the shift valid: C uses bit 2, Z bit 25, but a lowercase a would
    // ask for bit 32 of a 32-bit value.
    if (letter < 'A' || letter > 'Z' || (s_rotary_told & (1u << (letter - 'A'))))
        return;
    s_rotary_told |= 1u << (letter - 'A');
    // Each of the four texts takes one string and then two characters, matching the single nc_warn
    // call below. A changed text must keep that order.
    const char* form;
    if (g_english_ui)
        form = incremental ? "%s: the machine has no rotary axis for %c; its %c words are ignored"
                           : "%s: the machine has no rotary axis %c; its %c words are ignored";
    else
        form = incremental ? enc_sjis("%s: 機械に %c の回転軸がありません。%c の指令は無視します")
                           : enc_sjis("%s: 機械に回転軸 %c がありません。%c の指令は無視します");
    nc_warn(form, word, letter, letter);
}

// The modal and working fields a run starts from.
static void clear_working_fields()
{
    // The loop below does not touch g_subprog_files; the open levels are left to this call, made
    // before their names and positions are wiped.
    nc_close_levels();
    for (int i = 0; i < NC_SUBPROG_LEVELS; i++) {
        g_subprog_in_memory[i] = 0;
        g_subprog_index[i] = 0;
        g_subprog_read_pos[i] = 0;
        g_subprog_line_no[i] = 0;
        g_subprog_names[i][0] = 0;
    }
    g_line_no = g_block_line_no = g_shown_line_no = 0;
    g_block_text[0] = 0;
    g_line_len = 0;
    g_seq_search = -1;
    g_seq_label[0] = 0;
    g_plugin_line_no = 0;
    g_run_halted = 0;
    g_nc_end = 0;
    g_nc_eof = 0;
    g_eor_block = 0;
    g_nc_move_ready = 0;
    g_code_check_column = 0;
    g_code_check_char = 0;

    g_motion_mode = g_motion_copy = g_was_arc = 0;
    // The zeros in g_nc_prev and g_nc_last_abs are provisional: nc_reset overwrites them with the
    // program position afterwards.
    for (int i = 0; i < 5; i++) {
        g_nc_prev[i] = g_nc_last_abs[i] = 0.0;
        g_axis_moved[i] = 0;
        g_ref_axes[i] = g_mach_axes[i] = 0;
        g_ref_values[i] = g_mach_values[i] = 0.0;
        g_g92_shift[i] = g_g92_first[i] = 0.0;
        g_prev_work_offset[i] = 0.0;
    }
    g_feed = g_modal_feed = 0.0;
    for (int i = 0; i < 3; i++) {
        g_arc_centre[i] = g_arc_start_dir[i] = g_arc_end_dir[i] = g_arc_centre_cmd[i] = 0.0;
        g_ijk[i] = 0.0;
        g_tool_len_vector[i] = 0.0;
        // A factor of 1 keeps sizes as they are, unlike the zero that suits the neighbouring
        // fields.
        g_scale_factor[i] = 1.0;
        g_scale_centre[i] = 0.0;
        g_mirror_flags[i] = 0;
        g_mirror_values[i] = 0.0;
        g_cycle_arc_centre[i] = 0.0;
    }
    g_arc_radius = g_arc_end_radius = g_arc_angle = g_arc_length = g_arc_helix = 0.0;
    g_nc_moved = g_cycle_retract = g_cycle_move_flag = g_cycle_entry = 0;

    g_incremental = 0;
    g_gcode_special = 0;
    // M0 is a real code, so "no M code" has to be -1 and not 0.
    g_mcode = -1;
    g_spindle_dir = g_spindle_speed = 0;
    g_spindle_speed_d = 0.0;
    g_tcp_event = g_tcp_end_state = 0;
    g_extra_axis_value = 0.0;
    g_len_comp_dir = g_block_len_comp = 0;
    g_comp_side = g_comp_state = 0;
    g_rigid_tap = 0;
    g_tap_feed = g_tap_speed = 0.0;
    g_ref_move_kind = g_ref_point_index = 0;
    g_pos_input_mode = 0;
    // Tool 0 is a slot of its own, for tools defined in comments, so these two start at -1
    // instead.
    g_next_tool_no = -1;
    g_block_tool_no = 0;
    g_ready_tool_no = -1;
    g_block_t_seen = 0;
    g_wire_cut_state = 0;
    g_move_taper_start = g_move_taper_end = 0.0;
    g_move_taper_side = 0;
    g_polar_state = g_cyl_state = 0;
    g_osp_g138 = 0;
    g_osp_g71 = 0;
    g_osp_return_level = 0.0;
    g_diameter_mode = 0;
    g_osp_g11_state = 0;
    // Cosine 1 and sine 0 belong to a rotation by zero degrees, which leaves coordinates
    // unchanged.
    g_osp_g11_cos = 1.0;
    g_osp_g11_sin = 0.0;
    g_polar_on = g_cyl_on = 0;
    g_polar_angle_offset = 0.0;
    g_tilt_plane_on = g_tilt_plane_tool_axis = g_tilt_plane_angle_mode = 0;
    g_tilt_plane_m = g_tilt_rot_words = g_tilt_plane_q = 0;
    g_orient_kind = 0;
    g_osp_h_mode = 0;
    g_cyl_axis = 0;
    g_cyl_divisor = 0.0;
    g_lathe_flags[0] = g_lathe_flags[1] = 0;
    g_rot_locked[0] = g_rot_locked[1] = 0;
    g_block_mach_coord = g_mach_coord_code = g_local_shift_block = 0;
    g_axis_word_seen = g_dwell_block = 0;
    g_dwell = 0.0;
    g_program_no = g_seq_no = g_w_code = g_h_code = g_d_code = 0;
    g_ijk_given = g_arc_form = 0;
    g_g10_l = g_g10_data = g_g10_p = 0;

    // 80 is G80, no canned cycle active.
    g_cycle_code = g_cycle_code2 = 80;
    g_cycle_incremental = 0;
    g_cycle_return = g_return_level;
    g_cycle_r = g_cycle_hole = g_cycle_q = g_cycle_initial = 0.0;
    g_cycle_repeat = 1;
    g_cycle_start = 0;
    // Both peck values come from the settings when those are positive. A setting of 0 or less
    // gives 0.1, so neither distance can start at zero.
    g_peck_d = g_peck_d_g83 > 0.0 ? g_peck_d_g83 : 0.1;
    g_peck_return = g_peck_d_g73 > 0.0 ? g_peck_d_g73 : 0.1;

    g_len_offset = g_radius_offset = 0.0;
    g_g92_done = 0;
    g_rot_state = g_rot_stack_count = 0;
    g_rot_new_level = -1;
    for (NcRotLevel& lv : g_rot_levels)
        lv = NcRotLevel{0, {0, 1, 2}, 0.0, 1.0, 0.0, {0.0, 0.0, 0.0}};
    g_scaling_on = g_scale_common = 0;
    g_scale_common_factor = 1.0;
    g_mirror_on = 0;
    g_mirror_motion_saved = -1;

    // Only counts and indexes are zeroed, here and for the cycle points. The queue and the point
    // arrays keep their old contents and memory, and new entries overwrite them.
    g_rapid_count = g_rapid_index = 0;
    g_cycle_points = g_cycle_point_index = 0;
    g_cycle_line_no = 0;
    g_point_list_source = 0;
    nc_comp_reset();
    g_comp_depth_count = g_comp_depth_index = 0;
    g_comp_aux_count = g_comp_aux_index = 0;
    g_atc_move_legs = g_atc_move_leg = 0;
}

static void clear_alarm_state()
{
    // The pointer is set to null after closing, so a second reset without a new alarm file does
    // not close the same one twice.
    if (g_alarm_file)
        util_close_output_file(g_alarm_file, 1);
    g_alarm_file = nullptr;
    g_offset_alarm = 0;
    g_alarm_block_count = 0;
}

// Tool 0 is the slot of tools defined in NC comments; none were, so it is empty.
static void mark_tool0_empty()
{
    // All four tables must exist before any is written; otherwise slot 0 could end up half marked.
    if (g_max_tool < 0 || !g_tool_pens || !g_tool_arbor_shift || !g_tool_arbors || !g_tool_lengths)
        return;
    g_tool_pens[0] = -1;
    g_tool_arbor_shift[0] = TOOL_SHIFT_RESET_MARKER;
    g_tool_arbors[0] = ArborDef{};
    g_tool_lengths[0] = ToolLength{};
}

// Enlarges the three arrays to cap points and keeps their contents. On success the blocks may have
// moved, so pointers into them taken earlier are no longer valid.
static bool grow_point_arrays(int cap)
{
    // Each new pointer is stored at once, because realloc has already released the old block. If a
    // later array fails, the earlier ones are merely larger than needed.
    int* codes = static_cast<int*>(std::realloc(g_cycle_codes, sizeof(int) * cap));
    if (!codes)
        return false;
    g_cycle_codes = codes;
    double* values = static_cast<double*>(std::realloc(g_cycle_values, sizeof(double) * cap));
    if (!values)
        return false;
    g_cycle_values = values;
    auto* xyz = static_cast<double(*)[3]>(std::realloc(g_cycle_xyz, sizeof(double[3]) * cap));
    if (!xyz)
        return false;
    g_cycle_xyz = xyz;
    // Raised only after all three have grown. After a failure the old capacity still holds for
    // each array.
    g_cycle_point_cap = cap;
    return true;
}

// Makes room for need points in total, not need more. Returns false when the limit is exceeded or
// memory runs out; the points already stored stay usable in both cases.
bool nc_point_list_reserve(int need)
{
    if (need <= g_cycle_point_cap && g_cycle_codes)
        return true;
    // Small requests, 0 included, are raised to the starting size. Above it the arrays grow to
    // exactly need, so a caller that adds points singly does better to reserve ahead.
    int cap = need < NC_CYCLE_POINT_START ? NC_CYCLE_POINT_START : need;
    if (cap > NC_CYCLE_POINT_MAX)
        return false;
    return grow_point_arrays(cap);
}

// The order matters: clear_working_fields zeroes previous positions and offsets, so the values
// taken from the current position and the work offset have to be set after it.
void nc_reset()
{
    for (int i = 0; i < 3; i++)
        g_tool_len_vector[i] = 0.0;
    g_plane = g_initial_plane;
    g_plane_last = g_initial_plane;
    g_subprog_depth = 0;
    g_gcode_special = 0;
    if (g_product == 11)
        nc_set_rotary_wrap(0);
    nc_set_plane();

    // These modes come from the settings and are not touched by clear_working_fields, which zeroes
    // most other modal values.
    g_tcp_mode = g_tcp_mode_initial;
    g_cut_on = g_cut_on_initial;
    g_lathe_mode = g_lathe_type ? 1 : 0;

    clear_working_fields();
    nc_dialect_reset();
    nc_comp3d_reset();

    std::memset(g_local_shifts, 0, sizeof g_local_shifts);

    ctl_apply_work_offset();
    // Copied after ctl_apply_work_offset, so index, table and offset show the state this run
    // really starts with.
    g_run_start_offset_index = g_work_offset_index;
    std::memcpy(g_run_start_offsets, g_work_offsets, sizeof g_run_start_offsets);
    std::memcpy(g_run_start_work_offset, g_work_offset, sizeof g_run_start_work_offset);

    // A tool taken from the program's comments before the run stays in force for it.
    g_comment_tool_current = g_comment_tool_current && g_cur_tool_no == 0 ? 1 : 0;
    // For example, with the flag set but tool 5 current, the flag has just become 0 and the
    // leftover definition in slot 0 is emptied here.
    if (!g_comment_tool_current)
        mark_tool0_empty();
    for (int& st : g_comment_tool_states)
        st = 0;
    // Only setting 3 is carried over into the run; any other setting starts as 0.
    g_decimal_mode = g_decimal_point_mode == 3 ? 3 : 0;

    // With a blank or 0 as g_eor_char there is no character to look for, so the run counts as
    // inside the data from its first block. An active reader has the same effect.
    g_in_data = (g_eor_char == ' ' || g_eor_char == 0 || nc_reader_active()) ? 1 : 0;

    // All program-side positions start equal, so the first block measures its move from where the
    // machine stands. The machine position adds the work offset: program X 10 with offset 100
    // gives 110.
    for (int i = 0; i < 5; i++) {
        g_nc_target[i] = g_nc_cmd_pos[i] = g_nc_cmd_prev[i] = g_run_start_pos[i] = g_prog_pos[i];
        g_nc_prev[i] = g_nc_last_abs[i] = g_prog_pos[i];
        g_mach_pos[i] = g_prog_pos[i] + g_work_offset[i];
    }
    // Added before the copy below, so both machine positions contain the length term.
    kin_add_length_term(g_mach_pos);
    std::memcpy(g_mach_pos_copy, g_mach_pos, sizeof g_mach_pos_copy);

    clear_alarm_state();
    g_wire_cut_state = 0;
    if (g_auto_length_offset || g_auto_tool_offset)
        nc_auto_length_offset();
    nc_mazak_reset_vector();

    // Picks the axis index for the length offset: type 0 takes the configured axis, type 1 the
    // third axis of the plane, any other type index 2.
    switch (g_length_offset_type) {
    case 0: g_len_axis = g_length_axis; break;
    case 1: g_len_axis = g_plane_axis3; break;
    default: g_len_axis = 2; break;
    }
    // Keeps the index within three-element vectors: a configured axis of 3 or -1 becomes 2.
    if (g_len_axis < 0 || g_len_axis > 2)
        g_len_axis = 2;

    // Allocates on the first run. Later resets find the capacity sufficient and keep the arrays,
    // so a list that has grown does not shrink.
    nc_point_list_reserve(NC_CYCLE_POINT_START);
    // Cleared near the end, so a warning given during the reset itself stays in the log but is not
    // counted for the run.
    g_nc_warning_count = 0;
    g_nc_last_warning[0] = 0;
    s_rotary_told = 0;
    // Assigned, not added: requests left from before the reset are discarded and only the status
    // view is asked for.
    s_views = NC_VIEW_STATUS;
    nc_views_refresh();
}

