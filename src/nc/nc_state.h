// The NC interpreter's run state (NcModal): the whole modal and run state of the
// interpreter as plain globals, grouped by role, and nc_reset, which puts every field
// into its start state before a run. The block fetch, the block interpreter and the
// step driver read and write these fields, and the run drivers (simulation worker, path
// drawing run, data check) read the move fields after every nc_step call.
//
// Positions are five doubles X, Y, Z, rotary 1, rotary 2 (mm and degrees). The fields that
// the layers below the interpreter read or seed -- the positions and the target, the plane,
// the modes the kinematics follow, the length offset, the line number, the cutting and cycle
// marks -- live in defs/nc_modal.h; this header includes it, and the interpreter's reset
// seeds them with the rest. The controller definition's members (defs/ctl.h) and the tool
// tables (defs/tool.h) are read, never copied.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "defs/nc_modal.h"
#include "defs/tool.h"   // g_cur_tool_no, g_next_tool_no (the tool tables own them)

// Limits of the block and sub-program model.
constexpr int NC_BLOCK_SIZE = 1024;       // a line holds at most 1,022 characters + LF + NUL
constexpr int NC_MAX_LINE = 1022;
constexpr int NC_SUBPROG_LEVELS = 4;
constexpr int NC_SUBPROG_NAME = 32;
constexpr int NC_WORK_OFFSET_ENTRIES = 201;
constexpr int NC_CYCLE_POINT_START = 1000;
constexpr int NC_CYCLE_POINT_MAX = 50000;
constexpr int NC_USAGE_CODES = 200;

// ---- Input and position in the program ----------------------------------------------
extern FILE* g_nc_file;
extern char g_nc_folder[1024];                                // folder of the NC file, ends in '/' or empty
extern int g_subprog_depth;                                   // 0 = main program
extern FILE* g_subprog_files[NC_SUBPROG_LEVELS];
extern int g_subprog_in_memory[NC_SUBPROG_LEVELS];
extern int g_subprog_index[NC_SUBPROG_LEVELS];
extern uint32_t g_subprog_read_pos[NC_SUBPROG_LEVELS];
extern int g_subprog_line_no[NC_SUBPROG_LEVELS];
extern char g_subprog_names[NC_SUBPROG_LEVELS][NC_SUBPROG_NAME];
// 1 once the selected program has entered a sub-program of another file (set by the worker,
// read by the window; cleared when a program is selected): the negative line numbers of the
// cuts are then no longer all lines of the main file.
extern std::atomic<int> g_nc_file_called;
extern int g_block_line_no;
extern int g_shown_line_no;
extern char g_block_text[NC_BLOCK_SIZE];
extern int g_line_len;
extern int g_seq_search;                                      // -1 = no search
extern char g_seq_label[6];                                   // OSP label of a running search
extern int g_plugin_line_no;
extern int g_run_halted;                                      // a held block is fetched again

// ---- End and data-start state, read by every run driver after each nc_step ---------
extern int g_nc_end;     // stop code: 1 arc off circle, 2 F0, 3 no EOR, 4 bad char, 5 two points, 6 reverse arc, 7 value out of range, 8/9 locked rotary
extern int g_nc_eof;     // 0 reading, 1 input ended with moves queued, 2 finished
extern int g_in_data;
extern int g_eor_block;
// Set by nc_step when the call handed out a move; a call that yields none leaves the
// move fields of the previous call, which a driver must not run twice.
extern int g_nc_move_ready;
// Column (1-based) and character of a code-check finding (stop codes 4 and 5).
extern int g_code_check_column;
extern char g_code_check_char;

// ---- The current move ---------------------------------------------------------------
// (g_motion_mode, the previous, target, last absolute and commanded positions, the program
// and machine positions and g_line_no are in defs/nc_modal.h.)
extern int g_motion_copy;        // the cycle and compensation copy of the motion code
extern int g_was_arc;
extern int g_axis_moved[5];
extern double g_feed;
extern double g_modal_feed;
extern double g_arc_centre[3];
extern double g_arc_start_dir[3];
extern double g_arc_end_dir[3];
extern double g_arc_radius;      // radius at the start (the R word while the block is read)
extern double g_arc_end_radius;
extern double g_arc_angle;       // radians, 0 < angle <= 2 pi
extern double g_arc_length;
extern double g_arc_helix;       // rise along the normal axis
extern int g_nc_moved;
extern int g_cycle_retract;      // a canned-cycle rapid that retracts
extern int g_cycle_entry;        // 1-based entry of the point list this move came from, 0 none
extern double g_nc_cmd_prev[5];
extern double g_arc_centre_cmd[3];
// Unit normal of the arc plane after the stacked rotations (the plane's normal axis without
// one).
extern double g_arc_normal_cmd[3];
extern double g_run_start_pos[5];

