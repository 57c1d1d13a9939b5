// The preparation of a move, shared by the run and the path display: the blocks that set
// positions without stepping (G92, rotation definitions, the end of tool-centre-point control
// and of tilted planes, the switching of tool-centre-point control and of polar and
// cylindrical interpolation, tilted planes that turn the rotary axes) and the rotary targets of
// tilted planes. Called once per move after nc_step and the tool change, before the route.
#pragma once

enum SimPrepResult {
    SIM_PREP_STEP = 0,    // the move goes on (stepped, or a B-spline when the motion is 132)
    SIM_PREP_NONE = 1,    // nothing moves and no position changed
    SIM_PREP_RESYNC = 2,  // nothing moves; the positions were set and the machine start follows
};

// Rotary angles (degrees) of the tilted plane's tool axis: the plane's own when it gives them,
// else solved from its Z axis with the current machine angles as reference.
void sim_plane_angles(double out[2]);

// Per-run start: no tool-centre frame, the interpolation modes of the reset.
void sim_prep_reset_run();
// Prepares the current move (the move fields of the interpreter after nc_step); runs the
// post-block transform.
int sim_move_prepare();
// An OSP tilted plane turning the rotary axes prepares a turn stepped in machine axes: its
// machine end (false when the prepared move is no such turn). After the turn's last step,
// sim_prep_plane_turn_done sets the machine to that end and the program position to the
// plane's, as the block leaves them.
bool sim_prep_plane_turn_end(double mach_end[5]);
void sim_prep_plane_turn_done();
// Whether the last prepared move changed what the axis cells of the panel show (a resync,
// tool-centre-point control switched, polar or cylindrical interpolation switched).
bool sim_prep_axis_cells_changed();
