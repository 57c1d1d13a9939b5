// Steps per second of the structure checks with machine models of realistic size: a spindle
// head of about 18,600 facets, a vice of about 5,000 and two tables of about 11,000 and 5,000,
// a 100 mm box work at pitch 0.5 and a 10 mm cutter in a 40 mm holder. Each iteration is one
// interpolation step of a move that runs the head and the tool close past the parts (clear, so
// that every rejection and scan does its full work), and, separately, into contact.
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/stl.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "sim/alarm.h"
#include "sim/chk_step.h"
#include "work/create.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The parallelogram o + a u + b v (a and b from 0 to 1) split into n x n pieces of two
// triangles each, added to out.
void grid_quad(const double o[3], const double u[3], const double v[3], int n,
               std::vector<StlFacet>* out)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double p[4][3];
            for (int k = 0; k < 4; k++) {
                const int di = (k == 1 || k == 2), dj = (k >= 2);
                for (int c = 0; c < 3; c++)
                    p[k][c] = o[c] + u[c] * (i + di) / n + v[c] * (j + dj) / n;
            }
            const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : tris) {
                StlFacet f{};
                for (int k = 0; k < 3; k++)
                    std::memcpy(f.tri + 3 * k, p[t[k]], sizeof p[0]);
                out->push_back(f);
            }
        }
}

// A box whose faces are split into n x n squares of two triangles each: 12 n^2 facets.
std::vector<StlFacet> grid_box(const double lo[3], const double hi[3], int n)
{
    std::vector<StlFacet> out;
    for (int axis = 0; axis < 3; axis++) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int side = 0; side < 2; side++) {
            double o[3] = {lo[0], lo[1], lo[2]}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            o[axis] = side ? hi[axis] : lo[axis];
            u[a] = hi[a] - lo[a];
            v[b] = hi[b] - lo[b];
            grid_quad(o, u, v, n, &out);
        }
    }
    return out;
}

void set_model(MachineModel* m, const std::vector<StlFacet>& f, bool head)
{
    m->count = (int)f.size();
    m->facets = (StlFacet*)std::malloc(sizeof(StlFacet) * f.size());
    std::memcpy(m->facets, f.data(), sizeof(StlFacet) * f.size());
    for (int i = 0; i < 3; i++) {
        m->box_min[i] = 1e11;
        m->box_max[i] = -1e11;
    }
    for (const StlFacet& facet : f)
        for (int k = 0; k < 9; k++) {
            m->box_min[k % 3] = std::fmin(m->box_min[k % 3], facet.tri[k]);
            m->box_max[k % 3] = std::fmax(m->box_max[k % 3], facet.tri[k]);
        }
    if (head) {
        util_box_corners(m->box_min, m->box_max, m->corners);
        return;
    }
    m->records = (StlFacetRec*)std::malloc(sizeof(StlFacetRec) * f.size());
    stl_make_facet_records(m->count, m->facets, m->records);
    stl_sort_facets(m->count, m->facets, m->records);
}

enum Cutter { CUTTER_FLAT, CUTTER_BALL, CUTTER_BULL };

// A 10 mm cutter 30 long in a 40 mm holder from 30 to 80 above the tip: a flat end, or a ball or
// a 2 mm corner drawn by ten points of its arc, as the profile draws them at a fine pitch.
void set_profile(Cutter cutter)
{
    tool_profile_alloc();
    std::vector<std::pair<double, double>> rings;
    if (cutter == CUTTER_FLAT)
        rings.push_back({5, 0});
    if (cutter == CUTTER_BULL)
        rings.push_back({0, 0});
    for (int i = 0; i <= 10 && cutter != CUTTER_FLAT; i++) {
        const double rc = cutter == CUTTER_BALL ? 0 : 3, r = 5 - rc, q = r * i / 10;
        rings.push_back({rc + q, r - std::sqrt(std::max(0.0, r * r - q * q))});
    }
    const int arc_from = cutter == CUTTER_BULL ? 1 : 0;
    const int tool_count = (int)rings.size() + 1;
    for (const auto& ring : {std::pair<double, double>{5, 30}, {20, 30}, {20, 80}})
        rings.push_back(ring);
    g_profile_count = (int)rings.size();
    g_profile_tool_count = tool_count;
    g_profile_ring_points = TOOL_PROFILE_RING;
    for (int i = 0; i < g_profile_count; i++) {
        g_profile_r[i] = rings[i].first;
        g_profile_z[i] = rings[i].second;
        const bool arc = cutter != CUTTER_FLAT && i >= arc_from && i < arc_from + 10;
        const double rc = cutter == CUTTER_BALL ? 0 : 3, r = 5 - rc;
        g_profile_arc[i] = arc ? ToolProfileArc{rc, r, r, r} : ToolProfileArc{};
    }
    ToolProfileBox* boxes[2] = {&g_profile_tool_box, &g_profile_arbor_box};
    for (ToolProfileBox* b : boxes)
        for (int k = 0; k < 3; k++) {
            b->min[k] = 1e9;
            b->max[k] = -1e9;
        }
    for (int i = 0; i < g_profile_count; i++)
        for (int j = 0; j < TOOL_PROFILE_RING; j++) {
            double* p = g_profile_mesh[i * TOOL_PROFILE_RING + j];
            p[0] = std::cos(j * 0.17453292519943295) * rings[i].first;
            p[1] = std::sin(j * 0.17453292519943295) * rings[i].first;
            p[2] = rings[i].second;
            ToolProfileBox* b = i < tool_count ? &g_profile_tool_box : &g_profile_arbor_box;
            for (int k = 0; k < 3; k++) {
                b->min[k] = std::fmin(b->min[k], p[k]);
                b->max[k] = std::fmax(b->max[k], p[k]);
            }
        }
    for (ToolProfileBox* b : boxes)
        util_box_corners(b->min, b->max, b->corners);
}