// Angle (degrees) the STL tool's vertices are turned about Z; interpolated along a move by
// the simulation.
extern double g_spindle_angle;

// ---- Modal codes ----------------------------------------------------------------------
// (The plane and its axes, G91, the special G code, the tool-centre and length-compensation
// modes, the cutting switch, the position input mode and the G53 block are in
// defs/nc_modal.h.)
extern int g_plane_last;         // the plane code as last programmed
extern int g_mcode;
extern int g_spindle_dir;
extern int g_spindle_speed;
extern double g_spindle_speed_d;
extern int g_decimal_mode;       // 0 unknown, 1 no point, 2 point, 3 as written
extern int g_tcp_event;
extern int g_tcp_end_state;
// Options no definition key gives (0 unless a caller sets them): ending the length offset
// leaves a tool-centre end state for the run to resolve; the tool-centre mode is fixed (the
// codes that switch it leave it alone).
extern int g_tcp_cancel_code;
extern int g_tcp_mode_fixed;
// Options no definition key gives either: the shifts an M92 line adds to its machine
// positions (X, Y, Z, R1, R2; used only while the switch is on) and the letter of an extra
// linear axis (0 or blank: none) with the value its words give.
extern int g_m92_shift_on;
extern double g_m92_shift[5];
extern char g_extra_axis_letter;
extern double g_extra_axis_value;
extern int g_block_len_comp;     // plain G43/G44 in this block
extern int g_comp_side;
extern int g_comp_state;         // 0 off, 1 on, 2 a cancelling block has been read
extern int g_rigid_tap;
extern double g_tap_feed;
extern double g_tap_speed;
extern int g_ref_move_kind;      // 0 none, 1 reference return, 2 machine move, 3 reference check
extern int g_ref_point_index;
extern int g_ref_axes[5];        // axes of the intermediate point (G28/G30)
extern double g_ref_values[5];
extern int g_mach_axes[5];       // axes of the machine-coordinate move (G29)
extern double g_mach_values[5];
extern int g_block_tool_no;
extern int g_ready_tool_no;
extern int g_block_t_seen;
extern int g_lathe_mode;
extern int g_osp_h_mode;         // OSP: 2 the H word selects a work offset now (G15), 1 sets it (G16)
extern int g_tilt_plane_m;       // M integer of a G68.2 block
extern int g_tilt_rot_words;     // rotary words of a G68.2 block
extern int g_polar_state;        // 1 polar interpolation started, 2 ended (G12.1 / G13.1)
extern int g_cyl_state;          // 1 cylindrical interpolation with a radius, 2 ended (G7.1 C)
extern int g_osp_g138;           // OSP G138 given (G136 clears it); G133 needs it
extern int g_osp_g11_state;      // OSP G11 rotation: 1 defined in this block, 2 in force, 3 cancelled (G10)
extern int g_osp_g11_axes[3];    // its plane axes (first, second, normal)
extern double g_osp_g11_cos, g_osp_g11_sin;
extern int g_diameter_mode;      // X values are diameters (Mazak G10.9 X1, G123.1)
// The machine takes X as a diameter when g_diameter_mode is on (no definition key gives it).
extern int g_diameter_option;
extern int g_osp_cyl_option;     // OSP: G119 works in the Z-X plane about X (set by N CYL)
extern int g_osp_g71;            // OSP G71 given: the next Z word is the cycles' return level
extern double g_osp_return_level; // OSP: the level cycles return to under M53 (G71 Z)
// Wire machines ("TYPE" "WIRE") and the auxiliary pair. No word of the program sets any of
// these: the cutting state starts at 0 with each run, the rest are 0 unless a caller sets them.
// The auxiliary pair and its increments go with each saved block of the radius compensation
// and, on a wire machine while it cuts, wait behind a compensated move in the auxiliary queue;
// the start-up move of a compensated path starts the taper angle in force.
extern int g_wire_cut_state;
extern double g_aux_pair[2];
extern double g_aux_pair_inc[2];
extern double g_wire_taper_angle;
// The taper of the move handed out: start and end angle (degrees) and side (1 with the offset
// to the left, 2 to the right; 0 the move starts no taper).
extern double g_move_taper_start;
extern double g_move_taper_end;
extern int g_move_taper_side;
// A canned-cycle call that must not move: the cycle's moves are dropped (no word sets it; 0
// unless a caller sets it).
extern int g_cycle_call_no_move;
extern int g_lathe_flags[2];     // the two further on/off code pairs
extern int g_rot_locked[2];
extern int g_mach_coord_code;
extern int g_local_shift_block;  // G52 block
extern int g_axis_word_seen;
extern int g_dwell_block;
extern double g_dwell;
extern int g_program_no;
extern int g_seq_no;
extern int g_w_code;
extern int g_h_code;
extern int g_d_code;
extern int g_check_mode;         // data check mode (0 none)
extern uint8_t g_g_usage[NC_USAGE_CODES];
extern uint8_t g_m_usage[NC_USAGE_CODES];

