// Work commands that change the current work in place, as the command line's batch operations
// and scripts reach them: move (32827), painting (32789, 32790, 32820), and the operations whose
// work functions come later.
// The dialog-only definitions (32787, 32911, 32896, 32905) need the window.
#include "ext/script_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/lang.h"
#include "shell/cmd_state.h"
#include "work/dexel_view.h"
#include "work/paint.h"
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

// 32789 paint everything, 32790 strip the paint, 32820 strip pen colours: only with a work. The
// picture is rebuilt from the colour bytes whenever it is drawn.
int paint(int id, intptr_t lparam)
{
    WorkModel* w = &g_works[g_cur_work];
    if (!g_work_defined || w->nx <= 0)
        return CMD_DONE;
    if (id == ID_WORK_PAINT) {
        work_paint_all(w);
    } else if (id == ID_WORK_PEEL) {
        work_peel_paint(w);
    } else {
        if (!g_batch_quiet) {
            job_needs_window(id);
            return CMD_REFUSED;
        }
        g_pen_to_strip = int32_t(lparam);
        if (g_pen_to_strip == 16) {
            work_clear_pen_colours(w);
        } else if (g_pen_to_strip >= 1 && g_pen_to_strip <= 15) {
            work_peel_pen_colour(w, g_pen_to_strip);
        } else {
            job_fail(g_english_ui ? "A pen to strip is 1 to 15, or 16 for every pen."
                                  : enc_sjis("はがすペンは1～15、全ペンは16です"),
                     "velmor-batch");
            return CMD_FAILED;
        }
    }
    return CMD_DONE;
}

}  // namespace

int cmd_work_operation(int id, intptr_t lparam)
{
    switch (id) {
    case ID_WORK_MOVE:
        return move_work();
    case ID_WORK_PAINT:
    case ID_WORK_PEEL:
    case ID_WORK_PEN:
        return paint(id, lparam);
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
