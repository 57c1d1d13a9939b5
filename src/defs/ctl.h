// The controller definition (ControllerDef): everything a ".CTL" file says about the
// NC controller whose programs are simulated -- product and dialect, units and
// decimal-point rules, word replacements, checks, modal defaults, stop and cutting
// codes, canned-cycle options, the mapping of program addresses to machine axes, the
// rotary-axis rules, and the stored tool and work offsets.
//
// ControllerDef is a group of plain globals, not one structure: the interpreter, the
// kinematics, the simulation and the panels read the members they need by name. Every
// ctl_read resets the group to its defaults and fills it again; members commented
// "kept" survive a read of a file that lacks their key. The REPLACE texts and the
// check characters are owned here and freed by the next read and at shut-down.
//
// A few values the reader sets belong to the interpreter's modal state and live in
// defs/nc_modal.h: g_plane, g_cut_on, g_tcp_mode.
//
// Callers: start-up (after the settings and the tool table, before the machine
// definition), the open-controller command, the script command LOAD_CTL, the reload of
// changed files, and the offset dialogs (write-back).
#pragma once

#include <cstdint>
#include <cstdio>

// Capacities. A file never writes beyond them: longer texts are clipped, entries
// beyond a table's size are ignored.
constexpr int CTL_NAME_SIZE = 256;        // NAME(MAX20): the 20 is a hint, not a limit
constexpr int CTL_REPLACE_MAX = 1000;
constexpr int CTL_STOP_TOKENS = 20;
constexpr int CTL_STOP_TOKEN_SIZE = 10;
constexpr int CTL_CODE_SIZE = 20;         // lathe, cutting and rotary lock codes
constexpr int CTL_WAIT_MAX = 10;
constexpr int CTL_WAIT_NAME_SIZE = 15;    // 14 characters and the terminator
constexpr int CTL_CYCLE_CLEARANCES = 20;  // G70-G89
constexpr int CTL_OFFSET_ENTRIES = 1000;  // D00-D999, H00-H999
constexpr int CTL_FEED_ENTRIES = 100;     // F numbers of one or two digits
constexpr int CTL_WORK_OFFSETS = 201;     // 0 common shift, 1-6 G54-G59, 7-54 G54.1 P1-P48, up to 200
constexpr int CTL_AXIS_TABLE_MAX = 5;

// ---- Naming, units and dialect ------------------------------------------------------
extern char g_ctl_name[CTL_NAME_SIZE];    // not terminated; kept
extern int g_ctl_name_len;                // kept
extern int g_ctl_name_rgb[3];             // text colour of the name (255, 0, 0)
extern int g_ctl_name_back_rgb[3];        // its background (255, 255, 0)
extern int g_replace_type;
extern int g_scale_increment;             // 100000 or 1000
extern int g_deg_increment;               // 100000 or 1000
extern int g_least_increment;             // 10000, 1000 or 100
extern double g_unit_tolerance;           // 0.0005
extern int g_decimal_point_mode;          // 0 NO, 1 YES, 2 other word, 3 NORMAL
extern int g_product;                     // 0 none, 1 OSP, 11 HEIDENHAIN
extern int g_is_osp, g_is_mazak, g_is_siemens, g_is_heidenhain;
extern int g_tcl_coordinate;              // 1, or 0 for TABLE
extern int g_g40_mode;                    // 1 OFFSET, 2 RESET
extern int g_initial_plane;               // 17, 18 or 19

// REPLACE table: search texts (at least one byte) and replacements (may be empty;
// always at least one byte allocated, a first byte 0 when empty). Not terminated.
extern int g_replace_count;
extern char* g_replace_from[CTL_REPLACE_MAX];
extern int g_replace_from_len[CTL_REPLACE_MAX];
extern char* g_replace_to[CTL_REPLACE_MAX];
extern int g_replace_to_len[CTL_REPLACE_MAX];

