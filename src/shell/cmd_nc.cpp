// NC data commands: selecting the program (32771, 32772 with the best-fitting work) and the data
// check (32773).
#include "defs/settings.h"
#include "defs/util.h"
#include "ext/script_state.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "shell/lang.h"
#include "sim/run_state.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool opens(const char* path)
{
    FILE* f = util_fopen(path, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Finds the command line's or script's NC name: in the NC folder as given, with ".NC", then in
// the program folder. 1 found (path in out), 0 not found, -1 declined (program folder only).
int locate_nc(const char* name, char* out)
{
    util_locate_file(g_dir_nc, name, out);
    if (out[0] && opens(out))
        return 1;
    std::string with_nc = std::string(name) + ".NC";
    if (with_nc.size() < UTIL_PATH_SIZE) {
        util_locate_file(g_dir_nc, with_nc.c_str(), out);
        if (out[0] && opens(out))
            return 1;
    }
    const char* tries[2] = {name, with_nc.c_str()};
    for (const char* t : tries) {
        char in_prog[UTIL_PATH_SIZE];
        if (!util_path_join_fits(g_prog_dir, t, in_prog) || !opens(in_prog))
            continue;
        const char* caption = g_english_ui ? "Is the one of the program side folder acceptable?"
                                           : enc_sjis("プログラム側ディレクトリのものでもよいですか？");
        if (!ui_ask_yes_no(in_prog, caption))
            return -1;
        std::strcpy(out, in_prog);
        return 1;
    }
    return 0;
}

}  // namespace

int cmd_nc_select(int id)
{
    if (!g_auto_select_nc && !g_auto_path_given) {
        job_needs_window(id);
        return CMD_REFUSED;
    }
    if (!g_auto_path_given) {
        char found[UTIL_PATH_SIZE] = "";
        int r = locate_nc(g_nc_path, found);
        if (r < 0) {
            g_auto_cut_mode = 0;
            g_auto_path_given = 0;
            g_job_failed++;
            return CMD_FAILED;
        }
        if (r == 0) {
            g_nc_end = 101;
            bool unattended = g_auto_cut_mode >= 5 || g_auto_verify >= 5;
            if (!unattended) {
                job_fail(g_nc_path, g_english_ui ? "The NC data does not exist."
                                                 : enc_sjis("NCデータが存在しません"));
            } else {
                job_log_failure(g_nc_path, g_english_ui ? " - The NC data does not exist.\n"
                                                        : enc_sjis(" - NCデータが存在しません\n"));
                g_exit_requested = 1;
            }
            g_auto_cut_mode = 0;
            g_auto_path_given = 0;
            return CMD_FAILED;
        }
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", found);
    }
    g_reader_plugin = -1;
    g_nc_end = 0;
    g_auto_path_given = 0;
    g_nc_selected = g_nc_selected ? 2 : 1;
    if (id == ID_NC_SELECT_FIT && !g_auto_load_work) {
        job_fail(g_english_ui ? "The best-fitting work from the NC data is not available yet: "
                                "give a stock (-D or LOAD_WORK)."
                              : enc_sjis("NCデータからの最適被切削材定義はまだ使えません。"),
                 "velmor-batch");
        return CMD_FAILED;
    }
    return CMD_DONE;
}

int cmd_nc_check(intptr_t)
{
    job_fail(g_english_ui ? "The data check and the cutting report are not available yet."
                          : enc_sjis("データチェックと切削レポートはまだ使えません。"),
             "VERIFY");
    return CMD_FAILED;
}