// Orientation angles of the tool axis: 0 Euler (ORIEULER), 1 roll-pitch-yaw (ORIRPY),
// 2 the second roll-pitch-yaw form (ORIRPY2).
extern int g_orient_kind;
// Q integer of a G68.2 block (target entry of a plane given by two rotary words).
extern int g_tilt_plane_q;

// Arc words of the block.
extern double g_ijk[3];
extern int g_ijk_given;
extern int g_arc_form;           // 1 centre form (I J K), 2 radius form (R)

// G10 offset data of the block.
extern int g_g10_l;
extern int g_g10_data;
extern int g_g10_p;

// Canned cycles (g_cycle_code, 80 = no cycle, is in defs/nc_modal.h).
extern int g_cycle_code2;        // code of the cycle-parameter reader
extern int g_cycle_incremental;
extern int g_cycle_return;       // 1 initial level (G98), 0 R level (G99), 2 OSP level
extern double g_cycle_r;
extern double g_cycle_hole;      // bottom along the cycle axis
extern double g_cycle_q;
extern double g_cycle_initial;
extern int g_cycle_repeat;
extern int g_cycle_start;        // the block starts or calls the cycle
extern double g_peck_d;          // peck clearance of G83 (K of a G83 block)
extern double g_peck_return;     // return amount of G73 (K of a G73 block)

// ---- Offsets in force -----------------------------------------------------------------
// (The tool-length offset g_len_offset, its vector and axis are in defs/nc_modal.h.)
extern double g_run_start_offsets[NC_WORK_OFFSET_ENTRIES][5];
extern double g_run_start_work_offset[5];
extern int g_run_start_offset_index;
extern double g_radius_offset;
extern double g_g92_shift[5];
extern int g_g92_done;
extern double g_g92_first[5];
extern double g_prev_work_offset[5];

// Coordinate rotation (G68): up to two levels.
struct NcRotLevel {
    int kind;            // 0 plane rotation, 1 about X (I), 2 about Y (J), 3 about Z (K)
    int axes[3];
    double angle;        // degrees
    double cos_a;
    double sin_a;
    double centre[3];
};
extern int g_rot_state;          // 0 off, 1 being defined, 2 in force, 3 being cancelled
extern int g_rot_stack_count;
extern NcRotLevel g_rot_levels[2];
// The levels' centres are offsets added after the turn instead of points turned about.
extern int g_rot_relative;
// A completed G68 puts the target at the current tool tip turned back into the rotated
// frame (a controller switch; not reset by a run).
extern int g_rot_reproject;
extern int g_rot_new_level;      // level the block is defining, -1 none

// Scaling (G51) and mirror (G51.1).
extern int g_scaling_on;
extern int g_scale_common;
extern double g_scale_common_factor;
extern double g_scale_factor[3];
extern double g_scale_centre[3];
extern int g_mirror_on;
extern int g_mirror_flags[3];
extern double g_mirror_values[3];
// The program's motion code of the move whose arc the mirror turned, -1 when none: the turn
// is that move's alone, and the step driver puts the code back before the next move.
extern int g_mirror_motion_saved;

// ---- Queues of the step driver ------------------------------------------------------
extern int g_rapid_count;
extern int g_rapid_index;
extern double g_rapid_queue[3][5];
extern int g_cycle_points;
extern int g_cycle_point_index;
extern int g_cycle_point_cap;
extern int* g_cycle_codes;
extern double* g_cycle_values;
extern double (*g_cycle_xyz)[3];   // full position of every entry
extern double g_cycle_arc_centre[3];
extern int g_cycle_line_no;
extern int g_point_list_source;     // 0 canned cycle, 1 corner of the radius compensation
extern int g_comp_depth_count;
extern int g_comp_depth_index;
extern int g_comp_aux_count;
extern int g_comp_aux_index;

