// velmor-batch: the headless program. Runs command-line jobs and command scripts with no display,
// as the quiet unattended batch: alarms go to the run log (and stderr), nothing waits for a
// person, the settings file is never written back. See README.md for the exit statuses.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mtl.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/refusal.h"
#include "defs/ttl.h"
#include "ext/cmdline.h"
#include "ext/plugin.h"
#include "script/script.h"
#include "ext/script_state.h"
#include "defs/tool.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/locale.h"
#include "plat/proc.h"
#include "plat/ui.h"
#include "shell/attach.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/menu_msg.h"
#include "shell/sys_env.h"
#include "sim/path_run.h"
#include "sim/prog.h"
#include "sim/run_control.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit statuses (documented in README.md).
enum {
    EXIT_DONE = 0,           // the job ran to its end (findings and alarms are its result)
    EXIT_FAILED = 2,         // the job could not be carried out (input, load, save, image, ...)
    EXIT_SCRIPT_HELD = 3,    // a script ended at a line other than CONTINUE after an alarm/stop
    EXIT_INTERRUPTED = 4,    // a stop request (SIGINT/SIGTERM) ended a script between runs
    EXIT_STOPPED_RUN = 255,  // a run or a data check was stopped, or a stop request ended the job
};

// Scripts that EXEC the batch program on themselves would build a chain of copies without end,
// each waiting on the next: a copy started deeper than this refuses its job.
constexpr int EXEC_DEPTH_MAX = 3;

// The stop request of the window's abort key: a run or a check ends at its next step, every
// other wait and loop answers it, and until something has it stays set (called in the handler).
void request_stop()
{
    g_run_stop_req.store(1);
}

// Progress of a run on a terminal: the caption text of an unattended run, rewritten in place.
bool s_progress_shown;

void show_progress(const char* text)
{
    std::string shown = enc_to_utf8(text);
    std::fprintf(stderr, "\r%s   ", shown.c_str());
    std::fflush(stderr);
    s_progress_shown = true;
}

void usage()
{
    std::fputs(g_english_ui ?
        "usage: velmor-batch [options] [files...]\n"
        "  files by suffix: .INI settings, .CTC colours, .TTL tools, .CTL controller,\n"
        "  .MTL machine, .MAC command script, .ZEV/.DMEZ/.DMF/.DMFZ/.STL stock; anything else is NC\n"
        "  -I file  -IC file  -T file[,n]  -C file  -M file   definition files\n"
        "  -D file | -D (x1,y1,z1,x2,y2,z2) | -DX/-DY/-DZ (x,y,z,length,outer,inner)   stock\n"
        "  -O file[,W|,M][,b|,b2]   save the stock after the job (.ZEV, .DMEZ, .STL)\n"
        "  -X1[0]   select the program and size the stock (no cut, no save)\n"
        "  -X2..-X6[0][n]   cut (-X6: quiet batch; -X5/-X6: a stopped run exits with 255)\n"
        "  -XM (x,y,z)  -XR [XYZ]angle  -XP P|C|nC|AC  -XD diff   batch operations\n"
        "  -S [M](x,y,z[,a,b])  -P (w,m)  -V -V5 -V6 -VA  -K file  -G n  -F n  -N\n" :
        "使い方: velmor-batch [オプション] [ファイル...]\n"
        "  ファイルは拡張子で分けます: .INI 設定, .CTC 色, .TTL 工具, .CTL 制御装置,\n"
        "  .MTL 機械, .MAC コマンドスクリプト, .ZEV/.DMEZ/.DMF/.DMFZ/.STL 被切削材; その他は NC\n"
        "  -I ファイル  -IC ファイル  -T ファイル[,n]  -C ファイル  -M ファイル   定義ファイル\n"
        "  -D ファイル | -D (x1,y1,z1,x2,y2,z2) | -DX/-DY/-DZ (x,y,z,長さ,外半径,内半径)   被切削材\n"
        "  -O ファイル[,W|,M][,b|,b2]   作業の後で被切削材を保存 (.ZEV, .DMEZ, .STL)\n"
        "  -X1[0]   プログラムを選び被切削材の大きさを決める (切削も保存もしない)\n"
        "  -X2..-X6[0][n]   切削 (-X6: 無人の一括処理; -X5/-X6: 中止した実行は 255 で終了)\n"
        "  -XM (x,y,z)  -XR [XYZ]角度  -XP P|C|nC|AC  -XD 差分   一括処理\n"
        "  -S [M](x,y,z[,a,b])  -P (w,m)  -V -V5 -V6 -VA  -K ファイル  -G n  -F n  -N\n",
        stdout);
}

