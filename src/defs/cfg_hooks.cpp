#include "defs/cfg_hooks.h"

void (*g_cfg_kin_to_machine)() = nullptr;

void cfg_kin_to_machine()
{
    if (g_cfg_kin_to_machine)
        g_cfg_kin_to_machine();
}
