// Poses per second of the kinematics that run for every interpolation step: the tool pose of
// a machine position, the whole program-to-machine chain, and the rotary-axis solution.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "kin/kin.h"
#include "nc/nc_state.h"

namespace {

// a1 and a2 index pairs, so each must be 0, 1 or 2. The memset comes first because one process
// runs several cases: without it the tilt of an inclined case would remain set for the next.
void machine(int type, int a1, int a2, bool inclined) {
    std::memset(&g_machine_def, 0, sizeof g_machine_def);
    g_rot_type = type;
    g_axis_count = 5;
    g_default_tool_axis[0] = g_default_tool_axis[1] = 0.0;
    g_default_tool_axis[2] = 1.0;
    // For each axis, the other two in cyclic order: a1 = 1 gives rotary1_others = {2, 0}.
    const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    g_machine_def.rotary1_axis = a1;
    g_machine_def.rotary2_axis = a2;
    for (int i = 0; i < 2; i++) {
        g_machine_def.rotary1_others[i] = pairs[a1][i];
        g_machine_def.rotary2_others[i] = pairs[a2][i];
    }
    g_machine_def.head_position[2] = 40.0;
    g_machine_def.table_position[0] = 100.0;
    if (inclined) {
        g_machine_def.axis2_angle_given = 1;
        // The angle is 45 degrees in radians, so both components are about 0.7071 and the tilt has
        // unit length.
        g_machine_def.axis2_tilt[0] = std::cos(0.7853981633974483);
        g_machine_def.axis2_tilt[1] = std::sin(0.7853981633974483);
    }
    g_rot_sign[0] = g_rot_sign[1] = 1;
    g_tool_gauge_length = 120.0;
}

// Poses lie flat, five doubles each: three lengths within 400 of zero, then two angles in degrees
// within 180. The fixed seed gives each benchmark the same poses.
std::vector<double> poses(int count) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> lin(-400.0, 400.0), ang(-180.0, 180.0);
    std::vector<double> v(5 * count);
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < 3; k++) v[5 * i + k] = lin(rng);
        v[5 * i + 3] = ang(rng);
        v[5 * i + 4] = ang(rng);
    }
    return v;
}

void BM_ToolPose(benchmark::State& state) {
    machine((int)state.range(0), state.range(0) == 1 ? 2 : 0, state.range(0) == 1 ? 1 : 2,
            state.range(1) != 0);
    const std::vector<double> v = poses(1024);
    double tip[3], axis[3];
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division and works because 1024 is a power of two:
        // step 1024 reads pose 0 again. The table size and the mask must change together.
        kin_tool_pose(&v[5 * (i++ & 1023)], tip, axis);
        benchmark::DoNotOptimize(tip);
        benchmark::DoNotOptimize(axis);
    }
    state.SetItemsProcessed(state.iterations());
}
// The arguments are the machine type and the inclined flag; only type 1 also runs inclined.
BENCHMARK(BM_ToolPose)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({3, 0});

void BM_ToMachine(benchmark::State& state) {
    machine(1, 2, 0, false);
    const std::vector<double> v = poses(1024);
    size_t i = 0;
    for (auto _ : state) {
        // kin_to_machine takes no arguments, so the pose goes in through g_prog_pos, and this copy
        // is part of the time measured.
        std::memcpy(g_prog_pos, &v[5 * (i++ & 1023)], sizeof g_prog_pos);
        kin_to_machine();
        benchmark::DoNotOptimize(g_tool_tip);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToMachine);

void BM_SolveRotary(benchmark::State& state) {
    machine(1, 2, state.range(0) ? 1 : 0, state.range(0) != 0);
    const std::vector<double> v = poses(1024);
    std::vector<double> axes(3 * 1024);
    // The directions to solve are made from pairs of angles, outside the timed loop, so machine()
    // must have set up the axes before this. The + 3 skips a pose's three lengths.
    for (int k = 0; k < 1024; k++) kin_tool_axis_from_angles(&v[5 * k + 3], &axes[3 * k]);
    const int range_on[2] = {0, 0};
    const double range[2] = {0.0, 0.0}, ref[2] = {10.0, 20.0};
    double out[2];
    size_t i = 0;
    for (auto _ : state) {
        kin_solve_rotary(&axes[3 * (i++ & 1023)], ref, range_on, range, range, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SolveRotary)->Arg(0)->Arg(1);

}  // namespace
