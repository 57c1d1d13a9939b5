// The tool-length measurement of a run: how long the tool must stick out of its holder so that
// neither its shank, its holder nor the machine heads touch the fixed parts of the machine.
//
// While a run measures ("CHECK OF OUTPUT LENGTH" ALL with "ARBOR CHECK" OUTPUT), every cutting
// step of the move stepper (sim/sim_move.cpp) calls sim_measure_step instead of the ordinary
// structure checks. The step tries the tool lengthened along its axis in 0.1 mm steps until the
// part clears, up to 499.0 mm: first the neck length under the shank (Lu, LENGTH2/LENGTH3 tools),
// then the protrusion for the holder, then the gauge length for the heads. The lengths found are
// kept as maxima of the tool stretch in g_measure_max (sim/sim_tool.h), next to the lengths the
// cut measures against the work (work/cut_shank.h); the measurement report line of the tool
// (rep_put_tool_length_info) prints the larger of the two and clears both.
#pragma once

// Lengthening stops here: a length of 499.0 or more means the tool cannot be made long enough.
constexpr double SIM_MEASURE_LIMIT = 499.0;
constexpr double SIM_MEASURE_STEP = 0.1;

// The run measures the tool's necessary protrusion ("CHECK OF OUTPUT LENGTH" ALL with "ARBOR
// CHECK" OUTPUT): the cutting steps measure instead of running the structure checks.
int sim_length_measuring();
// The measurement of one cutting step at the current pose (g_mach_pos, g_tool_tip,
// g_tool_axis): the cutter check as usual, then the three lengthening loops. A tool whose
// shank, holder and heads touch nothing needs no more than its stored lengths.
void sim_measure_step();

// The measured lengths of the current tool stretch, each the larger of the structure loops' and
// the cut's measurement: protrusion, Lu, Lt.
double sim_measured_length();
double sim_measured_lu();
double sim_measured_lt();
// Clears every measured value (run start, and after each report line).
void sim_measure_clear();
