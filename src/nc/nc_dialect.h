// The phrases of the Heidenhain, Siemens and OSP dialects inside a block (TOOL CALL, CYCL
// DEF, PLANE, L/C/CC/CP/LP, CALL PGM, BEGIN/END PGM; TRAORI, TRAFOOF, T=, A3=, CYCLE800;
// CALL, RTS) and the handlers of the phrases that carry a whole argument list (datum
// shift and cycle definition, spatial plane, OSP work-offset calculation, swivel plane).
// The word loop of nc_exec_block (nc_block.cpp, nc_address.cpp) tries these branches
// where a dialect's phrase can start; each returns false when no phrase of the selected
// dialect stands at the cursor, so that the letter is read as an ordinary word.
#pragma once

#include "nc/nc_block.h"

// ---- Heidenhain values ------------------------------------------------------------------
constexpr int NC_HEID_Q_PARAMS = 1000;
extern int g_heid_cycle;                   // cycle of the last CYCL DEF (200-209) or G70-G89, 0 none
extern double g_heid_q_params[NC_HEID_Q_PARAMS];
extern double g_heid_cycle_feed;           // Q206
// The pole of the circular and polar words (CC), in program coordinates. Kept apart from
// the arc centre, which the radius compensation rewrites for offset arcs.
extern double g_heid_pole[3];
extern int g_heid_pole_line;               // the axis words of this line set the pole
extern int g_heid_polar;                   // a polar line or arc (LP, CP) in this block
extern double g_heid_polar_start_angle;    // degrees, from the pole to the start
extern double g_heid_polar_angle;          // degrees (PA, IPA)
extern double g_heid_polar_start_radius;
extern double g_heid_polar_radius;         // PR, IPR
extern int g_heid_dr;                      // DR+ or DR- given in this block

// ---- Siemens values ---------------------------------------------------------------------
extern double g_sie_tool_vec[3];           // A3= B3= C3=
extern double g_sie_angles[3];             // A2= B2= C2=
extern int g_sie_angles_given;             // in this block
extern int g_sie_angles_on;                // orientation by angles (else by vector)

// The swivel record of the last CYCLE800.
struct NcCycle800 {
    int retract;
    char name[32];
    int digits[6];          // the third argument, hundred-thousands down to units
    int mode;
    double values[9];       // X0 Y0 Z0 A B C X1 Y1 Z1
    int extra[2];
};
extern NcCycle800 g_cycle800;

// ---- OSP tool-centre and tilted-plane values ---------------------------------------------
// The Euler convention of an OSP tilted plane (G469 P1): 313 turns Z, X, Z; 323 turns Z, Y, Z.
constexpr int NC_OSP_TILT_DEFAULT = 313;
extern int g_osp_tilt_code;
// OSP G353 tool-tip control of a tilted head: 0 off, 1 switched on by this block's H word,
// 2 in force (the commanded position carries the tool-length vector), 3 ended by G354.
extern int g_osp_g353_state;
// No controller key sets these two: they start at 0 and only tests switch them on. The keep
// flag lets a second three-dimensional rotation stack on the first instead of replacing it;
// the length mode adds the tool-length vector on X, Y and Z rather than on X and Z.
extern int g_osp_rot_keep;
extern int g_osp_tool_len_mode;

// Puts the dialect values into their start state (part of nc_reset).
void nc_dialect_reset();
// Per-block resets of the Heidenhain flags (start of every block).
void nc_dialect_start_block();

