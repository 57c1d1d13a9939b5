// Run commands: the three run kinds and the toggles that change how a run shows its moves.
#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/run_wait.h"
#include "shell/run_window.h"
#include "sim/alarm.h"
#include "sim/run_control.h"

#include <cstdio>
#include <string>

std::atomic<int> g_run_was_stopped{0};

int cmd_run(int id)
{
    // Without a tool table a run cuts nothing; unattended, that would pass for a finished job.
    if (g_exit_when_done.load() && g_ttl_state != 1) {
        job_fail(g_ttl_path, g_english_ui ? "No tool table is loaded: the run cannot cut."
                                          : enc_sjis("工具テーブルが読み込まれていないので切削できません"));
        return CMD_FAILED;
    }
    // A stop request that no run has answered yet came before this one: the job is being
    // stopped, so nothing more is cut. It stays standing for whoever waits on the job.
    if (g_run_mode.load() == 0 && g_run_stop_req.load())
        return CMD_FAILED;
    int mode = id == ID_RUN_REAL ? 1 : id == ID_RUN_SKIP ? 2 : 3;
    run_command(mode);
    return CMD_DONE;
}

int cmd_run_toggle(int id)
{
    switch (id) {
    case ID_ROTARY_REAL:
        g_rotary_real_cut = !g_rotary_real_cut.load();
        break;
    case ID_RAPID_REAL:
        g_rapid_real_cut = !g_rapid_real_cut.load();
        break;
    default:
        g_tcp_mode = id - ID_TCP_OFF;
        kin_to_machine();
        break;
    }
    return CMD_DONE;
}

void cmd_say_run_stopped()
{
    std::fprintf(stderr, "%s\n", enc_to_utf8(lang_text("the run was stopped", "実行を中止しました")).c_str());
}

RunOutcome cmd_run_wait_end()
{
    // An unattended run never pauses: it goes on by itself and logs where it would have waited.
    RunOutcome outcome = run_wait_end();
    if (outcome.kind == RUN_END_STOPPED)
        g_run_was_stopped = 1;
    if (outcome.kind == RUN_END_ALARM && outcome.alarm_code > 0) {
        std::string shown = enc_to_utf8(alarm_text(outcome.alarm_code, false).c_str());
        std::fprintf(stderr, "%s %d: %s\n", enc_to_utf8(lang_text("alarm", "アラーム")).c_str(),
                     outcome.alarm_code, shown.c_str());
    } else if (outcome.kind == RUN_END_STOPPED) {
        cmd_say_run_stopped();
    }
    return outcome;
}
