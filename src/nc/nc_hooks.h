// The interpreter's answers to what the layers below it ask (defs/cfg_hooks.h, g_kin_warn of
// kin/kin_chain.h): nc_attach_hooks sets those hooks to the interpreter's services. Called by
// shell_attach_hooks at start-up.
#pragma once

void nc_attach_hooks();
