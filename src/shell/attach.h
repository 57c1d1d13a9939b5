// Wires the program together: every hook that a layer below the shell declares for an upper
// layer's service (defs/cfg_hooks.h, g_kin_warn of kin/kin_chain.h) is set to that service,
// through the attach functions of the kinematics, the interpreter, the view and the work model;
// the external editor following a run and the showing of "alarm.txt" go to the editor's and the
// shell's services.
// Every program calls shell_attach_hooks once at start-up, before the definitions are read;
// every test program gets it from tests/hooks_env.cpp.
#pragma once

void shell_attach_hooks();
