// Work commands that change the current work in place, as the command line's batch operations
// and scripts reach them: move (32827), and the operations whose work functions come later.
// The dialog-only definitions (32787, 32911, 32896, 32905) need the window.
#include "ext/script_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/lang.h"
#include "work/dexel_view.h"
#include "work/work.h"

#include <cstdio>

namespace {

int not_available(int id)
{
    char msg[128];
    std::snprintf(msg, sizeof msg, g_english_ui ? "command %d is not available yet"
                                                : enc_sjis("コマンド %d はまだ使えません"), id);
    job_fail(msg, "velmor-batch");
    return CMD_FAILED;
}

int move_work()
{
    if (!g_batch_quiet) {
        job_needs_window(ID_WORK_MOVE);
        return CMD_REFUSED;
    }
    const double* v = g_auto_move_vector;
    if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0)
        return CMD_DONE;
    WorkModel* w = &g_works[g_cur_work];
    if (!g_work_defined || w->nx <= 0) {
        job_fail(g_english_ui ? "No work exists to move." : enc_sjis("移動する被切削材がありません"),
                 "velmor-batch");
        return CMD_FAILED;
    }
    work_move(w, v);
    dexel_setup_views(w);
    return CMD_DONE;
}

}  // namespace

int cmd_work_operation(int id, intptr_t lparam)
{
    switch (id) {
    case ID_WORK_MOVE:
        return move_work();
    case ID_WORK_XYZ_CUT:
        if (lparam > 0)
            return CMD_DONE;
        job_needs_window(id);
        return CMD_REFUSED;
    case ID_WORK_OFFSET:
        if (lparam <= 0) {
            job_needs_window(id);
            return CMD_REFUSED;
        }
        return not_available(id);
    case ID_WORK_TWO_POINTS:
    case ID_WORK_BY_ORIGIN:
    case ID_WORK_CYLINDER:
    case ID_WORK_ENABLE:
    case ID_VICE_MODEL:
        job_needs_window(id);
        return CMD_REFUSED;
    default:
        return not_available(id);
    }
}
