// Canned-cycle expansion: a drilling, pecking, tapping or boring block (G73-G89, the
// Heidenhain cycles 200-209) becomes
// a point list of elementary rapids and feeds, each with its motion code and position,
// which the step driver hands out one move per call. Called twice per cycle block by the
// step driver: once to count the entries, once to fill them.
#pragma once

// Cycle block values in the order the expansion takes them.
struct NcCycleArgs {
    int code;              // 73-89, 200-209
    double start[3];       // position before the block (program coordinates)
    double hole[3];        // hole position (its plane axes count)
    double bottom;         // Z of the block (along the cycle axis)
    double r;              // R of the block
    double peck;           // Q
    double dwell;          // P
    int repeat;            // K / L
    int incremental;       // G91 at the cycle
    int return_mode;       // 0 R level (G99), 1 initial level (G98), 2 OSP level
    double initial;        // cycle-axis value when the cycle was called
    double osp_level;
    int axis1, axis2;      // plane axes; the third is the cycle axis
    double peck_d;         // re-approach clearance of G83
    double peck_return;    // return amount of G73
    int single_feed;       // skip and result runs: pecks become one feed
    // Heidenhain cycles give their levels directly: R level = r, bottom = bottom, the
    // return level, and the level the pecks are counted from (the surface).
    int levels_given;
    double return_level;
    double peck_base;
};

// mode 0 counts the entries (written to *count only); mode 1 also writes codes[i],
// values[i] (cycle-axis value) and xyz[i] (full position). cap bounds the entries
// written and counted; false when the cycle did not fit (its pecks or holes stop short).
// A peck of 0 or less is drilled as one feed and reported.
bool cyc_expand(int mode, const NcCycleArgs* a, int cap, int* count, int* codes, double* values,
                double (*xyz)[3]);

// True when the cycle's R, bottom, return and peck-count levels are finite and below range in
// magnitude.
bool cyc_levels_within(const NcCycleArgs* a, double range);
