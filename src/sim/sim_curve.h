// The poses inside a step whose tool path bends. The cut sweeps the tool in straight lines
// between the poses it is given (work/cut_pose.h). A step of an arc, a helix, a B-spline, a turn
// of a rotary axis or a tool axis stepped as a vector takes the tool along a curve: swept along
// the step's chord alone it would leave the curve's sagitta standing in the wall beside it
// (0.012 mm on a 13 mm wall at 1 mm steps), which the same tool coming back by rapid would hit.
// The step is cut through poses on its own path, so that no chord between two of them strays
// farther than SIM_CURVE_TOLERANCE from the path.
//
// Called by the move stepper (sim/sim_move.cpp) for every step of a move that may bend.
#pragma once

#include "work/cut_pose.h"

#include <functional>

// How far the straight sweeps between two poses may run from the tool's path (mm).
constexpr double SIM_CURVE_TOLERANCE = 0.0005;
// Poses a step is cut through at most (its end included): the tail of a step that would need
// more keeps to fewer.
enum { SIM_CURVE_MOST = 1024 };

// The pose (tip, axis and machine axes, as the step's kinematics place it) at fractional step
// index i of the move under way; must leave every global as it found it.
using SimPoseAt = std::function<CutFrom(double i)>;

// The poses strictly between the step's ends at step indices i0 and i1 (poses p0 and p1), in
// order, into out (room for SIM_CURVE_MOST - 1); returns their count, 0 when the chord keeps
// within the tolerance. q: the poses at the step's quarters. `reach`: how far up the axis the
// tool reaches, so that a turning axis bends the path of the tool's far end too.
int sim_curve_poses(double i0, double i1, const CutFrom& p0, const CutFrom& p1,
                    const CutFrom q[3], double reach, const SimPoseAt& pose_at, CutFrom* out);
// Whether the tip runs on one circular arc over the step, p0, the quarters q and p1 on one
// circle in one plane, turning less than half a turn: its centre and axis into *arc (the tip
// turns from p0 to p1 counter-clockwise about the axis).
bool sim_curve_arc(const CutFrom& p0, const CutFrom q[3], const CutFrom& p1, CutArc* arc);
