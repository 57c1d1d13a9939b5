// Wires the program together: every hook that a layer below the shell declares for an upper
// layer's service (defs/cfg_hooks.h and the others each attach function names) is set to that
// service. Every program calls shell_attach_hooks once at start-up, before the definitions are
// read; tests call the attach function of the layer they need.
#pragma once

void shell_attach_hooks();
