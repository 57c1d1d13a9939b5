// The jog of the information panel's axis buttons: like a hand wheel, one axis moves in rapid
// mode, the current tool cuts the current work and the structure checks run at every step,
// and the jog stops at the first contact or over-stroke. The window calls these on its own
// thread while no run is active, and keeps the timer: one move at the press, then, after 500
// ms, one move per tick with steps growing by half each tick.
#pragma once

// The press code of the jog cell under a client point: 2k + 2 for the "+" cell and 2k + 1 for
// the "-" cell of axis row k; 0 when the point lies on no row (the row edges belong to none).
int pane_jog_code_at(int x, int y);
// 1 when x lies within the jog buttons' column (from cell 17's left to cell 22's right).
int pane_jog_column(int x);

// The press: the axis of code moves by one least increment ("+" or "-"; a rotary axis by one
// degree), snapped to the increment grid, then cuts and checks there. The outcome is that of
// sim_cut_here (sim/sim_move.h): clear, a finding (material cut or a check hit), over-stroke.
int pane_jog_press(int code);
// One repeat tick: step (1.0 at the press) grows by half while below 1000; the axis moves by
// the step's whole part in least increments (rotary axes too), snapped, then cuts and checks.
int pane_jog_repeat(int code, double* step);
