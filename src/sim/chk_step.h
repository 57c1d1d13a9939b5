// The structure checks at the current pose, as one call: the shared road of the run's step
// judgement (after the cut of each interpolation step, outside the measurement mode), the cut at
// a typed position, the jog of the panel and the control-point dialog. Each check runs only when
// one of its pair settings is 1 or more: the cutter and then the arbor against the fixed parts
// (sim/chk_arbor.h, with the tool profile's rings and boxes at the tool tip g_tool_tip), then
// HEAD2, HEAD1 and HEAD (sim/chk_head.h) at g_mach_pos. Findings are the raised pair flags that
// alarm_any_flag reads; the caller clears the flags before the step (alarm_clear_flags).
#pragma once

void chk_run_structure_checks();

// Sets the gang-layout cutting step's cutter check (work/cut_step.h) to the cutter's check
// against the fixed parts at the position it is given, and the interpreter's process restart
// (nc/nc_text.h) to the cut of the steps left waiting. Called by shell_attach_hooks.
void sim_attach_hooks();
