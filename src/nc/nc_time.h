// Machining time and path totals of the data check: moves are merged into segments by
// nc_path_stats (consecutive moves in nearly one direction at one feed), each segment is
// timed with a trapezoidal speed profile (acceleration and deceleration ramps) and booked
// into g_path_totals, per tool process too. Called by the data check (nc_check.h) and the
// cutting report.
#pragma once

#include <cstdint>

constexpr int NC_PROCESS_TABLE = 200;

// Lengths (mm) and times (s) of one data check run.
struct NcPathTotals {
    double len_rapid;     // G00 moves and feed moves at or above the rapid threshold
    double len_feed;      // feed moves below the threshold
    double len_g00;
    double len_g01;       // every move that is not G00
    double time_rapid;
    double time_feed;
    double time_g00;
    double time_g01;
    int32_t proc_count;   // tool processes so far (1 at the start)
    int32_t proc_tools[NC_PROCESS_TABLE];
    double proc_times[NC_PROCESS_TABLE];
};
extern NcPathTotals g_path_totals;

// The segment being merged: its length (0 = none), entry feed, feed, motion code of its
// last move, whether it is one single move, its start and end points, and the direction
// in which its last move ended.
struct NcPendingMove {
    double length;
    double start_feed;
    double feed;
    int motion;
    int single;
    double start[3];
    double end[3];
    double last_dir[3];
};
extern NcPendingMove g_pending_move;

// Time (s) to cover distance (mm) from start to end speed with a cruise speed between
// them (mm/s) and an acceleration in units of g (x 9800 mm/s2). A speed of exactly 0
// counts as 10 mm/s.
double nc_move_time_accel(double distance, double start, double cruise, double end, double accel_g);
// Times one segment (feeds in mm/min) and books it into the totals and the current process.
void nc_move_time(int motion, double length, double start_feed, double feed, double end_feed);
// Closes the pending segment with end feed 0 (nothing when there is none).
void nc_add_move_time();
// Adds the current move (g_nc_prev -> g_nc_target, feed g_feed) to the pending segment,
// closing it at a corner sharper than the corner threshold or at a feed change; dir and
// end_dir are the move's start and end directions (zero for arcs, which never merge).
void nc_path_stats(double length, const double dir[3], const double end_dir[3]);
// Books a time (s) into the current process.
void nc_book_process_time(double seconds);
// Zeroes the totals and the pending segment; the first process runs tool tool_no.
void nc_time_reset(int tool_no);
