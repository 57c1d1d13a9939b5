// Start-up and shut-down of the windowed program around its message loop.
#include "gui/gui_app.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/mach_model.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/refusal.h"
#include "defs/tool.h"
#include "defs/view_hooks.h"
#include "ext/cmdline.h"
#include "ext/opener.h"
#include "ext/plugin.h"
#include "ext/script_state.h"
#include "gui/frame.h"
#include "gui/gui_frame.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_state.h"
#include "plat/locale.h"
#include "shell/attach.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "shell/menu_msg.h"
#include "shell/run_window.h"
#include "shell/sys_env.h"
#include "sim/path_run.h"
#include "sim/prog.h"
#include "view/view_nav.h"
#include "work/loop_hooks.h"
#include "work/work.h"

#include <cstring>

namespace {

bool s_job_refused = false;

// Reports and images of the run, and the help page that F1 opens on the same road; none once
// the window is closing (a run the close stopped ends after it).
void open_result(const char* path)
{
    if (g_gui_open_documents && !frame_closing())
        opener_show(std::strcmp(path, g_help_path) == 0 ? OPENER_HELP : OPENER_REPORT, path);
}

}  // namespace


void gui_app_start_up(const std::vector<std::string>& args)
{
    plat_use_c_numeric_locale();
    shell_attach_hooks();
    prog_attach_work_loops();
    g_work_stop_requested = frame_loop_stop_requested;
    sim_attach_path_to_view();
    frame_script_road_install();
    g_run_open_result = open_result;
    g_nc_status_refresh = frame_run_modes_changed;
    g_nc_menu_refresh = frame_run_modes_changed;
    g_nc_panel_refresh = frame_run_positions_changed;
    g_reload_state = 0;
    opener_reset();

    menu_open_message_file();
    sys_build_os_name(&g_os_version, &g_os_build, g_os_name, g_os_sp_text);
    plugin_load_all();
    // Nothing is defined yet: no work, no basic model, no stock file shown.
    g_works[g_cur_work].nx = 0;
    g_work_defined = 0;
    g_basic_model_path[0] = 0;
    g_work_path[0] = 0;
    script_state_reset();
    script_parse_command_line(script_join_args(args).c_str());
    script_say_withdrawn();
    int processors = 0, type = 0, level = 0, revision = 0;
    sys_get_processor_info(&processors, &type, &level, &revision);
    sys_set_ideal_processor(processors);
    g_view_zoom = 1.0;
    cfg_read_definitions();
    // The settings may have named the basic model.
    script_keep_basic_model_title();
    refusal_say();
    // A job whose named files cannot be read would run on defaults: refused, as the batch program
    // refuses it, before anything is cut or written.
    s_job_refused = g_auto_requested && job_say_unread_files(job_is_conversion()) > 0;
    g_sound_on = g_settings.sound;
    ui_sounds_load();
    view_set_rotation_centre();
    if (g_auto_requested)
        frame_automation_create(s_job_refused);
}

bool gui_app_create_window(int show_command)
{
    return frame_create(show_command) != nullptr;
}

int gui_app_shut_down()
{
    frame_automation_join();
    frame_drop_script_join();
    ctl_free_replace_table();
    tool_table_free();
    mach_free_models();
    ui_sounds_free();
    ctl_free_subprog_index();
    nc_nurbs_free();
    plugin_unload_all();
    menu_close_message_file();
    if (s_job_refused)
        return 2;
    // A job that was not carried out as asked ends as it ends in velmor-batch; a stopped run's
    // code comes first there too.
    const int code = frame_exit_code();
    if (code == 0 && (frame_automation_failed() || g_cmdline_errors > 0 || !g_cmdline_withdrawn.empty()))
        return 2;
    return code;
}

bool gui_app_job_refused()
{
    return s_job_refused;
}