enum { TOOL_PAIRS = 1, HEAD_PAIRS = 2 };

void set_up_machine(int pairs = TOOL_PAIRS | HEAD_PAIRS)
{
    std::memset(&g_machine_def, 0, sizeof g_machine_def);
    g_rot_type = 1;
    g_axis_count = 5;
    g_default_tool_axis[2] = 1.0;
    g_machine_def.rotary1_axis = 2;
    g_machine_def.rotary2_axis = 1;
    g_machine_def.rotary1_others[0] = 0;
    g_machine_def.rotary1_others[1] = 1;
    g_machine_def.rotary2_others[0] = 2;
    g_machine_def.rotary2_others[1] = 0;
    g_rot_sign[0] = g_rot_sign[1] = 1;
    g_tool_gauge_length = 100.0;
    MachineModels& mm = g_machine_models;
    // The head: a spindle housing from 150 above the machine point and an arm reaching down
    // beside the tool, 100 to 120 to its side (18,624 facets).
    const double housing_lo[3] = {-60, -60, 150}, housing_hi[3] = {60, 60, 300};
    const double arm_lo[3] = {100, -20, -100}, arm_hi[3] = {120, 20, 150};
    std::vector<StlFacet> head = grid_box(housing_lo, housing_hi, 36);
    const std::vector<StlFacet> arm = grid_box(arm_lo, arm_hi, 16);
    head.insert(head.end(), arm.begin(), arm.end());
    set_model(&mm.head, head, true);
    const double vice_lo[3] = {-80, -100, 0}, vice_hi[3] = {-60, 100, 60};
    set_model(&mm.vices[0], grid_box(vice_lo, vice_hi, 20), false);  // 4,800
    mm.vice_count = 1;
    const double table_lo[3] = {-400, -300, -60}, table_hi[3] = {400, 300, 0};
    set_model(&mm.table, grid_box(table_lo, table_hi, 30), false);  // 10,800
    const double table2_lo[3] = {-150, -150, -20}, table2_hi[3] = {150, 150, -5};
    set_model(&mm.table2, grid_box(table2_lo, table2_hi, 20), false);  // 4,800
    std::memset(g_check_switches.pair, 0, sizeof g_check_switches.pair);
    if (pairs & TOOL_PAIRS)
        for (CheckPair p : {PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE, PAIR_ARBOR_VICE,
                            PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE})
            g_check_switches.pair[p] = 1;
    if (pairs & HEAD_PAIRS)
        for (CheckPair p : {PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE})
            g_check_switches.pair[p] = 1;

    WorkModel& w = g_works[0];
    w.slot_count = 1;
    const double corners[6] = {-50, -50, 0, 50, 50, 100};
    work_create_box_identity(&w, corners, 0.5);
    g_cur_work = 0;
    g_work_defined = 1;
    g_work_ignore = 0;

    set_profile(CUTTER_FLAT);
}

void tear_down()
{
    mach_free_models();
    g_machine_models = MachineModels{};
    work_free(&g_works[0]);
    g_works[0] = WorkModel{};
    g_work_defined = 0;
    tool_profile_free();
}

// One step at x along a pass with the tool tip at tip_z: the machine point, where the head
// starts, is the 100 mm gauge length above the tip.
void step(double x, double tip_z)
{
    g_mach_pos[0] = x;
    g_mach_pos[1] = 0;
    g_mach_pos[2] = tip_z + 100.0;
    g_tool_tip[0] = x;
    g_tool_tip[1] = 0;
    g_tool_tip[2] = tip_z;
    alarm_clear_flags();
    chk_run_structure_checks();
}

