#include "ext/editor.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/editor_remote.h"
#include "ext/opener.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "nc/nc_state.h"
#include "plat/desktop.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/proc.h"
#include "sim/prog.h"

std::atomic<int32_t> g_editor_follow{0};
std::atomic<int32_t> g_editor_can_jump{0};
int32_t g_editor_macro_cmd = 0;
int32_t g_editor_pid = 0;
char g_editor_nc_path[RUN_PATH_SIZE] = "";

namespace {

// How a started editor ended, set by the thread that waits for it: ended, and its status.
struct Ending {
    std::atomic<bool> ended{false};
    std::atomic<int> status{0};
};
// Editors started.
struct Started {
    pid_t pid;
    std::shared_ptr<Ending> ending;
};
std::vector<Started> s_children;

bool running(pid_t pid)
{
    std::erase_if(s_children, [](const Started& c) { return c.ending->ended.load(); });
    return pid > 0 && std::any_of(s_children.begin(), s_children.end(),
                                  [pid](const Started& c) { return c.pid == pid; });
}

bool is_remote(int32_t kind)
{
    return kind == EDITOR_KIND_GVIM || kind == EDITOR_KIND_EMACS;
}

// The program's name ends in word, at the very end or just before a four-character
// extension such as ".exe", compared without regard to case.
bool name_ends_in(const char* program, const char* word)
{
    const size_t n = std::strlen(program), k = std::strlen(word);
    for (size_t ext : {size_t(0), size_t(4)}) {
        if (n >= k + ext && enc_strnicmp(program + n - ext - k, word, k) == 0 &&
            (ext == 0 || program[n - 4] == '.'))
            return true;
    }
    return false;
}

// "notepad", the settings' default editor, is the desktop's text editor here, started with the
// arguments that followed the program.
bool desktop_editor_args(std::vector<std::string>* args, const char* file)
{
    if (args->empty() || !name_ends_in((*args)[0].c_str(), "notepad"))
        return true;
    std::vector<std::string> desktop;
    if (!plat_text_editor_argv({args->begin() + 1, args->end()}, &desktop)) {
        opener_failed(OPENER_EDITOR, file,
                      lang_text("The desktop names no graphical text editor.",
                                "デスクトップにグラフィカルなテキストエディタがありません。"));
        return false;
    }
    *args = desktop;
    return true;
}

std::string editor_failure(const std::string& program, int status)
{
    char text[RUN_PATH_SIZE + 100];
    if (status < 0)
        std::snprintf(text, sizeof text,
                      lang_text("The editor %s cannot be started.", "エディタ %s を起動できません。"),
                      program.c_str());
    else
        std::snprintf(text, sizeof text,
                      lang_text("The editor %s ended with status %d.",
                                "エディタ %s が終了状態 %d で終わりました。"),
                      program.c_str(), status);
    return text;
}

// The program of an argument vector by its disk name, when it names a file rather than a
// program to be looked for on PATH.
void program_on_disk(std::vector<std::string>* args)
{
    if (!args->empty() && plat_first_separator((*args)[0].c_str()))
        (*args)[0] = plat_disk_name((*args)[0].c_str());
}

// Starts the editor on file (the program's name; args carry its disk name). An editor that ends
// with a failure status is told; one ended by a signal was closed, not failed. ending, when
// given, learns how it ended.
pid_t start(std::vector<std::string> args, const char* file,
            std::shared_ptr<Ending>* ending = nullptr)
{
    if (!desktop_editor_args(&args, file))
        return -1;
    const std::string program = args.empty() ? std::string() : args[0];
    program_on_disk(&args);
    auto state = std::make_shared<Ending>();
    const std::string name = file;
    auto on_end = [state, program, name](int status) {
        state->status.store(status);
        state->ended.store(true);
        if (status > 0 && status < 128)
            opener_failed(OPENER_EDITOR, name.c_str(), editor_failure(program, status).c_str());
    };
    int pid = 0;
    if (program.empty() || !proc_start_watched(args, on_end, &pid)) {
        opener_failed(OPENER_EDITOR, file, editor_failure(program, -1).c_str());
        return -1;
    }
    s_children.push_back({pid_t(pid), state});
    if (ending)
        *ending = state;
    return pid;
}

// An editor steered through its remote interface, opened on file (its full disk name) by the
// client: followed once it answers that it holds the file. It may still be starting: ten rounds,
// 100 ms apart. No answer is told, unless the start ended with a failure that was told already.
void follow_when_answered(int32_t kind, const std::vector<std::string>& client,
                          const std::string& file, bool opened_here, const Ending& ending)
{
    for (int round = 0; round < 10; round++) {
        if (editor_remote_holds(kind, client, file)) {
            g_editor_follow = 1;
            editor_remote_follow(kind, client, file, opened_here);
            return;
        }
        if (ending.ended.load() && ending.status.load() != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ending.ended.load() && ending.status.load() != 0)
        return;
    char text[RUN_PATH_SIZE + 100];
    std::snprintf(text, sizeof text,
                  lang_text("The editor %s did not answer: it does not follow the run.",
                            "エディタ %s が応答しないので、実行に追従しません。"),
                  client[0].c_str());
    opener_failed(OPENER_EDITOR, g_nc_path, text);
}

// An editor already open on g_nc_path: one that follows through its remote interface and still
// holds the file comes forward; any other is left as it is while its process runs. The whole
// path, exactly: "part.nc" is not "part.nc2", nor "PART.NC" "part.nc" where case counts.
bool already_open(bool remote)
{
    if (!g_nc_path[0] || std::strcmp(g_editor_nc_path, g_nc_path) != 0)
        return false;
    if (editor_remote_following())
        return editor_remote_bring_forward();
    return !remote && g_editor_pid > 0 && running(g_editor_pid);
}

}  // namespace

EditorRecognition editor_recognise(const char* program)
{
    if (name_ends_in(program, "maruo"))
        return {1, true, "maruo"};
    if (name_ends_in(program, "hidemaru"))
        return {1, true, "hidemaru"};
    if (name_ends_in(program, "terapad"))
        return {2, true, nullptr};
    if (name_ends_in(program, "K2editor"))
        return {3, true, nullptr};
    if (name_ends_in(program, "gvim"))
        return {EDITOR_KIND_GVIM, true, nullptr};
    if (name_ends_in(program, "emacsclient"))
        return {EDITOR_KIND_EMACS, true, nullptr};
    if (name_ends_in(program, "notepad"))
        return {0, true, nullptr};
    return {-1, false, nullptr};
}

namespace {

// The option template's arguments with "%1" and "%2" replaced inside each; without a path the
// arguments that name it are left out.
std::vector<std::string> expand_options(const char* program, const char* option, const char* path,
                                        int32_t line)
{
    // The program path is one argument even when it holds blanks.
    std::vector<std::string> args{program};
    const std::string line_text = std::to_string(line);
    for (const std::string& token : proc_split_args(option)) {
        if (!path && token.find("%1") != std::string::npos)
            continue;
        std::string arg;
        for (size_t i = 0; i < token.size(); i++) {
            if (token[i] == '%' && i + 1 < token.size() && (token[i + 1] == '1' || token[i + 1] == '2')) {
                arg += token[i + 1] == '1' ? path : line_text;
                i++;
            } else {
                arg += token[i];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace

std::vector<std::string> editor_build_args(const char* program, const char* option,
                                           const char* path, int32_t line)
{
    return expand_options(program, option, path ? path : "", line);
}

std::vector<std::string> editor_self_args(const char* program, const char* nc_path)
{
    if (!nc_path || !nc_path[0])
        return expand_options(program, g_editor_paths.self_option, nullptr, 1);
    // The second window may start elsewhere than this one was: the program by its full name.
    const std::string disk = plat_disk_name(plat_full_path(nc_path).c_str());
    return expand_options(program, g_editor_paths.self_option, disk.c_str(), std::max(g_line_no, 1));
}

void editor_set_macro_command()
{
    const int32_t slot = g_editor_paths.macro_no;
    if (slot == -1)
        g_editor_macro_cmd = 283;
    else if (slot < 16)
        g_editor_macro_cmd = slot + 145;
    else if (slot < 31)
        g_editor_macro_cmd = slot + 189;
    else if (slot < 81)
        g_editor_macro_cmd = slot + 203;
}

bool editor_write_jump_macro(int32_t kind, int32_t line)
{
    if (kind != 1)
        return false;
    const char* name = g_editor_paths.macro_name;
    std::string file = name;
    if (!std::strpbrk(name, "\\/")) {
        // Beside the editor program: its trailing file name replaced by the macro name.
        const char* program = g_editor_paths.program;
        const char* word = editor_recognise(program).macro_program;
        size_t cut = std::strlen(program);
        if (word) {
            const size_t k = std::strlen(word);
            cut -= k + (enc_strnicmp(program + cut - k, word, k) == 0 ? 0 : 4);
        }
        file = std::string(program, cut) + name;
    }
    FILE* f = plat_fopen(file.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "moveto 0,%d;\n", std::max(line, int32_t(1)) - 1);
    return std::fclose(f) == 0;
}

void editor_open_nc(int32_t picked_line)
{
    const char* program = g_editor_paths.program;
    std::string option = g_editor_paths.option;
    const EditorRecognition rec = editor_recognise(program);
    const bool remote = is_remote(rec.kind);
    if (already_open(remote))
        return;
    if (rec.known && g_plugin_editor.handle) {
        plugin_reset_editor();
        option = g_editor_paths.option;
    }
    if (rec.kind >= 0)
        g_editor_kind = rec.kind;
    if (rec.known && option == "%1" && rec.kind > 0)
        option = remote ? editor_remote_line_option(rec.kind) : rec.kind == 2 ? "/j=%2 %1" : "/j%2 %1";
    if (rec.kind == 1) {
        editor_set_macro_command();
        editor_write_jump_macro(1, 1);
    }

    int32_t line = picked_line != 0 ? std::abs(picked_line) : g_line_no;
    line = std::max(line, int32_t(1));
    // The remote editors hold files by their full names, by which they are asked after them.
    const std::string file = remote ? plat_full_path(plat_disk_name(g_nc_path).c_str())
                                    : plat_disk_name(g_nc_path);
    std::vector<std::string> args = editor_build_args(program, option.c_str(), file.c_str(), line);
    editor_remote_forget(false);
    std::vector<std::string> client;
    bool held_before = false;
    if (remote) {
        args = editor_remote_open_args(rec.kind, args);
        client = editor_remote_client(rec.kind, args);
        program_on_disk(&client);
        held_before = editor_remote_holds(rec.kind, client, file);
    }
    std::shared_ptr<Ending> ending;
    const pid_t pid = start(args, g_nc_path, &ending);
    g_editor_follow = 0;
    g_editor_can_jump = (g_plugin_editor.jump || g_plugin_editor.jump2 ||
                         (g_editor_kind >= 1 && g_editor_kind <= 5)) ? 1 : 0;
    g_editor_pid = pid > 0 ? pid : 0;
    std::snprintf(g_editor_nc_path, sizeof g_editor_nc_path, "%s", pid > 0 ? g_nc_path : "");
    if (pid > 0 && g_plugin_editor.find_window) {
        char path[RUN_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s", g_nc_path);
        int32_t found = 0;
        g_plugin_editor.find_window(path, &found);
        g_editor_follow = found;
    } else if (pid > 0 && remote) {
        follow_when_answered(rec.kind, client, file, !held_before, *ending);
    }
}

void editor_jump_to_line(int32_t kind, int32_t line, int32_t offset)
{
    if (g_plugin_editor.jump2) {
        g_plugin_editor.jump2(&offset);
    } else if (g_plugin_editor.jump) {
        g_plugin_editor.jump(&line);
    } else if (kind == 1) {
        // The macro is ready for the editor's own command; no message reaches it here.
        editor_write_jump_macro(1, line);
    } else if (is_remote(kind)) {
        editor_remote_goto(line);
    }
}

void editor_step_line(int32_t kind, int32_t line)
{
    if (!g_plugin_editor.handle) {
        // Kinds 1-3 are stepped by window messages, which no program here answers.
        if (is_remote(kind))
            editor_remote_goto(line);
        return;
    }
    if (line == 1 && g_plugin_editor.top) {
        g_plugin_editor.top();
    } else if (g_plugin_editor.down2) {
        int32_t done = static_cast<int32_t>(prog_get_done());
        g_plugin_editor.down2(&done);
    } else if (g_plugin_editor.down) {
        g_plugin_editor.down(&line);
    }
}

void editor_follow_step(int32_t line)
{
    if (g_editor_follow)
        editor_step_line(g_editor_kind, line);
}

void editor_follow_jump(int32_t line, int32_t offset)
{
    if (g_editor_follow && g_editor_can_jump)
        editor_jump_to_line(g_editor_kind, line, offset);
}

void editor_exit(int32_t kind)
{
    if (g_plugin_editor.handle && g_plugin_editor.exit)
        g_plugin_editor.exit();
    editor_remote_forget(is_remote(kind));
    g_editor_pid = 0;
    g_editor_nc_path[0] = 0;
    g_editor_follow = 0;
}

int32_t editor_run(const char* program, const char* file)
{
    return start({program ? program : "", plat_disk_name(file ? file : "")}, file ? file : "");
}
