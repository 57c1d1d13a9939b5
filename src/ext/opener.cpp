/*
 * Starts the desktop's opener and reports failures, whether they show at once or after the opener
 * has ended. opener_show reports a failed start itself and leaves the exit status to a callback;
 * both paths end in opener_failed, which writes the log and may show the box. The flags in s_told
 * are shared between threads and therefore atomic.
 */
#include "ext/opener.h"

#include "defs/lang.h"
#include "defs/log.h"
#include "plat/proc.h"
#include "plat/ui.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> s_told[OPENER_KINDS];

std::string opener_failure(int status)
{
    char text[200];
    if (status < 0)
        std::snprintf(text, sizeof text, "%s",
                      lang_text("The desktop's opener xdg-open cannot be started.",
                                "デスクトップのオープナー xdg-open を起動できません。"));
    else
        std::snprintf(text, sizeof text,
                      lang_text("The desktop has no program that shows this file (xdg-open ended "
                                "with status %d).",
                                "このファイルを表示するプログラムがデスクトップにありません"
                                "（xdg-open の終了状態 %d）。"),
                      status);
    return text;
}

}  // namespace

bool opener_show(int kind, const char* path)
{
    const std::string file = path ? path : "";
    // The callback holds its own copy of the name, because it may run after this function has
    // returned and path is gone.
    const bool started = proc_open_with_default(file.c_str(), [kind, file](int status) {
        if (status != 0)
            opener_failed(kind, file.c_str(), opener_failure(status).c_str());
    });
    if (!started)
        opener_failed(kind, file.c_str(), opener_failure(-1).c_str());
    return started;
}

void opener_failed(int kind, const char* file, const char* why)
{
    std::string reason = why ? why : "";
    if (kind == OPENER_EDITOR)
        reason += lang_text(" Set EXEC_PROGRAM in section ExecEditor of velmor.ini.",
                            " velmor.ini の ExecEditor セクションの EXEC_PROGRAM "
                            "にエディタを設定して下さい。");
    const std::string name = file ? file : "";
    log_entry((name + " - " + reason).c_str());
    // The range test comes first because kind indexes s_told; an unknown kind is logged without a
    // box. exchange returns the old flag, so of two threads failing together only one shows the
    // box.
    if (kind < 0 || kind >= OPENER_KINDS || s_told[kind].exchange(true))
        return;
    ui_message_box((name + "\n\n" + reason).c_str(), g_ui_app_title);
}

void opener_reset()
{
    for (std::atomic<bool>& told : s_told)
        told = false;
}
