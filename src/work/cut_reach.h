// Where a turning tool can meet material: the stretch of its axis, from the tip up, whose sweep
// through a step comes near any line's material. A step that turns the tool is cut in sub-steps
// whose count grows with the length of the axis they must follow closely (work/cut_pose.h);
// above this reach the sub-steps cannot take anything, and a step whose whole tool stays clear
// needs none. Called by the cut of a pose only, with the work's views set up (work/dexel_view.h).
#pragma once

#include "work/work.h"

// How far the tool reaches about its axis: up to height[i] (from height[i - 1], from the tip for
// i = 0) within radius[i] of it; above the last height within the largest radius.
enum { TURN_PROFILE_MOST = 16 };
struct TurnProfile {
    int32_t count;
    double height[TURN_PROFILE_MOST];
    double radius[TURN_PROFILE_MOST];
};

// How far up its axis a tool of that profile turning from tip t0 on unit axis u0 to tip t1 on unit
// axis u1 (the work's own frame) can meet material, when a point at height h strays by up to
// `stray` (h + its radius) from its true path in the cut's sub-steps: about the highest point of
// the axis whose sweep comes within that of a line's material (found to within a twentieth of a
// millimetre, upwards), -1 when none does. A turn too wide to bound gives the
// tool's whole reach in the grid (a large number).
double work_turn_material_reach(const WorkModel* work, const double t0[3], const double u0[3],
                                const double t1[3], const double u1[3], const TurnProfile& tool,
                                double stray);
