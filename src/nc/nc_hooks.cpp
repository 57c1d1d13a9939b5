#include "nc/nc_hooks.h"

#include "defs/cfg_hooks.h"
#include "nc/nc_auto_length.h"

void nc_attach_hooks()
{
    g_cfg_nc_auto_length_offset = nc_auto_length_offset;
}
