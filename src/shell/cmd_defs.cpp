// Definition file commands: 32781 tool table, 32782 controller definition, 32783 machine
// definition. The readers show no message; a file that did not open is reported here.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach_model.h"
#include "defs/mtl.h"
#include "defs/refusal.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/ttl.h"
#include "ext/script_state.h"
#include "kin/kin_chain.h"
#include "plat/file.h"
#include "plat/path.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "sim/run_control.h"
#include "defs/view_hooks.h"

#include <cstdio>
#include <cstring>

namespace {

// A script's definition file is read as it names it. Unattended, the job ends at one that
// cannot be read: what follows would cut and save with the definitions of before.
bool check_read(int state, const char* path, UnreadKind kind)
{
    if (state != -1)
        return true;
    job_fail_unread({kind, path, {plat_full_path(path)}, plat_is_special_file(path)});
    if (g_exit_when_done.load())
        g_exit_requested = 1;
    return false;
}

}  // namespace

int cmd_load_definitions(int id)
{
    if (!g_auto_path_given) {
        job_needs_window(id);
        return CMD_REFUSED;
    }
    // A model that a table names and that was refused has said so; the load has failed.
    const int refused = g_refusal_count.load();
    bool ok = true;
    if (id == ID_LOAD_TTL) {
        ttl_read();
        ok = check_read(g_ttl_state, g_ttl_path, UNREAD_TOOLS);
        kin_to_machine();
    } else {
        ctl_read();
        ok = check_read(g_ctl_state, g_ctl_path, UNREAD_CONTROLLER);
        mtl_read(id == ID_LOAD_MTL ? 1 : 0);
        if (id == ID_LOAD_MTL) {
            ok = check_read(g_mtl_state, g_mtl_path, UNREAD_MACHINE) && ok;
            tool_profile_build();
        }
        ttl_read();
    }
    g_auto_path_given = 0;
    refusal_say();
    // A file the definitions name and that cannot be used ends the job as an unreadable
    // definition file does: the script would cut without the vice, holder or tool it names.
    if (g_refusal_count.load() != refused) {
        g_job_failed++;
        if (g_exit_when_done.load())
            g_exit_requested = 1;
        ok = false;
    }
    return ok ? CMD_DONE : CMD_FAILED;
}

int cmd_load_vice_model(const char* path)
{
    if (!path || !path[0] || std::strlen(path) >= size_t(MACH_MODEL_NAME_SIZE))
        return CMD_FAILED;
    MachineModels& m = g_machine_models;
    // The chosen vice is the machine's only vice until a full read of the machine definition.
    std::snprintf(m.vice_names[0], sizeof m.vice_names[0], "%s", path);
    m.vice_count = 1;
    if (m.vice_offset_count < 1)
        m.vice_offset_count = 1;
    g_vice_kept = 1;
    mach_free_extra_models();
    const int refused = g_refusal_count.load();
    mach_load_part_models2();
    g_parts_redraw = 1;
    return g_refusal_count.load() == refused ? CMD_DONE : CMD_FAILED;
}