// ---- Branches of the word loop ------------------------------------------------------------
// At "T": TOOL CALL (Heidenhain); TRAORI, TRAFOOF, T= (Siemens).
bool nc_dialect_t_phrase(NcBlockCursor* b, int* cur);
// After the X, Y, Z, cycle K and I, J, K words: the Heidenhain line phrases, the Siemens
// A2=/A3=/CYCLE800 words and OSP CALL.
bool nc_dialect_phrase(NcBlockCursor* b, int* cur);
// Heidenhain forms of ordinary letters; each returns false when the letter is no such form.
bool nc_heid_r_word(NcBlockCursor* b, int* cur);   // RL RR R0, arc R
bool nc_heid_p_word(NcBlockCursor* b, int* cur);   // PLANE, PA PR, numbered cycle parameters
bool nc_heid_q_word(NcBlockCursor* b, int* cur);   // Q200= ... cycle parameters
bool nc_heid_d_word(NcBlockCursor* b, int* cur);   // DR+ DR-
bool nc_heid_f_word(NcBlockCursor* b, int* cur);   // F MAX
// The tool-change steps of TOOL CALL and the Siemens T= (tool of the block, next tool,
// tool-change position moves).
void nc_dialect_tool_change(int tool);
// The phrases of one dialect (false when none stands at the cursor).
bool nc_siemens_phrase(NcBlockCursor* b, int* cur);
bool nc_osp_phrase(NcBlockCursor* b, int* cur);
// Datum setting: entry n of the work offsets comes into force on top of entry 0 (CYCL DEF
// 247 with Q339, CYCL DEF 7.1 #n).
// The number is taken without its fraction; outside the table it is reported.
void nc_heid_datum_number(double number);
// A CYCL DEF 247 waits for its Q339 on a following line.
int nc_heid_datum_pending();
// Siemens cycle and function calls, frames and program flow that are not followed: the
// line is reported and skipped (true).
bool nc_siemens_unsupported(NcBlockCursor* b, int cur);
// The Siemens phrases at the T letter.
bool nc_siemens_t_phrase(NcBlockCursor* b, int* cur);
// The Heidenhain cycle call (CYCL CALL, M99).
void nc_heid_cycle_call();
// A Heidenhain line after its words: the pole from I J K, the end of a polar line.
void nc_heid_block_end();
// Heidenhain arc geometry about the pole (the centre, start and end vectors); false when the
// block is no Heidenhain arc.
bool nc_heid_arc_vectors(double sv[3], double ev[3]);

// The OSP rows G169, G170, G353, G354, G468, G469 of the G table.
void nc_osp_g_code(int code);
// OSP words of the tool-tip and tilted-plane codes: "AB=", "AC=", "AT=" of G353/G354 (a
// phrase), HA or H<n> of G353, P1 of G469. False when the word is no such form.
bool nc_osp_h_word(NcBlockCursor* b, int* cur);
bool nc_osp_p_word(NcBlockCursor* b, int* cur);
// End of a G469 P1 block whose tilted-plane code is neither 313 nor 323: reported; the plane
// stays as it was before the block, which is no tilted-plane block.
void nc_osp_tilt_code_refused();
// Mazak tool-length vector along a B axis: the tail of G43, G44 and G49 (flag cleared,
// vector from the machine's B), the P1 word (false when the word is no P1 of a block that
// changes the length or the tool), a rotary-1 word (Mazak or the first-axis diameter option;
// the machine value, or the offset plus the target), and the vector taken off the start
// position of a run (Mazak and lathe-type machines).
void nc_mazak_length_tail();
bool nc_mazak_p_word(NcBlockCursor* b, int* cur);
void nc_mazak_rotary_word(int axis, double angle);
void nc_mazak_reset_vector();

// ---- Argument handlers ----------------------------------------------------------------------
// CYCL DEF: 7.0-7.3 datum shift, 247 datum setting (Q339), 200-209 cycle selection.
void nc_exec_cycl_def(int* cur, const char* text);
// PLANE SPATIAL SPA SPB SPC SEQ, PLANE RESET.
void nc_exec_plane(int* cur, const char* text);
// OSP CALL OO88: work offset through the rotary axes (PH, PP, PA..PC, PCA..PCC, PX..PZ).
// These two take the block text as the word loop sees it (normally g_block_text).
void nc_exec_osp_call(int* cur, const char* text);
// CYCLE800 argument list; 1 when a swivel plane was defined.
int nc_exec_cycle800(int* cur, const char* text);
// The numbered cycle-parameter word (P01 R point, P02 bottom, P03 peck, ...) at the cursor.
void nc_read_cycle_param(int* cur, const char* text);
