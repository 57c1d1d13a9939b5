#include "shell/attach.h"

#include "defs/cfg_hooks.h"
#include "nc/kin_chain.h"
#include "nc/nc_hooks.h"
#include "shell/pane_hooks.h"
#include "view/view_nav.h"
#include "work/work_hooks.h"

void shell_attach_hooks()
{
    kin_attach_hooks();
    nc_attach_hooks();
    view_attach_hooks();
    work_attach_hooks();
    g_cfg_pane_build_columns = pane_build_columns;
}
