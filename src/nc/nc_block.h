// The block interpreter: nc_exec_block walks one block word by word, changes the modal
// state of nc_state.h and computes the end point of the block's move in program
// coordinates (g_nc_target). The frame, the word loop and the G, M and T codes live in
// nc_block.cpp, the address words in nc_address.cpp, the processing after the last word
// (rotation levels, arcs and their checks, G52, G92, the feed check) in nc_block_end.cpp
// and the sub-program calls in nc_subprog.cpp. Called by the step driver once per block.
#pragma once

// Interprets one block (zero-terminated, normally g_block_text with its line feed).
void nc_exec_block(const char* text);
// Changes with every block interpreted (read ahead or not): tells the moves of one block from
// the next block's.
unsigned nc_block_serial();
// The block just interpreted defines a coordinate rotation (G68, OSP G69, OSP G127 whose B
// word opened a rotation level): its axis words give the rotation centre, not a move, so no
// run steps it. An OSP G127 without that is an arc like any other.
bool nc_block_defines_rotation();

// ---- Shared by the interpreter's own files ----------------------------------------------
// Positions and turns beyond any machine's travel come from a mistyped word (a lost decimal
// point, a stray run of digits). Stepped, such a move takes a million steps, a cycle to such a
// level thousands of those moves; the data stops there, as a controller stops at a value out
// of its range. Rotary axes are held to their turn in one block, since turning on and on in
// incremental steps is a real program.
constexpr double NC_POSITION_RANGE = 100000.0;
bool nc_in_position_range(double v);
// Stop code 7 with a line saying that what (a word, a level) lies beyond the range.
void nc_stop_out_of_range(const char* what);
// The block being interpreted: its text, its end index and whether the loop must stop.
struct NcBlockCursor {
    const char* text;
    int end;          // index of the last character the loop looks at
    int done;         // the rest of the block is ignored
};

// Address words: the cursor stands on the letter; each leaves it behind the value.
// Returns false when the character at the cursor is no address word.
bool nc_address_word(NcBlockCursor* b, int* cur);
// The program's letter of axis i (0-2): the controller's, else X, Y, Z.
char nc_axis_letter(int i);
// An axis value as the controller's axis reversal gives it.
double nc_negate_axis(int axis, double v);
// F word at the cursor: the feed (or its F-code value), modal.
void nc_feed_word(NcBlockCursor* b, int* cur);
// End-of-block processing.
void nc_block_end();
// Tool-centre-point control: on in the given mode (the mode unless fixed); the end-state
// rule; off (the event and the origin tool shift when it was on, the mode unless fixed).
void nc_tcp_on(int mode);
void nc_tcp_end_state_rule();
void nc_tcp_off();
// G49 and OSP G170: the end-state rule, length compensation and tool-centre control off,
// no length offset.
void nc_length_cancel_rule();
// Radii, radius check, swept angle and length of an arc from g_nc_prev to g_nc_target about
// g_arc_centre; sv is the start vector (start - centre) on the plane axes, normal 0.
void nc_arc_sweep(double sv[3]);
// Active work offset of an entry: G92 shift + common shift + entry + its local shift.
void nc_work_offset_of(int entry, double out[5]);
// Single-precision sums of the offset tables; entry 0 and out-of-range entries give 0.
double nc_len_value(int h);
// The base offset of the tool's length: the machine's tool-holder offset when the tool base
// point is the arbor top, else 0.
double nc_len_base_offset();
double nc_rad_value(int d);
// Sub-program calls and return; repeat: how many times the called program runs.
constexpr int NC_CALL_REPEAT_MAX = 9999;
// The L word of an M98/M198 call block (1 without one; above NC_CALL_REPEAT_MAX reported, 1).
int nc_call_repeat_count(const char* text);
void nc_call_by_name(const char* name, int repeat);  // M98 <name>, M198 <name>
void nc_call_by_number(int p, int repeat);           // M98 P through the program index
void nc_call_file_number(int p, int repeat);         // M198 P: files "O%d", then "O%04d"
// OSP CALL O<name>: the program of the index whose name begins the text (without the
// index: the file "O" + text).
void nc_call_by_program_name(const char* text);
// M99 (and the end of a sub-program): the level runs again while repeats are left, else
// it is left.
void nc_return_from_sub();
// The innermost level starts over when it has repeats left; false when it has none.
bool nc_rerun_level();
// Closes every open sub-program level (end of a run).
void nc_close_levels();
// A dialect phrase at the cursor, compared without regard to case over its own length.
bool nc_phrase_at(const char* text, int cur, const char* phrase);
// Puts a new active work offset in force; the program position (start, target, commanded
// and last absolute values) moves by the difference, so that the machine point stays.
void nc_apply_work_offset(const double offset[5]);
// Starts a coordinate rotation level (G68; OSP G127 at its B word): about the plane normal
// when the rest of the block from cur names no I, J or K, else a three-dimensional level.
void nc_define_rotation(const char* text, int cur);