// ---- Checks and modes ---------------------------------------------------------------
extern int g_return_level;                // 1 initial level (G98), 0 R level (G99)
extern int g_check_f0;
extern float g_r_tolerance;               // kept; 1000000.0 at program start
extern int g_code_check;
extern char* g_check_chars;               // heap, terminated, or null
extern int g_check_chars_len;
extern int g_check_radius_offset;
extern int g_radius_check_stop;
extern int g_radius_check_list;           // 1 LIST, 2 OPEN
extern int g_check_reverse_arc;
extern float g_smooth_angle;              // kept; 2.0 at program start
extern int g_warning_level;
extern int g_feed_mode;                   // 0 DIRECT, 1 INDIRECT, 2 AUTO1, 3 AUTO2
extern int g_offset_memory_type;          // 1 type A, 2 type B, 3 type C
extern int g_g92_mode;                    // 0 NORMAL, 1 MOVE
extern int g_g49_mode;                    // 0 NORMAL, 1 KEEP
extern int g_g00_mode;
extern int g_g00_path_line;
extern uint8_t g_block_skip_switches[10]; // entries 1-9 used
extern uint8_t g_block_skip_any;
extern int g_pre_read;                    // stored, unused
extern int g_check_over_offset;           // stored, unused
extern int g_rigid_tap_on;                // stored, unused

// Stop strings (g_stop_mode 4 stops after a block holding one), not terminated.
extern int g_stop_mode;                   // 0 NONE, 1 NORMAL, 2 M01, 3 SINGLE, 4 DEFINE
extern int g_stop_token_count;
extern int g_stop_token_len[CTL_STOP_TOKENS];
extern char g_stop_token_text[CTL_STOP_TOKENS][CTL_STOP_TOKEN_SIZE];

// Lathe entries 1 and 2 (index 0 and 1) and the cutting codes; not terminated.
extern char g_lathe_on_code[2][CTL_CODE_SIZE];
extern int g_lathe_on_len[2];
extern char g_lathe_off_code[2][CTL_CODE_SIZE];
extern int g_lathe_off_len[2];
extern char g_cut_on_code[CTL_CODE_SIZE];
extern int g_cut_on_len;
extern char g_cut_off_code[CTL_CODE_SIZE];
extern int g_cut_off_len;
extern int g_cut_on_initial;              // cutting starts on (1) or off (0)
extern int g_concave_feed;                // 1 adjust, 0 KEEP

// Wait list: M codes and the handshake files deleted after each read.
extern int g_wait_count;
extern int g_wait_mcodes[CTL_WAIT_MAX];
extern char g_wait_files[CTL_WAIT_MAX][CTL_WAIT_NAME_SIZE];

// Canned cycles, spindle, scaling, rotation.
extern double g_peck_d_g73;
extern double g_peck_d_g83;
extern double g_cycle_clearance[CTL_CYCLE_CLEARANCES];
extern int g_cycle_l0_ignore, g_cycle_k0_ignore;
extern int g_spindle_ctl;
extern char g_spindle_ctl_char;
extern int g_scale_effect[3];
extern double g_scale_xyz[3];
extern double g_g51_values[3];            // set by the interpreter from G51 blocks
extern double g_rotation_angle;
extern int g_length_offset_type;          // 0 FANUC-A, 1 FANUC-B, 2 FANUC-C

