// The move stepper of a run: divides each elementary move the interpreter hands out into steps
// of the move pitch ("PITCH(MOVE)"), puts the machine, tool tip and tool axis of each step
// through the kinematics, cuts the current work there, runs the stroke, RAPID, cutting-limit
// and spindle checks and the enabled structure checks, judges the step, writes the step lines
// of the reports and raises the redraw handshake where the run mode asks for it.
//
// Called by the worker (sim/sim_worker.cpp) once per move, after the tool change.
#pragma once

enum SimMoveResult {
    SIM_MOVE_GO_ON = 0,          // go on with the next pass of the block loop
    SIM_MOVE_END_RUN = 1,        // end the run now
    SIM_MOVE_END_AT_BLOCK = 2,   // a cutting-limit stop was flagged: end at the block's end
};

// Axis found over stroke (0-4), -1 none; its letter is g_stroke_letter (kin/kin_stroke.h).
extern int g_stroke_axis;
// The cutting limit in a stopping mode was exceeded in this block. Unlike the step flag
// (g_chk_cut_flags.too_heavy) it survives the later steps of the block, so the run still ends
// at the block's end; cleared at run start.
extern int g_cut_too_heavy_latch;
// The RAPID check applies to the current move (rapid, or a feed at or above the threshold).
extern int g_rapid_check_armed;
// Radii of the tool tip about rotary axis 1 and 2 at the move's start and end points.
extern double g_move_radii_start[2];
extern double g_move_radii_end[2];

// The cut at a typed position outside a run (the control point dialog): the program position
// is set; the machine axes and the tool pose follow from it, the stroke is tested when the
// machine has stroke limits, then the current tool cuts the current work there (painting its
// pen with the painted bit) and the structure checks run. An over-stroke position saves the
// alarm pose with g_stroke_axis set and cuts nothing.
enum { SIM_HERE_CLEAR = 0, SIM_HERE_FINDING = 1, SIM_HERE_OVER_STROKE = 2 };
int sim_cut_here();

// Per-run reset (radii 1.0, stroke axis, latch) and the machine start of the first move.
void sim_move_reset_run();
// Steps the current move (the move fields of nc/nc_state.h after nc_step). The cuts of an
// ordinary move's steps may be left waiting, to be cut together with those of the moves after
// it (see sim_move_flush).
int sim_move();
// Cuts and judges every step left waiting. The worker calls it before whatever reads the work
// or the steps' judgement or changes what their cut depends on: a halt, a tool change, the end
// of the run; a cut that is not batched, a jump, a redraw and the end of a run by a move call it
// themselves.
void sim_move_flush();
// Preparing the current move, shared by the run and the path display.
// The program route from g_prog_pos to g_nc_cmd_pos (rotary parts the short way where the
// controller asks for it); false when the move goes nowhere (no axis changes and no change of
// the 3D-compensation normal, an arc without sweep). *mach_move: the move is given in machine axes (G53, the legs of a reference return).
bool sim_move_route(double start[5], double end[5], double delta[5], bool* mach_move);
// The machine end and delta of a move given in machine axes from mach_start; false when it
// changes no axis.
bool sim_machine_move_end(const double mach_start[5], double mach_end[5], double mach_delta[5]);
// Machine position of step i of n of a move given in machine axes (start, end, delta =
// end - start); under G53.6 the machine X Y Z keep the tool tip at tip while the rotary axes
// turn.
void sim_machine_step(const double start[5], const double end[5], const double delta[5], const double tip[3],
                      double i, int n, double out[5]);
// Whether a move of length len is stepped: at least the minimum move length, or given in
// machine axes, or under a tilted plane, or changing the 3D-compensation normal.
bool sim_move_stepped(double len, bool mach_move);
// Path length of a move with deltas d: rotary turns count as arcs at the mean radius (r0, r1:
// the radii about both rotary axes at the move's ends); arcs by their length and helix.
double sim_move_length(const double d[5], bool mach_move, const double r0[2], const double r1[2]);
// Program position of step i of n of knot span `span` of the current B-spline curve: the
// curve point through the post-block transform into g_prog_pos (g_nc_target holds the point).
// Here and below a step index may lie between two steps: the poses inside a step whose path
// bends (sim/sim_curve.h).
void sim_spline_position(int span, double i, int n);
// Program position of step i of n of the current move from start to end (delta = end - start,
// rotary parts by the route taken): arcs turn about the arc centre with a radius going
// linearly from the start radius to the end radius; step n is the end itself.
void sim_step_position(const double start[5], const double end[5], const double delta[5], double i,
                       int n, double out[5]);
// Tool-centre mode 2: a move whose tool axis turns (or that tilts the tool) steps the tool
// axis as a vector from the axis at mach_start to axis_end in n steps, and its rotary angles
// follow from it step by step in sim_step_position. False (and no such stepping) otherwise.
bool sim_tool_axis_move(const double start[5], const double end[5], const double mach_start[5],
                        const double axis_end[3], int n);
// The worker's side of the redraw handshake: raises it and waits until the window cleared it
// or a stop is requested. Never waits in an unattended run.
void sim_redraw_handshake();
