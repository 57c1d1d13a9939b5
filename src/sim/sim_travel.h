// How far a move takes the tool. The controller's rule measures a move by the path of the tool's
// tip (of its gauge point on a table machine), a rotary turn as an arc at that point's radius
// about the axis; a turn moves the rest of the tool by its own radii, which a turn about the tip
// (a head pivoting at the tip) leaves at none, and a table's turn may swing the tip wider than
// the gauge point. A move is stepped where any point of the tool, or of the parts the checks
// judge at the steps' poses, travels at least the minimum move length, and divided by the
// farthest path of a point of the tool's axis.
//
// Called by the move stepper (sim/sim_move.cpp) once per move.
#pragma once

// The paths of a move of deltas d (as sim_move_length takes them) from machine position m0 to
// m1, measured as sim_move_length measures the tip's: `axis`, the longest of a point of the
// current tool's axis from its tip to its top (the holder's top where a check judges the holder
// at the steps' poses), never shorter than sim_move_length's own; `any`, the longest of any
// point, the side round the axis too, which a turn moves by its radius times how far the turn
// tilts the axis. A move that turns no rotary axis takes every point alike.
struct SimToolTravel {
    double axis;
    double any;
};
SimToolTravel sim_move_tool_travel(const double d[5], bool mach_move, const double m0[5],
                                   const double m1[5]);
