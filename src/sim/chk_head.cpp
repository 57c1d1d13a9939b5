/*
 * Tests one head model, posed at a machine position, against a fixed list of partners and records
 * which of them it hits. The six entry points differ only in head, row table, position source and
 * reporting mode; all go through run_check, which prepares a HeadCall, makes g_rot_trig match the
 * position and walks the rows. For each enabled row scan_partner asks pose_of for the transform
 * and hands over to a scan function, which narrows from the whole head box to single triangles
 * before the exact test. Posed boxes stay in the HeadCall, so partners with the same pose share
 * them.
 */
#include "sim/chk_head.h"

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/settings.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "sim/chk_scan.h"
#include "sim/chk_work.h"
#include "work/alarm_flags.h"
#include "geom/geom.h"
#include "geom/tri.h"
#include "work/work.h"
#include "work/work_enable.h"

namespace {

enum Partner { PARTNER_WORK, PARTNER_VICE, PARTNER_TABLE2, PARTNER_TABLE1, PARTNER_TABLE,
               PARTNER_BASIC };
// POSE_COUNT sizes the box cache of HeadCall, so a new pose goes before it; pose_point also needs
// a case for it, as its default is POSE_TABLE2.
enum Pose { POSE_SHIFT, POSE_HEAD, POSE_MIX, POSE_MIX2, POSE_TABLE, POSE_TABLE2, POSE_COUNT };
// The values are the tens digit of g_chk_struct_code: HEAD_2 against a vice gives 3 * 10 + 4 = 34.
enum Head { HEAD_MAIN = 1, HEAD_1 = 2, HEAD_2 = 3 };

// Units digit of the structure code per partner (WORK adds the family 1-3 itself).
enum { UNIT_VICE = 4, UNIT_TABLE = 5, UNIT_TABLE1 = 6, UNIT_TABLE2 = 7, UNIT_BASIC_CELLS = 8,
       UNIT_BASIC_MODELS = 9 };

struct PairRow {
    Partner partner;
    CheckPair pair;
};

// Pairs in the order each check tests them.
const PairRow kHeadRows[] = {
    {PARTNER_WORK, PAIR_HEAD_WORK},     {PARTNER_VICE, PAIR_HEAD_VICE},
    {PARTNER_TABLE2, PAIR_HEAD_TABLE2}, {PARTNER_TABLE1, PAIR_HEAD_TABLE1},
    {PARTNER_TABLE, PAIR_HEAD_TABLE},   {PARTNER_BASIC, PAIR_HEAD_BASIC},
};
// HEAD1 has no TABLE2 pair and HEAD2 neither TABLE1 nor TABLE2, so those combinations never reach
// pose_of.
const PairRow kHead1Rows[] = {
    {PARTNER_WORK, PAIR_HEAD1_WORK},    {PARTNER_VICE, PAIR_HEAD1_VICE},
    {PARTNER_TABLE1, PAIR_HEAD1_TABLE1}, {PARTNER_TABLE, PAIR_HEAD1_TABLE},
    {PARTNER_BASIC, PAIR_HEAD1_BASIC},
};
const PairRow kHead2Rows[] = {
    {PARTNER_WORK, PAIR_HEAD2_WORK}, {PARTNER_VICE, PAIR_HEAD2_VICE},
    {PARTNER_TABLE, PAIR_HEAD2_TABLE}, {PARTNER_BASIC, PAIR_HEAD2_BASIC},
};

// Exact comparison: a NaN angle is not zero and selects the transform.
bool is_zero(double angle) { return angle == 0.0; }

// Chooses the transform from the angles and g_rot_type alone; X, Y and Z play no part. With type
// 3, pos[3] = 0 and pos[4] = 30, the main head against WORK gets POSE_TABLE2, while type 2 gives
// POSE_TABLE for the same angles.
Pose pose_of(Head head, Partner partner, const double pos[5])
{
    const bool r1 = is_zero(pos[3]), r2 = is_zero(pos[4]);
    const bool both = r1 && r2;
    const int type = g_rot_type;
    if (head == HEAD_MAIN) {
        switch (partner) {
        case PARTNER_WORK:
        case PARTNER_VICE:
            // A machine without rotary type has no table axis: the head only shifts.
            if (type == 1 || type == 0 || both)
                return POSE_SHIFT;
            if (type == 2)
                return POSE_TABLE;
            return r2 ? POSE_SHIFT : POSE_TABLE2;
        case PARTNER_TABLE2:
            return both ? POSE_SHIFT : POSE_TABLE;
        case PARTNER_TABLE1:
            if ((type == 2 && r1) || (type == 3 && r2))
                return POSE_SHIFT;
            return POSE_TABLE2;
        default:
            return POSE_SHIFT;
        }
    }
    if (head == HEAD_1) {
        switch (partner) {
        case PARTNER_WORK:
        case PARTNER_VICE:
            if (both)
                return POSE_SHIFT;
            // For type 1 only pos[3] matters here: angles 0 and 45 give a shift, 45 and 0 give
            // POSE_MIX2.
            if (type == 1)
                return r1 ? POSE_SHIFT : POSE_MIX2;
            return POSE_MIX;
        case PARTNER_TABLE1:
            return both ? POSE_SHIFT : POSE_MIX;
        default:  // TABLE, BASIC
            return r1 ? POSE_SHIFT : POSE_MIX2;
        }
    }
    return both ? POSE_SHIFT : POSE_HEAD;
}

void pose_point(Pose pose, const double pos[5], const double p[3], double out[3])
{
    switch (pose) {
    case POSE_SHIFT: vec_add(p, pos, out); break;
    case POSE_HEAD: kin_spindle_to_work_head(pos, p, out); break;
    case POSE_MIX: kin_spindle_to_work_mix(pos, p, out); break;
    case POSE_MIX2: kin_spindle_to_work_mix2(pos, p, out); break;
    case POSE_TABLE: kin_spindle_to_work_table(pos, p, out); break;
    default: kin_spindle_to_work_table2(pos, p, out); break;
    }
}

// One call of a check: the head, the position (and the BASIC one), and the head boxes already
// computed per pose.
struct HeadCall {
    // Borrowed, like pos: both must outlive the call and stay unchanged, since boxes already
    // cached are not recomputed.
    const MachineModel* head;
    const double* pos;
    double basic_pos[5];
    bool box_done[POSE_COUNT][2];
    double box_min[POSE_COUNT][2][3];
    double box_max[POSE_COUNT][2][3];
};

const double* position_of(const HeadCall& hc, bool basic) { return basic ? hc.basic_pos : hc.pos; }

// Fills the cache entry on first use and hands back pointers into hc, which stay valid as long as
// hc does.
void head_box(HeadCall& hc, Pose pose, bool basic, const double** min, const double** max)
{
    double* lo = hc.box_min[pose][basic];
    double* hi = hc.box_max[pose][basic];
    if (!hc.box_done[pose][basic]) {
        const double* pos = position_of(hc, basic);
        if (pose == POSE_SHIFT) {
            geom_box_transform_bounds(hc.head->box_min, hc.head->box_max, pos, lo, hi);
        } else {
            // The limits start inverted so that the first corner replaces both; corners at x = 5
            // and x = -3 end as lo -3, hi 5.
            for (int i = 0; i < 3; i++) {
                lo[i] = 1e12;
                hi[i] = -1e12;
            }
            // A turned box is no longer aligned with the axes, so all eight corners are needed;
            // their bounds may be larger than the head itself, which costs extra triangle tests
            // but loses no hit.
            for (int k = 0; k < 8; k++) {
                double p[3];
                pose_point(pose, pos, hc.head->corners[k], p);
                for (int i = 0; i < 3; i++) {
                    if (p[i] < lo[i]) lo[i] = p[i];
                    if (p[i] > hi[i]) hi[i] = p[i];
                }
            }
        }
        hc.box_done[pose][basic] = true;
    }
    *min = lo;
    *max = hi;
}

// Head triangle k posed, with its box.
void posed_triangle(const HeadCall& hc, Pose pose, bool basic, int k, double tri[9],
                    double min[3], double max[3])
{
    const double* pos = position_of(hc, basic);
    for (int v = 0; v < 3; v++)
        pose_point(pose, pos, hc.head->facets[k].tri + 3 * v, tri + 3 * v);
    if (min)
        geom_triangle_bounds(nullptr, tri, min, max);
}

// Returns the line family 1 to 3 of the first hit, which serves unchanged as the units digit, or 0
// for no hit or empty stock.
int scan_work(HeadCall& hc, Pose pose)
{
    const WorkModel* work = &g_works[g_cur_work];
    if (work->nx <= 0 || !work->mat_min || !work->mat_max)
        return 0;
    const double *lo, *hi;
    head_box(hc, pose, false, &lo, &hi);
    if (chk_boxes_disjoint(lo, hi, work->mat_min, work->mat_max))
        return 0;
    for (int k = 0; k < hc.head->count; k++) {
        double tri[9];
        posed_triangle(hc, pose, false, k, tri, nullptr, nullptr);
        const double* const vertices[3] = {tri, tri + 3, tri + 6};
        // Must come before the conversion below: mat_min and mat_max are compared in the frame of
        // the posed head, and work_point_to_local overwrites tri, which vertices points into.
        if (chk_points_beyond_one_face(vertices, 3, work->mat_min, work->mat_max))
            continue;
        for (int v = 0; v < 3; v++)
            work_point_to_local(work, tri + 3 * v);
        if (int family = chk_triangle_in_work(work, tri))
            return family;
    }
    return 0;
}

// The head against each model or cell of a list; the first hit ends the partner.
int scan_models(HeadCall& hc, Pose pose, const MachineModel* models, int count)
{
    for (int m = 0; m < count; m++) {
        const MachineModel& model = models[m];
        if (model.count <= 0)
            continue;
        const double *lo, *hi;
        // Inside the loop but computed once: later models find the box cached, and nothing is
        // posed when every model is empty.
        head_box(hc, pose, false, &lo, &hi);
        if (chk_boxes_disjoint(lo, hi, model.box_min, model.box_max))
            continue;
        for (int k = 0; k < hc.head->count; k++) {
            double tri[9], tmin[3], tmax[3];
            posed_triangle(hc, pose, false, k, tri, tmin, tmax);
            if (chk_boxes_disjoint(tmin, tmax, model.box_min, model.box_max))
                continue;
            if (chk_triangle_hits_model(&model, tri, tmin, tmax))
                return 1;
        }
    }
    return 0;
}

// Returns its own units digit, 8 or 9, as the base is held either as cells or as models; cells win
// when both are present.
int scan_basic(HeadCall& hc, Pose pose)
{
    const MachineModels& mm = g_machine_models;
    const double *lo, *hi;
    head_box(hc, pose, true, &lo, &hi);
    if (mm.basic_group_count > 0) {
        // Strict on every side: with a free box from 0 to 100, a head box starting at exactly 0 is
        // not clear and goes on to the cells.
        if (chk_box_strictly_inside(lo, hi, mm.basic_free_min[0], mm.basic_free_max[0]))
            return 0;
        for (int g = 0; g < mm.basic_group_count; g++) {
            const MachineModel& cell = mm.basic_groups[g];
            if (cell.count <= 0 || chk_boxes_disjoint(lo, hi, cell.box_min, cell.box_max))
                continue;
            for (int k = 0; k < hc.head->count; k++) {
                double tri[9], tmin[3], tmax[3];
                posed_triangle(hc, pose, true, k, tri, tmin, tmax);
                if (chk_boxes_disjoint(tmin, tmax, cell.box_min, cell.box_max))
                    continue;
                if (chk_triangle_hits_model(&cell, tri, tmin, tmax))
                    return UNIT_BASIC_CELLS;
            }
        }
        return 0;
    }
    for (int m = 0; m < mm.basic_loaded_count; m++) {
        const MachineModel& model = mm.basics[m];
        if (model.count <= 0)
            continue;
        const double* free_min = mm.basic_free_min[m];
        const double* free_max = mm.basic_free_max[m];
        // A head clear inside this model's free box ends the partner, later models untested.
        if (chk_box_strictly_inside(lo, hi, free_min, free_max))
            return 0;
        for (int k = 0; k < hc.head->count; k++) {
            double tri[9], tmin[3], tmax[3];
            posed_triangle(hc, pose, true, k, tri, tmin, tmax);
            if (chk_box_strictly_inside(tmin, tmax, free_min, free_max))
                continue;
            if (chk_triangle_hits_model(&model, tri, tmin, tmax))
                return UNIT_BASIC_MODELS;
        }
    }
    return 0;
}

bool partner_present(Partner partner)
{
    const MachineModels& mm = g_machine_models;
    switch (partner) {
    case PARTNER_WORK: return g_work_defined && g_work_ignore == 0;
    case PARTNER_VICE: return mm.vice_count > 0;
    case PARTNER_TABLE2: return mm.table2.count > 0;
    case PARTNER_TABLE1: return mm.table1_group_count > 0;
    case PARTNER_TABLE: return mm.table.count > 0;
    default: return mm.basic_loaded_count > 0 || mm.basic_group_count > 0;
    }
}

// Units digit of the partner's hit, 0 for none.
int scan_partner(HeadCall& hc, Head head, Partner partner)
{
    const MachineModels& mm = g_machine_models;
    // Taken from hc.pos even for BASIC: basic_pos differs in X, Y and Z only, so its angles lead
    // to the same pose.
    const Pose pose = pose_of(head, partner, hc.pos);
    switch (partner) {
    case PARTNER_WORK: return scan_work(hc, pose);
    case PARTNER_VICE:
        return scan_models(hc, pose, mm.vices, mm.vice_count) ? UNIT_VICE : 0;
    case PARTNER_TABLE2: return scan_models(hc, pose, &mm.table2, 1) ? UNIT_TABLE2 : 0;
    case PARTNER_TABLE1: {
        // HEAD1 is tested against the first cell only; partner_present has already made sure that
        // there is one.
        const int cells = head == HEAD_1 ? 1 : mm.table1_group_count;
        return scan_models(hc, pose, mm.table1, cells) ? UNIT_TABLE1 : 0;
    }
    case PARTNER_TABLE: return scan_models(hc, pose, &mm.table, 1) ? UNIT_TABLE : 0;
    default: return scan_basic(hc, pose);
    }
}

void run_check(Head head, const MachineModel& model, const PairRow* rows, int row_count,
               const double pos[5], bool in_move)
{
    // Cleared before the empty-model return, so a machine without this head reports 0 and not the
    // code of an earlier check.
    if (in_move)
        g_chk_struct_code = 0;
    if (model.count <= 0)
        return;
    // The braces zero box_done; without them head_box could take unset boxes for computed ones.
    HeadCall hc{};
    hc.head = &model;
    hc.pos = pos;
    for (int i = 0; i < 5; i++)
        hc.basic_pos[i] = pos[i];
    // With table_moves set for X only, position 100, 50, 20 becomes 0, 50, 20; both angles are
    // kept.
    for (int i = 0; i < 3; i++)
        if (g_machine_def.table_moves[i])
            hc.basic_pos[i] = 0.0;
    double saved[4];
    const bool replaced = chk_angles_of_position(pos, saved);
    for (int r = 0; r < row_count; r++) {
        const PairRow& row = rows[r];
        if (g_check_switches.pair[row.pair] < 1 || !partner_present(row.partner))
            continue;
        const int unit = scan_partner(hc, head, row.partner);
        if (unit == 0)
            continue;
        if (in_move) {
            g_chk_struct_code = head * 10 + unit;
            // Leaves the loop rather than the function, so that chk_angles_restore still runs.
            break;
        }
        g_chk_pair_flags[row.pair] = 1;
    }
    chk_angles_restore(replaced, saved);
}

template <int N>
void run_check(Head head, const MachineModel& model, const PairRow (&rows)[N], const double pos[5],
               bool in_move)
{
    run_check(head, model, rows, N, pos, in_move);
}

}  // namespace

int chk_head_interference()
{
    run_check(HEAD_MAIN, g_machine_models.head, kHeadRows, g_mach_pos, false);
    return 0;
}

int chk_head1_interference()
{
    run_check(HEAD_1, g_machine_models.head1, kHead1Rows, g_mach_pos, false);
    return 0;
}

int chk_head2_interference()
{
    run_check(HEAD_2, g_machine_models.head2, kHead2Rows, g_mach_pos, false);
    return 0;
}

// Each in-move check overwrites g_chk_struct_code, so the caller has to read it before checking
// another head.
int chk_head_interference_move(const double pos[5])
{
    run_check(HEAD_MAIN, g_machine_models.head, kHeadRows, pos, true);
    return 0;
}

int chk_head1_interference_move(const double pos[5])
{
    run_check(HEAD_1, g_machine_models.head1, kHead1Rows, pos, true);
    return 0;
}

int chk_head2_interference_move(const double pos[5])
{
    run_check(HEAD_2, g_machine_models.head2, kHead2Rows, pos, true);
    return 0;
}
