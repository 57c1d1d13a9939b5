// Stroke limits, rotary ranges, angle fitting, wrapping and rotary deltas.
#include "kin/kin_stroke.h"

#include <cmath>

#include "defs/nc_modal.h"
#include "kin/kin_axes.h"

char g_stroke_letter = ' ';
int g_rot_pref_dir = 0;

// Travel beyond a limit that still counts as inside (mm or degrees).
static const double STROKE_TOL = 1e-5;
// Seed of the smallest over-travel search.
static const double OVER_SEED = 1e7;

// Indices 0 to 2 are the linear axes, 3 and 4 the rotary ones; an axis whose letter is zero falls
// back to X, Y, Z, A or B.
static char axis_letter(int i) {
    if (i < 3) return g_axis_letters[i] ? g_axis_letters[i] : (char)('X' + i);
    return g_rot_letters[i - 3] ? g_rot_letters[i - 3] : (char)('A' + i - 3);
}

// Over-travel of value v beyond [lo, hi], or 0 when inside the tolerance.
static double over_travel(double v, const double range[2]) {
    // The tolerance decides only whether the value is over; the amount is measured from the limit
    // itself. With an upper limit of 100, 100.000005 gives 0 and 100.5 gives 0.5.
    if (v < range[0] - STROKE_TOL) return range[0] - v;
    if (v > range[1] + STROKE_TOL) return v - range[1];
    return 0.0;
}

int kin_find_axis_over(const double pos[5]) {
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    for (int i = 0; i < 5; i++) {
        if (!s.given[i]) continue;
        if (over_travel(pos[i], s.range[i]) > 0.0) {
            g_stroke_letter = axis_letter(i);
            return i;
        }
    }
    return -1;
}

int kin_check_stroke(const double pos[5]) {
    const int first = kin_find_axis_over(pos);
    int sets = g_machine_def.stroke_set_count;
    if (sets > MACH_STROKE_SETS) sets = MACH_STROKE_SETS;
    // Further sets are tried only for a linear axis, since the loop below compares the first three
    // axes alone; a rotary hit is final.
    if (sets <= 1 || first < 0 || first >= 3) return first;
    double best = OVER_SEED;
    int best_axis = first;
    for (int n = 0; n < sets; n++) {
        const StrokeSet& s = g_machine_def.stroke_sets[n];
        double set_best = OVER_SEED;
        int set_axis = -1;
        for (int i = 0; i < 3; i++) {
            if (!s.given[i]) continue;
            const double over = over_travel(pos[i], s.range[i]);
            // A set is represented by its least exceeded axis, and the set with the smallest such
            // amount wins. If set 0 has X over by 5 and Y by 2, and set 1 has X over by 1, the
            // result is X.
            if (over > 0.0 && over < set_best) {
                set_best = over;
                set_axis = i;
            }
        }
        // One set that holds the linear values is enough. The letter written by kin_find_axis_over
        // stays, so it has meaning only with a result of 0 or more.
        if (set_axis < 0) return -1;
        if (set_best < best) {
            best = set_best;
            best_axis = set_axis;
        }
    }
    g_stroke_letter = axis_letter(best_axis);
    return best_axis;
}

// ---- Rotary angles -------------------------------------------------------------------------

int kin_check_rotary_range(double* angle1, double* angle2) {
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    double* angles[2] = {angle1, angle2};
    for (int j = 0; j < 2; j++) {
        if (!s.given[3 + j]) continue;
        const double lo = s.range[3 + j][0], hi = s.range[3 + j][1];
        double* a = angles[j];
        const double d = *a * 180.0 / KIN_PI;
        if (d >= lo && d <= hi) continue;
        // A positive angle can only go down a turn and a negative one only up: -90 degrees with
        // the range [0, 360] becomes 270. angle1 may already have moved when angle2 makes the
        // result 0.
        if (*a > 0.0 && d - 360.0 >= lo && d - 360.0 <= hi)
            *a -= KIN_TWO_PI;
        else if (*a < 0.0 && d + 360.0 >= lo && d + 360.0 <= hi)
            *a += KIN_TWO_PI;
        else
            return 0;
    }
    return 1;
}

// Steps of whole turns a range search may take before it gives up searching.
static const int FIT_MAX_STEPS = 1000;

