// Wires the program together: every hook that a layer below the shell declares for an upper
// layer's service (defs/cfg_hooks.h, g_kin_warn of kin/kin_chain.h, the cutter check of the
// gang-layout cutting step in work/cut_step.h) is set to that service, through the attach
// functions of the kinematics, the interpreter, the view, the work model and the simulation;
// the external editor following a run and the showing of "alarm.txt" go to the editor's and the
// shell's services.
// Every program calls shell_attach_hooks once at start-up, before the definitions are read;
// every test program gets it from tests/hooks_env.cpp.
#pragma once

void shell_attach_hooks();
