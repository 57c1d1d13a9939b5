// Structure interference checks of the three moving head models of the machine (HEAD, HEAD1,
// HEAD2): the head model is posed at a machine position and tested against the stock (WORK),
// the vices, the tables (TABLE, TABLE1, TABLE2) and the machine base (BASIC), each pair only
// when its setting ("HEAD-WORK CHECK" ... "HEAD2-BASIC CHECK") is 1 or more and its models
// exist.
//
// The one-position checks take g_mach_pos and raise the pair flags of work/alarm_flags.h; a hit
// ends that partner and the check goes on with the next one. The run's step judgement, the cut
// at a typed position, the jog and the control-point dialog call them (see sim/chk_step.h).
// The in-move variants take the position as an argument and serve the tool-length measurement:
// they raise no flag, but put the first hit into g_chk_struct_code (tens digit the head: 1 HEAD,
// 2 HEAD1, 3 HEAD2; units the partner: 1, 2, 3 WORK in the Z, X, Y lines, 4 VICE, 5 TABLE,
// 6 TABLE1, 7 TABLE2, 8 BASIC held in cells, 9 BASIC held as models) and return at once.
//
// How a head model is posed (a plain shift by X, Y, Z, or a spindle-to-work transform of the
// kinematics) depends per pair on the machine's rotary type and on which rotary angles are
// exactly zero; a NaN angle counts as non-zero. The BASIC pairs pose at the position with the
// axes that move the table ("MOVE(X)" ... = "TABLE") set to zero. All return 0.
#pragma once

int chk_head_interference();
int chk_head1_interference();
int chk_head2_interference();

int chk_head_interference_move(const double pos[5]);
int chk_head1_interference_move(const double pos[5]);
int chk_head2_interference_move(const double pos[5]);