int kin_fit_angle(double ref, int range_on, double lo, double hi, double* angle) {
    const double t = ref * KIN_PI / 180.0;
    double x = *angle;
    if (!std::isfinite(x) || !std::isfinite(t)) return 0;
    // Without the remembered direction, an angle almost exactly pi from t could swing back and
    // forth by a turn through rounding.
    int last = 0;  // direction of the previous step: 1 down, -1 up
    for (int n = 0; n < FIT_MAX_STEPS * 4; n++) {
        if (x > t && x - t > KIN_PI) {
            if (last == -1) break;
            x -= KIN_TWO_PI;
            last = 1;
        } else if (x < t && t - x > KIN_PI) {
            if (last == 1) break;
            x += KIN_TWO_PI;
            last = -1;
        } else {
            break;
        }
    }
    if (!range_on) {
        *angle = x;
        return 1;
    }
    const double rlo = lo * KIN_PI / 180.0, rhi = hi * KIN_PI / 180.0;
    // The range takes precedence over nearness to ref: with ref 350 and the range [0, 360], 10
    // degrees first becomes 370 and then returns to 10. A narrow range can be stepped over, as
    // when 200 goes to -160 against [-30, 120], which gives 0.
    if (x < rlo) {
        for (int n = 0; n < FIT_MAX_STEPS; n++) {
            x += KIN_TWO_PI;
            if (x > rhi) return 0;
            if (x >= rlo) break;
        }
    } else if (x > rhi) {
        for (int n = 0; n < FIT_MAX_STEPS; n++) {
            x -= KIN_TWO_PI;
            if (x < rlo) return 0;
            if (x <= rhi) break;
        }
    }
    *angle = x;
    return 1;
}

int kin_rotary_direction_ok(double d1, double d2) {
    const int pref = g_rot_pref_dir;
    if (pref != 1 && pref != -1) return 1;
    const double d[2] = {d1, d2};
    for (int j = 0; j < 2; j++) {
        if (kin_axis_index(j + 1) > 1) continue;
        if (pref == 1 && d[j] < 0.0) return 0;
        if (pref == -1 && d[j] > 0.0) return 0;
    }
    return 1;
}

// Whole turns are counted exactly up to 2^53 degrees from a bound; after the jump of whole turns
// a turn or two settle the rounding. Farther out (or with a bound so large that a turn is lost in
// its rounding) the exact remainders of the angle and the bound place the angle instead.
static const double WRAP_EXACT_LIMIT = 9007199254740992.0;
static const int WRAP_SETTLE_TURNS = 8;

void kin_wrap_angle(double* angle, double lo, double hi) {
    if (!std::isfinite(*angle) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    const double given = *angle;
    if (*angle < lo) {
        if (lo - *angle < WRAP_EXACT_LIMIT) {
            // The jump is one turn shorter than counted and the loop does the rest, so rounding in
            // the count does not carry the angle too far. From -1000 with lo = 0, turns is 2, the
            // jump gives -640 and two steps give 80.
            const double turns = std::floor((lo - *angle) / 360.0);
            if (turns > 1.0) *angle += (turns - 1.0) * 360.0;
            for (int n = 0; *angle < lo && n < WRAP_SETTLE_TURNS; n++) *angle += 360.0;
        }
        if (!(*angle >= lo && *angle < lo + 720.0))
            *angle = lo + std::fmod(std::fmod(given, 360.0) - std::fmod(lo, 360.0) + 720.0, 360.0);
    } else if (*angle > hi) {
        if (*angle - hi < WRAP_EXACT_LIMIT) {
            const double turns = std::floor((*angle - hi) / 360.0);
            if (turns > 1.0) *angle -= (turns - 1.0) * 360.0;
            for (int n = 0; *angle > hi && n < WRAP_SETTLE_TURNS; n++) *angle -= 360.0;
        }
        if (!(*angle <= hi && *angle > hi - 720.0))
            *angle = hi - std::fmod(std::fmod(hi, 360.0) - std::fmod(given, 360.0) + 720.0, 360.0);
    }
}

// Positive values land in [0, 360) and negative ones in (0, 360], so 360 gives 0 but -360 gives
// 360.
static double reduce_turn(double v) {
    if (v > 0.0) return v - std::trunc(v / 360.0) * 360.0;
    if (v < 0.0) return v - std::trunc(v / 360.0) * 360.0 + 360.0;
    return 0.0;
}

double kin_rotary_delta(double start, double end) {
    if (g_incremental == 1) return end - start;
    const double d = reduce_turn(end) - reduce_turn(start);
    // From 350 to 10 the difference is -340 and becomes 20.
    if (d > 180.0) return d - 360.0;
    if (d < -180.0) return d + 360.0;
    if (d == 0.0) return 0.0;
    // A half turn has no shorter way, so the unreduced angles decide the sign: 360 to 180 reduces
    // to +180 but returns -180, and 180 to 360 returns +180.
    if (g_is_heidenhain) {
        if (d == 180.0 && start > end) return -180.0;
        if (d == -180.0 && end > start && start >= 0.0) return 180.0;
    }
    return d;
}
