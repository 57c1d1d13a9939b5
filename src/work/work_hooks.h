// The work model's answers to what the definition readers ask (defs/cfg_hooks.h):
// work_attach_hooks sets those hooks to the work model's services. Called by shell_attach_hooks
// at start-up.
#pragma once

void work_attach_hooks();