// Steps 0.5 apart along a pass from x = -half to half, over again from -half at its end, each
// at x + shift; then the machine goes.
void run_pass(benchmark::State& state, double half, double shift, double tip_z)
{
    double x = -half;
    int64_t findings = 0;
    for (auto _ : state) {
        step(x + shift, tip_z);
        x = x > half ? -half : x + 0.5;
        findings += alarm_any_flag() != 0;
    }
    state.SetItemsProcessed(state.iterations());
    // The share of steps with a finding: 0 for a clear pass.
    state.counters["findings"] = static_cast<double>(findings) / state.iterations();
    tear_down();
}

// The tool in the stock, the housing 51 mm above the work's top and the arm 10 mm beside it:
// nothing is hit, and every head triangle is posed and tested against the material box. Near
// x = -40 the tool's box also meets the vice's, so every line between the rings scans the
// vice's records down to the tool tip.
void BM_StepClearPass(benchmark::State& state)
{
    set_up_machine((int)state.range(0));
    run_pass(state, 40.0, 0.0, 1.0);
}
// Argument: 3 every pair, 1 the cutter and arbor pairs alone, 2 the head pairs alone.
BENCHMARK(BM_StepClearPass)->Arg(TOOL_PAIRS | HEAD_PAIRS)->Arg(TOOL_PAIRS)->Arg(HEAD_PAIRS)
    ->Unit(benchmark::kMicrosecond);

// The arm 1 mm into the stock: the work scan ends at its first hit.
void BM_StepInContact(benchmark::State& state)
{
    set_up_machine();
    run_pass(state, 40.0, -11.0, 1.0);
}
BENCHMARK(BM_StepInContact)->Unit(benchmark::kMicrosecond);

// A vice of two jaws in one model (9,600 facets), 120 apart, and the tool fed between them
// with its holder 5 mm clear of either: the tool's box lies inside the vice's at every step, so
// every line between the rings scans the jaws' records, and the tool's solid meets their faces'
// records beside it.
void BM_StepBetweenJaws(benchmark::State& state)
{
    set_up_machine(TOOL_PAIRS);
    const double left_lo[3] = {-80, -100, 0}, left_hi[3] = {-60, 100, 60};
    const double right_lo[3] = {60, -100, 0}, right_hi[3] = {80, 100, 60};
    std::vector<StlFacet> jaws = grid_box(left_lo, left_hi, 20);
    const std::vector<StlFacet> right = grid_box(right_lo, right_hi, 20);
    jaws.insert(jaws.end(), right.begin(), right.end());
    MachineModel& vice = g_machine_models.vices[0];
    std::free(vice.facets);
    std::free(vice.records);
    set_model(&vice, jaws, false);
    run_pass(state, 35.0, 0.0, 1.0);
}
BENCHMARK(BM_StepBetweenJaws)->Unit(benchmark::kMicrosecond);

// The cutter fed along a jaw's chamfer, a wall of 800 facets leaning at 45 degrees under the
// cutter's side 0.05 mm clear of its corner: the wall crosses the cutter's box, so every step
// tests the facets beside the cutter against its solid, the arc's zone among it. The holder's
// pairs are off. Argument: 0 a flat end, 1 a ball, 2 a bull nose.
void BM_StepAlongAChamfer(benchmark::State& state)
{
    set_up_machine(TOOL_PAIRS);
    for (CheckPair p : {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE})
        g_check_switches.pair[p] = 0;
    const Cutter cutter = static_cast<Cutter>(state.range(0));
    set_profile(cutter);
    // The corner's point nearest the wall, 1 above the table (the pass's tip), and the middle of
    // the wall 0.05 beyond it along the wall's normal (0, 1, -1) / sqrt 2.
    const double s = std::sqrt(0.5), rc = cutter == CUTTER_FLAT ? 5 : cutter == CUTTER_BALL ? 0 : 3;
    const double r = cutter == CUTTER_FLAT ? 0 : 5 - rc, d = r + 0.05;
    const double o[3] = {-100, rc + d * s - 20 * s, 1 + r - d * s - 20 * s};
    const double u[3] = {200, 0, 0}, v[3] = {0, 40 * s, 40 * s};
    std::vector<StlFacet> wall;
    grid_quad(o, u, v, 20, &wall);
    MachineModel& vice = g_machine_models.vices[0];
    std::free(vice.facets);
    std::free(vice.records);
    set_model(&vice, wall, false);
    run_pass(state, 35.0, 0.0, 1.0);
}
BENCHMARK(BM_StepAlongAChamfer)->Arg(CUTTER_FLAT)->Arg(CUTTER_BALL)->Arg(CUTTER_BULL)
    ->Unit(benchmark::kMicrosecond);

// Far above everything: the box rejections alone.
void BM_StepFarAbove(benchmark::State& state)
{
    set_up_machine();
    run_pass(state, 40.0, 0.0, 500.0);
}
BENCHMARK(BM_StepFarAbove)->Unit(benchmark::kMicrosecond);

}  // namespace
