/*
 * Points hooks that lower layers call at services of the layers above: the five layer attach
 * functions come first, then the pane, editor and alarm-file hooks, which are assigned here
 * directly.
 */
#include "shell/attach.h"

#include "defs/cfg_hooks.h"
#include "ext/editor.h"
#include "kin/kin_chain.h"
#include "nc/nc_comp.h"
#include "nc/nc_fetch.h"
#include "nc/nc_hooks.h"
#include "shell/pane_hooks.h"
#include "shell/run_window.h"
#include "sim/chk_step.h"
#include "view/view_nav.h"
#include "work/work_hooks.h"

void shell_attach_hooks()
{
    kin_attach_hooks();
    nc_attach_hooks();
    view_attach_hooks();
    work_attach_hooks();
    sim_attach_hooks();
    g_cfg_pane_build_columns = pane_build_columns;
    // The external editor follows the lines a run reads.
    g_nc_editor_step = editor_follow_step;
    g_nc_editor_jump = editor_follow_jump;
    g_nc_open_alarm_file = run_open_result;
}