// ---- Alarm state of the run ---------------------------------------------------------
extern FILE* g_alarm_file;
extern int g_offset_alarm;
extern int g_alarm_block_count;

// ---- Tool-change-position move ------------------------------------------------------
extern int g_atc_move_legs;
extern int g_atc_move_leg;

// ---- Tools from NC comments ------------------------------------------------------------
// The NC comment tool module reads tool, tool-length and arbor definitions out of comments
// into tool 0, which then becomes current. The plug-in layer sets the hook while the module
// is loaded (it gets a copy of the block text); the menu switches the option.
extern int g_nc_comment_tools;        // option: tools are read from NC comments; 0 off
extern int g_comment_tool_states[3];  // the module's states of tool, length, arbor (2: done)
// (g_comment_tool_current, 1 while the comment-defined tool 0 is current, is in defs/nc_modal.h:
// the tool selection clears it.)
extern void (*g_nc_comment_tool_hook)(char* block);
// Hands the block to the module for its comments (option on, NC text read, not while the
// module has said it is done with every definition kind).
void nc_comment_tool(const char* block);

// ---- The window's views of the modes ---------------------------------------------------------
// The status bar, the menu's check marks and the information panel's positions show modes that
// blocks change: the work offset, tool-centre control, tilted planes, coordinate rotation, polar
// and cylindrical interpolation. Set by the window; null: nothing shows them. They are called
// on the thread that interprets (the worker during a run) and must leave the drawing to the
// window's own thread.
extern void (*g_nc_status_refresh)();
extern void (*g_nc_menu_refresh)();
extern void (*g_nc_panel_refresh)();
enum {
    NC_VIEW_STATUS = 1,  // the status bar, during a run
    NC_VIEW_MENU = 2,    // the menu's check marks, during a run
    NC_VIEW_PANEL = 4,   // the panel's positions, during a run
    NC_VIEW_OFFSET = 8,  // the panel's positions after a work-offset change, also outside a run
};
// Marks the views that a mode change of the block touches.
void nc_views_touched(int views);
// Refreshes each view marked since the last call once (nc_exec_block at the block's end;
// nc_reset refreshes the status bar of a run).
void nc_views_refresh();

// ---- Main progress ---------------------------------------------------------------------------
// The main progress display of the run (set by the simulation's progress module): counted with
// the bytes of every line read from the main NC file, lines passed over by the optional block
// skip, the sequence search and the look-ahead of the radius compensation included. Called on
// the thread that interprets. Null: no main progress from the file's lines.
extern void (*g_nc_main_add)(int64_t bytes);

// ---- Progress inside sub-programs ---------------------------------------------------------
// The inner progress display of the run (set by the simulation's progress module): started for
// each sub-program level entered, with its file or, for a program of the same file read
// through the program index, its length in bytes; counted with the bytes of each line read at
// depth 1; ended when the depth returns to 0. Called on the thread that interprets. Null: no
// inner progress.
extern void (*g_nc_inner_begin)(const char* file, uint64_t length);
extern void (*g_nc_inner_add)(int64_t bytes);
extern void (*g_nc_inner_end)();

// ---- Findings on the NC data ----------------------------------------------------------
// Input the interpreter refuses (a line too long, a value beyond the buffer, an index
// outside its table, a call it cannot serve) is reported here, naming the line, and
// written to the run log; the run goes on unless a stop code is set.
extern int g_nc_warning_count;
extern char g_nc_last_warning[256];

// Records a finding: "line N: " (with the sub-program name inside one) + the text, in the run
// log and, unattended, on stderr (log_data_message).
void nc_warn(const char* fmt, ...);
// A rotary word (its text as written, its letter) on a machine without rotary axes: it moves
// nothing, so each letter is named once per run (nc_reset forgets them), as a finding and, in a
// quiet batch run, on stderr; incremental: the letter is an incremental rotary letter.
void nc_tell_missing_rotary(const char* word, char letter, bool incremental);

// ---- Reset ------------------------------------------------------------------------------
// Puts every field into its start state; called by each run driver after the
// definitions are loaded and the NC input is opened, before the first nc_step.
void nc_reset();
// The line number of the current level (the sub-program's inside one).
int nc_current_line_no();
// Grows the point-list arrays to hold need entries (at least 1,000, never beyond 50,000);
// false when the need is beyond the limit or memory runs out.
bool nc_point_list_reserve(int need);
