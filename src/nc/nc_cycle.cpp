/*
 * Turns one canned-cycle block into a list of rapids (code 0) and feeds (code 1), with one pass of
 * the repeat loop per hole. cyc_expand gets absolute levels from cycle_levels, then follows the
 * tool along the cycle axis and appends each move through CycleList, which either counts or also
 * stores. Both modes take the same steps, so a counting call and a filling call agree when
 * arguments and cap are equal. The clearance table and g_product are read as well and must not
 * change between the two calls.
 */
#include "nc/nc_cycle.h"

#include <cmath>
#include <initializer_list>

#include "defs/ctl.h"
#include "nc/nc_state.h"

namespace {

// The point list being built; counting and filling share every step.
struct CycleList {
    int mode;
    int cap;
    int n;
    int* codes;
    double* values;
    double (*xyz)[3];
    double plane[3];   // current hole position (plane axes used)
    int axis3;
    bool cut_short;

    bool full() const { return n >= cap; }
    // Fewer than five free places: the peck loops stop.
    bool nearly_full() const { return n > cap - 5; }
    // A refused entry only marks the list as cut short, which later becomes the false result of
    // cyc_expand. The full position is plane[] with its cycle-axis component overwritten by value.
    void add(int code, double value)
    {
        if (n >= cap) {
            cut_short = true;
            return;
        }
        if (mode == 1) {
            codes[n] = code;
            values[n] = value;
            for (int i = 0; i < 3; i++)
                xyz[n][i] = plane[i];
            xyz[n][axis3] = value;
        }
        n++;
    }
};

// These codes reach the bottom in one feed. In cyc_expand the pecking codes take the same path
// when they do not peck.
bool is_straight(int code)
{
    return code == 74 || code == 76 || code == 81 || code == 82 || (code >= 84 && code <= 199) || code == 201 ||
           code == 202 || code == 206 || code == 207 || code == 209;
}

// Deep-hole pecking with a return to the R level between pecks.
bool is_deep_peck(int code) { return code == 83 || code == 200 || code == 203; }

// Cycles with no cutting part of their own: the tool only feeds back out to the R level.
bool cuts_nothing(int code)
{
    return code == 75 || (code >= 77 && code <= 80) || code == 204 || code == 205 || code == 208;
}

bool feeds_back(int code)
{
    return !(code == 73 || code == 76 || code == 81 || code == 82 || code == 83 || code == 86 ||
             (code >= 200 && code <= 203));
}

// True when depth has reached the bottom going in direction dir.
bool reached(double depth, double bottom, double dir)
{
    // Multiplying by dir lets one test serve both directions: with bottom -10 and dir -1, depth -8
    // gives -2 (not yet) and -10 gives 0 (reached). The tolerance keeps rounding from adding a
    // sliver of a last peck.
    return (depth - bottom) * dir >= -1e-9;
}

struct Levels {
    double r, bottom, ret, peck_base;
};

Levels cycle_levels(const NcCycleArgs* a)
{
    if (a->levels_given)
        return {a->r, a->bottom, a->return_level, a->peck_base};
    // Incremental R counts from the initial level and the bottom counts from R: initial 50, r -45
    // and bottom -20 give R 5 and bottom -15.
    double r_level = a->incremental ? a->r + a->initial : a->r;
    double bottom = a->incremental ? r_level + a->bottom : a->bottom;
    double ret = a->return_mode == 0 ? r_level : (a->return_mode == 2 ? a->osp_level : a->initial);
    if (a->repeat > 1)
        ret = a->initial;
    return {r_level, bottom, ret, r_level};
}

}  // namespace

bool cyc_levels_within(const NcCycleArgs* a, double range)
{
    const Levels l = cycle_levels(a);
    for (double v : {l.r, l.bottom, l.ret, l.peck_base})
        if (!(std::fabs(v) < range))
            return false;
    return true;
}

