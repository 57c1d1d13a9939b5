// Definitions of the controller definition group, with their program-start values.
// ctl_read puts the members that are not "kept" back to their defaults before each read.
#include "defs/ctl.h"

// Holds the controller settings as plain globals, each with the value it has before any controller
// file is read. Nothing here runs beyond initialisation; other code fills and reads these
// variables directly. The write-back functions in ctl_write.cpp take the offset tables, the memory
// type and the product number from here as their input, and refresh the stored file time after a
// successful save.
char g_ctl_name[CTL_NAME_SIZE] = {};
int g_ctl_name_len = 0;
int g_ctl_name_rgb[3] = {255, 0, 0};
int g_ctl_name_back_rgb[3] = {255, 255, 0};
int g_replace_type = 0;
int g_scale_increment = 1000;
int g_deg_increment = 1000;
int g_least_increment = 1000;
double g_unit_tolerance = 0.0005;
int g_decimal_point_mode = 0;
// Decides how appended work offsets are named: with 0, rows 1 to 6 become G54 to G59 lines; with
// another value they become WK lines.
int g_product = 0;
int g_is_osp = 0, g_is_mazak = 0, g_is_siemens = 0, g_is_heidenhain = 0;
int g_tcl_coordinate = 1;
int g_g40_mode = 1;
int g_initial_plane = 17;

int g_replace_count = 0;
char* g_replace_from[CTL_REPLACE_MAX] = {};
int g_replace_from_len[CTL_REPLACE_MAX] = {};
char* g_replace_to[CTL_REPLACE_MAX] = {};
int g_replace_to_len[CTL_REPLACE_MAX] = {};

int g_return_level = 1;
int g_check_f0 = 0;
float g_r_tolerance = 1000000.0f;
int g_code_check = 0;
char* g_check_chars = nullptr;
int g_check_chars_len = 0;
int g_check_radius_offset = 0;
int g_radius_check_stop = 0;
int g_radius_check_list = 0;
int g_check_reverse_arc = 0;
float g_smooth_angle = 2.0f;
int g_warning_level = 1;
int g_feed_mode = 0;
// With 1 the write-back puts one number on each D or H line and drops an entry whose geometry is
// 0. Other values, such as this starting 3, write geometry and wear, and drop the entry only when
// both are 0.
int g_offset_memory_type = 3;
int g_g92_mode = 0;
int g_g49_mode = 0;
int g_g00_mode = 0;
int g_g00_path_line = 0;
uint8_t g_block_skip_switches[10] = {};
uint8_t g_block_skip_any = 0;
int g_pre_read = 0;
int g_check_over_offset = 0;
int g_rigid_tap_on = 0;

int g_stop_mode = 0;
int g_stop_token_count = 0;
int g_stop_token_len[CTL_STOP_TOKENS] = {};
char g_stop_token_text[CTL_STOP_TOKENS][CTL_STOP_TOKEN_SIZE] = {};

char g_lathe_on_code[2][CTL_CODE_SIZE] = {};
int g_lathe_on_len[2] = {};
char g_lathe_off_code[2][CTL_CODE_SIZE] = {};
int g_lathe_off_len[2] = {};
char g_cut_on_code[CTL_CODE_SIZE] = {};
int g_cut_on_len = 0;
char g_cut_off_code[CTL_CODE_SIZE] = {};
int g_cut_off_len = 0;
int g_cut_on_initial = 1;
int g_concave_feed = 1;

int g_wait_count = 0;
int g_wait_mcodes[CTL_WAIT_MAX] = {};
char g_wait_files[CTL_WAIT_MAX][CTL_WAIT_NAME_SIZE] = {};

double g_peck_d_g73 = 0.1;
double g_peck_d_g83 = 0.1;
double g_cycle_clearance[CTL_CYCLE_CLEARANCES] = {};
int g_cycle_l0_ignore = 0, g_cycle_k0_ignore = 0;
int g_spindle_ctl = 0;
char g_spindle_ctl_char = ' ';
// All three ones must be spelled out, since a shorter initialiser list would leave the remaining
// elements 0.
int g_scale_effect[3] = {1, 1, 1};
double g_scale_xyz[3] = {1.0, 1.0, 1.0};
double g_g51_values[3] = {0.1, 0.1, 0.1};
double g_rotation_angle = 0.0;
int g_length_offset_type = 0;

char g_axis_letters[3] = {'X', 'Y', 'Z'};
char g_char_xyz[3] = {'X', 'Y', 'Z'};
char g_centre_letters[3] = {'I', 'J', 'K'};
int g_axis_reverse[3] = {};
int g_abc_reverse[3] = {};
int g_rot_reverse[2] = {};
int g_plane_codes[3] = {17, 18, 19};
int g_plane_axes[3] = {0, 1, 2};
int g_length_axis = 2;
int g_ref_point_set[4] = {};
float g_ref_points[4][5] = {};
char g_eor_char = ' ';
int g_wire_type = 0;
int g_lathe_type = 0, g_lathe_defined = 0;
int g_zc_coordinate = 0;
int g_auto_length_offset = 0;
int g_auto_length_base = 0;
int g_d_code_auto = 0, g_h_code_auto = 0;
int g_auto_tool_offset = 0;
int g_tcl_vector = 0;
int g_tcp_mode_initial = 0;
char g_rot_letters[2] = {' ', ' '};
char g_rot_lock_code[2][CTL_CODE_SIZE] = {};
int g_rot_lock_len[2] = {};
char g_rot_unlock_code[2][CTL_CODE_SIZE] = {};
int g_rot_unlock_len[2] = {};
char g_ctl_inc_chars[8] = {};
int g_inc_chars_set = 0;
uint8_t g_rot_shortest[2] = {};
uint8_t g_rot_shortest_fixed[2] = {};
signed char g_rot_sign[2] = {1, 1};
int g_rot_range_set[2] = {};
double g_rot_range[2][2] = {};
int g_angle_fanuc2 = 0;
int g_run_type_memory = 0;
int g_view_centre_set = 0;
double g_view_centre_ctl[3] = {};
int g_no60_bit2 = 0;
uint8_t g_axis_table[CTL_AXIS_TABLE_MAX][3] = {};

// Indexed by D number. The write-back appends from number 1 upwards, so entry 0 is written only
// where the file already has a line for it.
float g_rad_offsets[CTL_OFFSET_ENTRIES] = {};
float g_rad_wear[CTL_OFFSET_ENTRIES] = {};
float g_len_offsets[CTL_OFFSET_ENTRIES] = {};
float g_len_wear[CTL_OFFSET_ENTRIES] = {};
float g_feed_table[CTL_FEED_ENTRIES] = {};
// Row 0 is written as EXOFS and rows 1 to 6 can be G54 to G59, so row 3 is G56. A row of five
// zeros loses its line.
double g_work_offsets[CTL_WORK_OFFSETS][5] = {};
double g_local_shifts[CTL_WORK_OFFSETS][5] = {};
int g_work_offset_index = 1;
int g_work_offset_index_saved = 1;
double g_work_offset[5] = {};

int g_ctl_state = 0;
int64_t g_ctl_time = 0;
