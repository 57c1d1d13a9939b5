#include "shell/job.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mtl.h"
#include "defs/tool.h"
#include "defs/util.h"
#include "ext/script_state.h"
#include "plat/enc.h"
#include "plat/ui.h"

#include <cstdio>
#include <cstring>
#include <string>

std::atomic<int> g_job_failed{0};
std::atomic<int> g_exit_requested{0};

namespace {

// A failure's caption is its reason, which a window manager may shorten: the window shows it
// below the text (the file or program it concerns) as well. The program's title says nothing
// more and stands in the caption alone.
void say(const char* text, const char* caption)
{
    if (caption && std::strcmp(caption, g_ui_app_title) != 0)
        ui_alarm_box(text, caption);
    else
        ui_message_box(text, caption);
}

// A definition file that could not be read has been said with its name and the places looked
// for: the check on the window's activation, which would say it once more without them, leaves it.
void mark_said(UnreadKind kind)
{
    int* state = kind == UNREAD_TOOLS ? &g_ttl_state
                : kind == UNREAD_CONTROLLER ? &g_ctl_state
                : kind == UNREAD_MACHINE ? &g_mtl_state
                                         : nullptr;
    if (state && *state == -1)
        *state = 0;
}

}  // namespace

void job_fail(const char* text, const char* caption)
{
    g_job_failed++;
    say(text, caption);
}

void job_fail_file(const char* file, const char* text, const char* caption)
{
    const std::string said = file ? std::string(file) + " - " + text : std::string(text);
    job_fail(said.c_str(), caption);
}

void job_needs_window(int id)
{
    char text[128];
    std::snprintf(text, sizeof text,
                  lang_text("command %d needs the window: nothing done",
                            "コマンド %d はウィンドウが必要なので何もしません"),
                  id);
    ui_message_box(text, g_ui_app_title);
}

void job_log_failure(const char* name, const char* tail)
{
    g_job_failed++;
    log_open();
    log_write_line(name);
    log_append(tail);
    log_close();
    std::string shown = enc_to_utf8(name) + enc_to_utf8(tail);
    std::fputs(shown.c_str(), stderr);
    std::fflush(stderr);
}

const char* job_unread_caption(const UnreadFile& file)
{
    const bool nr = file.not_regular;
    // A file that is there but whose path does not fit was never opened.
    if (!nr && !util_too_long_place(file.places).empty())
        return util_path_too_long_text();
    switch (file.kind) {
    case UNREAD_SETTINGS:
        return nr ? lang_text("The settings file is not a regular file.", "設定ファイルが通常のファイルではありません")
                  : lang_text("The settings file cannot be opened.", "設定ファイルが開けません");
    case UNREAD_COLOURS:
        return nr ? lang_text("The colour file is not a regular file.", "カラーファイルが通常のファイルではありません")
                  : lang_text("The colour file cannot be opened.", "カラーファイルが開けません");
    default:
        return nr ? lang_text("The definition file is not a regular file.", "定義ファイルが通常のファイルではありません")
                  : lang_text("The definition file cannot be opened.", "定義ファイルが開けません");
    }
}

std::string job_unread_text(const UnreadFile& file)
{
    return util_looked_for(file.given, file.places);
}

void job_fail_unread(const UnreadFile& file)
{
    job_fail(job_unread_text(file).c_str(), job_unread_caption(file));
    mark_said(file.kind);
}

bool job_is_conversion()
{
    return !g_auto_select_nc && !g_script_pending;
}

int job_say_unread_files(bool conversion)
{
    int failures = 0;
    for (const UnreadFile& f : ini_unread_files()) {
        if (conversion && f.kind >= UNREAD_TOOLS) {
            say(job_unread_text(f).c_str(), job_unread_caption(f));
            mark_said(f.kind);
        } else {
            job_fail_unread(f);
            failures++;
        }
    }
    return failures;
}