bool cyc_expand(int mode, const NcCycleArgs* a, int cap, int* count, int* codes, double* values,
                double (*xyz)[3])
{
    // The axis numbers 0, 1 and 2 add up to 3, so plane axes 0 and 2 leave 1. The two plane axes
    // must differ.
    int axis3 = 3 - a->axis1 - a->axis2;
    CycleList list{mode, cap, 0, codes, values, xyz, {a->start[0], a->start[1], a->start[2]}, axis3, false};
    const Levels levels = cycle_levels(a);
    const double r_level = levels.r, bottom = levels.bottom, ret = levels.ret, peck_base = levels.peck_base;
    double dir = bottom < r_level ? -1.0 : 1.0;
    double clearance = 0.0;
    if (a->code >= 70 && a->code < 70 + CTL_CYCLE_CLEARANCES && g_product != 11)
        clearance = g_cycle_clearance[a->code - 70];
    // A peck of 0 or less would never get nearer to the bottom, so it must not enter the peck
    // loops.
    bool pecking = a->peck > 0.0 && !a->single_feed;

    double cur = a->start[axis3];
    double hole[3] = {a->hole[0], a->hole[1], a->hole[2]};
    // The way from the start to the first hole is also the hole spacing: start 0, hole 10 and
    // repeat 3 drill at 10, 20 and 30.
    double step1 = a->incremental ? a->hole[a->axis1] - a->start[a->axis1] : 0.0;
    double step2 = a->incremental ? a->hole[a->axis2] - a->start[a->axis2] : 0.0;

    for (int k = 0; k < a->repeat; k++) {
        if (list.full()) {
            list.cut_short = true;
            break;
        }
        int before = list.n;
        if (hole[a->axis1] != list.plane[a->axis1] || hole[a->axis2] != list.plane[a->axis2]) {
            list.plane[a->axis1] = hole[a->axis1];
            list.plane[a->axis2] = hole[a->axis2];
            list.add(0, cur);
        }
        if (cur != r_level) {
            cur = r_level;
            list.add(0, cur);
        }
        if (clearance > 0.0) {
            cur = r_level - clearance;
            list.add(0, cur);
        }
        if (is_deep_peck(a->code) && pecking) {
            // With peck base 0, bottom -10, peck 4 and peck_d 1 the feeds end at -4, -8 and -10,
            // with rapids to R and then to -3 and -7 between them. Each depth is computed from the
            // base, so rounding errors do not add up.
            for (int i = 1;; i++) {
                // One pass adds at most three entries, so the list ends between whole pecks and
                // not inside one.
                if (list.nearly_full()) {
                    list.cut_short = true;
                    break;
                }
                double depth = peck_base + dir * i * a->peck;
                if (reached(depth, bottom, dir)) {
                    list.add(1, bottom);
                    cur = bottom;
                    break;
                }
                list.add(1, depth);
                list.add(0, r_level);
                list.add(0, depth - dir * a->peck_d);
                cur = depth - dir * a->peck_d;
            }
        } else if (a->code == 73 && pecking) {
            for (int i = 1;; i++) {
                if (list.nearly_full()) {
                    list.cut_short = true;
                    break;
                }
                // Counted from R: R 2, bottom -10, peck 5 and peck_return 1 feed to -3, back off
                // to -2, feed to -8, back off to -7, then feed to -10.
                double depth = r_level + dir * i * a->peck;
                if (reached(depth, bottom, dir)) {
                    list.add(1, bottom);
                    cur = bottom;
                    break;
                }
                list.add(1, depth);
                list.add(0, depth - dir * a->peck_return);
                cur = depth - dir * a->peck_return;
            }
        } else if (is_straight(a->code) || a->code == 73 || is_deep_peck(a->code)) {
            list.add(1, bottom);
            cur = bottom;
        }
        bool hole_done = false;
        if (feeds_back(a->code) && (is_straight(a->code) || cuts_nothing(a->code))) {
            list.add(1, r_level);
            cur = r_level;
            // In mode 0 the feed back to R finishes the hole, even where repeats have set the
            // return level to the initial level.
            hole_done = a->return_mode == 0;
        }
        if (!hole_done && cur != ret) {
            cur = ret;
            list.add(0, cur);
        }
        hole[a->axis1] += step1;
        hole[a->axis2] += step2;
        // A pass that added nothing would be followed by identical ones, so a large repeat count
        // ends here.
        if (list.n == before)
            break;
    }
    *count = list.n;
    return !list.cut_short;
}