// Start-up in the order of the window program, without the window: language, command line,
// settings, definitions (the tool table twice: the machine definition may change what its
// tools mean). True when the job only converts files, which reads no definition.
bool start_up(const std::vector<std::string>& args)
{
    plat_use_c_numeric_locale();
    shell_attach_hooks();
    prog_attach_work_loops();
    // A signal ends the reading of a large model or stock as it ends a run.
    g_plat_read_stop = []() -> int { return g_run_stop_req.load(); };
    sim_attach_path_to_view();
    sys_build_os_name(&g_os_version, &g_os_build, g_os_name, g_os_sp_text);
    script_state_reset();
    // The plug-ins are there before the command line is read: an NC file of a reader's suffix
    // is read through that reader.
    plugin_load_all();
    script_parse_command_line(script_join_args(args).c_str());
    g_batch_quiet = 1;
    g_no_window_updates = 1;
    g_exit_when_done = 1;
    cfg_read_definitions();
    // The settings may have named the basic model.
    script_keep_basic_model_title();
    // Where the window would be created: the plug-ins are initialised.
    plugin_init_all(g_english_ui);
    // A file the user named and the job cannot read would leave it to the defaults: it ends the
    // job before anything is cut or written. A conversion reads no definition, so a missing one
    // is only said there.
    const bool conversion = job_is_conversion();
    job_say_unread_files(conversion);
    return conversion;
}

// A line of the program's own on stderr (text in cp932).
void say(const char* text)
{
    std::fprintf(stderr, "%s\n", enc_to_utf8(text).c_str());
}

int exit_status()
{
    if (g_check_was_stopped.load())
        return EXIT_STOPPED_RUN;
    if (g_script_end == SCRIPT_END_HOLD)
        return EXIT_SCRIPT_HELD;
    if (g_script_end == SCRIPT_END_STOPPED)
        return EXIT_INTERRUPTED;
    // A stopped run did not do all its work, and a request still standing ended the job early.
    if (g_run_was_stopped.load() || g_run_stop_req.load())
        return EXIT_STOPPED_RUN;
    if (g_job_failed.load() > 0 || g_cmdline_errors > 0 || !g_cmdline_withdrawn.empty())
        return EXIT_FAILED;
    return EXIT_DONE;
}

}  // namespace

int main(int argc, char** argv)
{
    // The language first, as the window decides it: every text from here on is in it.
    menu_open_message_file();
    menu_close_message_file();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-version")) {
        std::printf("velmor-batch 0.1\n");
        return EXIT_DONE;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        usage();
        return args.empty() ? EXIT_FAILED : EXIT_DONE;
    }
    // Written as it stands by the signal handler: the terminal's UTF-8.
    proc_catch_stop_signals(request_stop, g_english_ui ? "velmor-batch: a second stop request: ended at once"
                                                       : "velmor-batch: 二度目の中止要求: 直ちに終了しました");
    proc_writes_fail_at_file_size_limit();
    if (proc_exec_depth() > EXEC_DEPTH_MAX) {
        std::fprintf(stderr,
                     enc_to_utf8(lang_text("velmor-batch: started by command scripts' EXEC %d deep (%d at most): the job "
                                           "is refused\n",
                                           "velmor-batch: コマンドスクリプトの EXEC で %d 段目 (最大 %d 段) に起動されたので"
                                           "実行しません\n"))
                         .c_str(),
                     proc_exec_depth(), EXEC_DEPTH_MAX);
        return EXIT_FAILED;
    }

    const bool conversion = start_up(args);
    refusal_say();
    for (const std::string& request : g_cmdline_withdrawn)
        std::fprintf(stderr, "velmor-batch: %s\n", enc_to_utf8(request.c_str()).c_str());
    int status = EXIT_FAILED;
    if (g_cmdline_errors > 0) {
        say(lang_text("velmor-batch: the command line has errors; nothing was done",
                      "velmor-batch: コマンドラインに誤りがあるので何もしませんでした"));
    } else if (g_job_failed.load() > 0) {
        say(lang_text("velmor-batch: a file the job needs cannot be read; nothing was done",
                      "velmor-batch: 必要なファイルが読めないので何もしませんでした"));
    } else if (g_refusal_count.load() > 0 && !conversion) {
        // The refusal of a tool or machine model is out: the job would cut without it.
    } else if (!g_auto_requested) {
        say(lang_text("velmor-batch: nothing to do (give an NC file, a stock or a script)",
                      "velmor-batch: することがありません (NC ファイル、被切削材またはスクリプトを指定してください)"));
    } else {
        if (proc_stderr_is_terminal())
            g_prog_caption_sink = show_progress;
        script_thread();
        if (s_progress_shown)
            std::fputc('\n', stderr);
        log_close();
        status = exit_status();
    }
    plugin_free_all();
    plugin_unload_all();
    return status;
}
