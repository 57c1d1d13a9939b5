// Cutter-radius compensation (G41/G42/G40): the tool centre runs on a path offset from
// the programmed contour by the signed radius offset g_radius_offset. For each programmed
// element the step driver builds an offset element, reads ahead to the next element that
// moves in the plane, trims or extends the two offset elements where they meet and hands
// out the earlier one. Moves along the normal axis met during the look-ahead wait in the
// depth queue; corner points and corner arcs wait in the point list. Offset elements that
// neither meet nor touch are recorded in the radius-offset alarm list "alarm.txt".
//
// Only the step driver (nc_step.cpp) drives the look-ahead; the geometry services
// (offset element, intersections, corner points, corner side) are open to tests.
#pragma once

#include "nc/nc_state.h"

// ---- Records --------------------------------------------------------------------------
// The offset element of one programmed element. Arcs keep the unit radius vectors at its
// ends, the radii there and the swept angle, all after trimming.
struct NcOffsetElement {
    double start[5];
    double end[5];
    double start_dir[3];
    double end_dir[3];
    double r_start;
    double r_end;
    double angle;
    double feed;
    double length;
    int cut;
};

// A saved block: the programmed move and its offset element.
struct NcMoveRecord {
    int line_no;
    int motion;          // 0 rapid, 1 line, 2 CW, 3 CCW
    double start[5];
    double target[5];
    double centre[3];
    double start_dir[3];
    double end_dir[3];
    double radius;
    double end_radius;
    double angle;
    double length;
    double feed;
    int cut;
    int corner_arc;      // the block asked for a corner arc (G39)
    double aux_pair[2];  // the auxiliary pair and its increments after the block
    double aux_inc[2];
    double taper_angle;  // the wire taper angle in force at the block
    NcOffsetElement elem;
};

// Move history: [0] the older record, [1] the newer one; g_move_history_count records saved
// since compensation started (0, 1 or 2 = both slots hold records).
extern NcMoveRecord g_move_history[2];
extern int g_move_history_count;
// The offset element nc_offset_block_ends built last.
extern NcOffsetElement g_comp_element;
// 1 when the last corner-side test found an outer corner.
extern int g_comp_corner;
// A G39 word was read since the last saved block.
extern int g_corner_arc_req;
// Folder of "alarm.txt" (ends in '/' or is empty = the current folder).
extern char g_alarm_dir[256];

constexpr int NC_COMP_DEPTH_MAX = 100000;   // normal-axis moves waiting behind one element

// ---- Geometry ---------------------------------------------------------------------------
// Builds g_comp_element from the current move fields: mode 0 start-up (the start is not
// offset), 1 running (both ends offset), 2 cancelling (the end is not offset). A reversed
// offset arc sets g_nc_end 6 under "CHECK REVERSE ARC", else it is reported.
void nc_offset_block_ends(int mode);

// Intersection of two offset elements in the plane (older first).
struct NcSegHit {
    int count;        // points left (0, 1 or 2)
    int status;       // 0 within both elements, -1 outside one of them, -2 no point
    double t1, t2;    // parameters along the older and the newer element
    double p[3];      // the point (normal axis interpolated along the older element)
    double p2[3];     // the same point with the normal axis of the newer element
};
NcSegHit nc_seg_intersect(const NcMoveRecord& older, const NcMoveRecord& newer);
NcSegHit nc_seg_intersect_lines(const NcMoveRecord& a, const NcMoveRecord& b);
NcSegHit nc_seg_intersect_line_arc(const NcMoveRecord& a, const NcMoveRecord& b);
NcSegHit nc_seg_intersect_arcs(const NcMoveRecord& a, const NcMoveRecord& b);

// Corner points between p1 (older end) and p2 (newer start) about the programmed corner q
// for a corner turned as motion code 2 or 3; r is the absolute offset. Writes at most 3
// points to out and returns their count (p2 is always the last).
int nc_corner_points(int code, const double p1[3], const double p2[3], const double q[3], double r, double out[3][3]);

// Outer-corner test of the two saved records (g_comp_corner).
void nc_corner_side_test();
// Saves the current move with g_comp_element as the newer record.
void nc_move_history_push();
// The newer record as programmed / the newer record with its offset ends / the older
// record with its offset ends become the current move.
void nc_restore_snapshot1();
void nc_restore_snapshot2();
void nc_restore_snapshot3();

// ---- Step-driver entries ----------------------------------------------------------------
// True while compensated moves are being handed out (a G41/G42 block moved in the plane).
bool nc_comp_running();
// True when the current block moves in the plane (a line with different plane
// coordinates or an arc of some length).
bool nc_moves_in_plane();
// The block just interpreted switched compensation on and moves in the plane: starts the
// offset path. True when a move was handed out.
bool nc_comp_startup();
// Compensation running: reads ahead (or cancels) and hands out the next offset move.
bool nc_comp_step();
// Fetches and interprets blocks until one moves (in X, Y or Z, or an arc) or, under "ONLY G40"
// = "RESET", cancels; the look-ahead's rules hold on the way: an EOR line of the main program
// ends the input (the end of a sub-program does not end the search), and a work-offset change
// moves the saved blocks into the new offset. True: that block is in hand; false: the input
// ended or a stop code was set.
bool nc_skip_still_blocks();
// The depth queue: serves its next entry; false when it is empty.
bool nc_comp_serve_depth();
// The auxiliary queue (wire machines while they cut): the next change of the auxiliary pair
// met during the look-ahead, as a move that stays where it is; false when it is empty.
bool nc_comp_serve_aux();
// After a point list in tool-centre mode 2: the auxiliary pair of the newest saved block.
void nc_comp_refresh_aux_pair();
// Called before and after a block is interpreted outside compensation: the first block
// after compensation ended at once starts where the tool stands.
void nc_comp_before_block();
void nc_comp_after_block();
// At the start of every step: the tool codes (T word, M6) of blocks the look-ahead passed
// over in the step before are put in force for the run, which acts on them after that
// step's move.
void nc_comp_tool_codes_begin();
// Empties the queues and the history (run start).
void nc_comp_reset();
// Shows a closed result list with the program the system associates with it; set by the shell
// (null: never shown).
extern void (*g_nc_open_alarm_file)(const char* path);
// At the end of a run: clears the alarm flag and closes "alarm.txt" when it was written; with
// "CHECK RADIUS OFFSET" = "OPEN" the closed list is then shown. False when the run had a list to
// write and it could not be opened or written (said with its name).
bool nc_show_alarm_file();