// ---- Axes, rotary axes and tool-centre control --------------------------------------
extern char g_axis_letters[3];            // address letter driving machine axis 1, 2, 3
extern char g_char_xyz[3];                // the letters the program uses for X, Y, Z
extern char g_centre_letters[3];          // arc-centre letter of machine axis 1, 2, 3
extern int g_axis_reverse[3];
extern int g_abc_reverse[3];
extern int g_rot_reverse[2];              // derived
extern int g_plane_codes[3];              // machine plane code of G17, G18, G19 (derived)
// Axis indices of the program plane that lies in the machine's XY plane (derived).
extern int g_plane_axes[3];
extern int g_length_axis;                 // axis of tool-length offsets (derived); 2 at start
extern int g_ref_point_set[4];
extern float g_ref_points[4][5];          // kept
extern char g_eor_char;
extern int g_wire_type;
extern int g_lathe_type, g_lathe_defined;
extern int g_zc_coordinate;
extern int g_auto_length_offset;
extern int g_auto_length_base;            // 0 BOTTOM, 1 BALL-CENTER, 2 F-CENTER, 3 R-HEIGHT
extern int g_d_code_auto, g_h_code_auto;
extern int g_auto_tool_offset;
extern int g_tcl_vector;
extern int g_tcp_mode_initial;            // 0 NO, 1 TYPE1, 2 TYPE2
extern char g_rot_letters[2];
extern char g_rot_lock_code[2][CTL_CODE_SIZE];
extern int g_rot_lock_len[2];
extern char g_rot_unlock_code[2][CTL_CODE_SIZE];
extern int g_rot_unlock_len[2];
extern char g_ctl_inc_chars[8];           // X, Y, Z, rotary 1, rotary 2, I, J, K
extern int g_inc_chars_set;
extern uint8_t g_rot_shortest[2];
extern uint8_t g_rot_shortest_fixed[2];
extern signed char g_rot_sign[2];         // +1, or -1 when reversed
extern int g_rot_range_set[2];
extern double g_rot_range[2][2];          // kept
extern int g_angle_fanuc2;
extern int g_run_type_memory;
extern int g_view_centre_set;
extern double g_view_centre_ctl[3];       // kept
extern int g_no60_bit2;

// Per machine axis: kind 9, the letter, 0 (derived; g_axis_count entries).
extern uint8_t g_axis_table[CTL_AXIS_TABLE_MAX][3];

// ---- Offset tables ------------------------------------------------------------------
// The active value of a D or H number is geometry + wear. The F table is kept.
extern float g_rad_offsets[CTL_OFFSET_ENTRIES];
extern float g_rad_wear[CTL_OFFSET_ENTRIES];
extern float g_len_offsets[CTL_OFFSET_ENTRIES];
extern float g_len_wear[CTL_OFFSET_ENTRIES];
extern float g_feed_table[CTL_FEED_ENTRIES];
extern double g_work_offsets[CTL_WORK_OFFSETS][5];
extern double g_local_shifts[CTL_WORK_OFFSETS][5];
extern int g_work_offset_index;           // 1, or 0 after PRODUCT OSP
extern int g_work_offset_index_saved;
extern double g_work_offset[5];           // active origin: entry 0 + selected entry

// ---- File state (watched by the reload of changed files) ----------------------------
extern int g_ctl_state;                   // 1 read, -1 could not be opened, 0 not watched
extern int64_t g_ctl_time;                // last write of the file when read

// ---- Reading ------------------------------------------------------------------------
// Reads g_ctl_path into the group; shows no message. Callers that need the machine
// definition read it and the tool table again afterwards.
void ctl_read();
void ctl_free_replace_table();
// Forgets the interpreter's program index and clears its sub-program call stack
// before another controller is read (through g_cfg_nc_free_subprog_index, defs/cfg_hooks.h).
void ctl_free_subprog_index();
// Fills g_plane_codes (and possibly g_plane_axes) from the axis letters.
void ctl_set_plane_codes();
// g_work_offset = entry 0 + the selected entry, then the active origin is recomputed.
void ctl_apply_work_offset();
// A length in least increments, rounded half away from zero.
int geom_to_grid_units(double length);

// ---- Offset write-back --------------------------------------------------------------
// Rewrite the owned MEMORY lines (and the bare lines of the written letter) of
// g_ctl_path through a copy, keeping the old file as ".bak". They return 1 on success;
// on failure the file is left as it was and the failure is reported.
int ctl_write_tool_offsets(int which);    // 0 the D tables, 1 the H tables
int ctl_write_work_offsets();
// "(" five shortened "%f" values separated by "," then ")" and a line feed.
void ctl_format_offset_values(FILE* out, const double values[5]);
