#include "script/script.h"

#include "defs/cmdline_state.h"
#include "defs/define.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "ext/cmdline.h"
#include "ext/script_state.h"
#include "nc/nc_check.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/proc.h"
#include "plat/textio.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "sim/run_control.h"
#include "work/work.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

int g_script_end;

namespace {

int s_line_no;

// "<script> line <n>: what" in the language in use.
std::string at_line(const char* what)
{
    char msg[640];
    std::snprintf(msg, sizeof msg, lang_text("%s line %d: %s", "%s %d行目: %s"), g_script_path,
                  s_line_no, what);
    return msg;
}

// A problem with the script line itself: stderr and the run log, with the line number.
void line_problem(const char* what)
{
    job_fail(at_line(what).c_str(), "MAC");
}

int direct_send(int id, intptr_t arg)
{
    return cmd_dispatch(id, arg);
}

// F6 and F7 switch the path display (with and without rotary interpolation) that a following
// SAVE_IMAGE shows; like the view, they need NC data. Of the main window's keys B (backup), C
// (undo) and G (go on, which these runs never wait for) act here; every other key is the view's.
void direct_key(int vk, int to_view)
{
    if (to_view && (vk == 0x75 || vk == 0x76)) {
        if (g_nc_selected)
            cmd_dispatch(vk == 0x75 ? ID_PATH : ID_PATH_NOROT, 0);
        return;
    }
    if (!to_view && (vk == 'B' || vk == 'C' || vk == 'G')) {
        cmd_view_key(vk);
        return;
    }
    char msg[96];
    if (to_view)
        std::snprintf(msg, sizeof msg,
                      lang_text("KEY F%d: keys of the view are not available here",
                                "KEY F%d: ビューのキーはここでは使えません"),
                      vk - 0x6F);
    else
        std::snprintf(msg, sizeof msg,
                      lang_text("KEY %c: keys of the view are not available here",
                                "KEY %c: ビューのキーはここでは使えません"),
                      vk);
    line_problem(msg);
}

void direct_call(void (*fn)(void*), void* ctx)
{
    fn(ctx);
}

void no_window(int) {}

int script_send(int id, intptr_t arg)
{
    return g_script_road.send(id, arg);
}

// Runs f where the program's state may be changed (the window's own thread).
template <typename F>
void on_program(F&& f)
{
    g_script_road.call([](void* ctx) { (*static_cast<F*>(ctx))(); }, &f);
}

}  // namespace

ScriptRoad g_script_road = {direct_send, direct_key, cmd_run_wait_end, direct_call, no_window};

namespace {

constexpr int LINE_SIZE = 512;
constexpr int ARG_SIZE = 256;

struct Keyword {
    const char* word;
    int length;   // characters compared
};

enum KeywordIndex {
    K_LOAD_WORK, K_SAVE_WORK, K_SELECT_NCDATA, K_SELECT_BASIC_MODEL, K_LOAD_TTL, K_LOAD_CTL,
    K_LOAD_MTL, K_VERIFY_SILENT, K_VERIFY, K_SET_INTERFERENCE_CHECK, K_SET_MACHINE_CHECK,
    K_SET_WORK_PITCH, K_SET_MOVE_PITCH, K_SET_PITCH, K_CUT_REAL, K_CUT_SKIP, K_CUT_RESULT, K_DIFF,
    K_KEY, K_UNDO, K_MINIMIZE, K_MAXIMIZE, K_RESTORE, K_SLEEP, K_SAVE_IMAGE, K_EXEC, K_EXIT,
    K_CONTINUE, K_COUNT
};

// The order is the order of testing: a longer keyword that begins like a shorter one comes
// first.
const Keyword KEYWORDS[K_COUNT] = {
    {"LOAD_WORK", 9},      {"SAVE_WORK", 9},       {"SELECT_NCDATA", 13},
    {"SELECT_BASIC_MODEL", 18}, {"LOAD_TTL", 8},   {"LOAD_CTL", 8},
    {"LOAD_MTL", 8},       {"VERIFY SILENT", 13},  {"VERIFY", 6},
    {"SET_INTERFERENCE_CHECK", 22}, {"SET_MACHINE_CHECK", 17}, {"SET_WORK_PITCH", 14},
    {"SET_MOVE_PITCH", 14}, {"SET_PITCH", 9},      {"CUT(REAL)", 9},
    {"CUT(SKIP)", 9},      {"CUT(RESULT)", 11},    {"DIFF", 4},
    {"KEY", 3},            {"UNDO", 4},            {"MINIMIZE_WINDOW", 14},
    {"MAXIMIZE_WINDOW", 14}, {"RESTORE_WINDOW", 14}, {"SLEEP", 5},
    {"SAVE_IMAGE", 10},    {"EXEC", 4},            {"EXIT", 4},
    // Outside a hold, CONTINUE does nothing: a script may follow every run with it.
    {"CONTINUE", 8},
};

// A keyword that takes an argument and has none: said as a problem of the line.
void needs(const char* english, const char* japanese_utf8)
{
    line_problem(lang_text(english, japanese_utf8));
}

// Nothing after the keyword but blanks, or an empty quoted name.
bool empty_name(const char* p)
{
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != 0)
        return false;
    while (*p == ' ' || *p == '\t')
        p++;
    if (p[0] == '"' && p[1] == '"') {
        p += 2;
        while (*p == ' ' || *p == '\t')
            p++;
    }
    return *p == '\n' || *p == 0;
}

// An argument follows the keyword after a blank or tab: a longer word's own letters are none.
bool has_argument(const char* p)
{
    return (*p == ' ' || *p == '\t') && !empty_name(p);
}

bool starts_with_ci(const char* line, const char* word, int length)
{
    for (int i = 0; i < length; i++) {
        if (!word[i] || std::toupper((unsigned char)line[i]) != word[i])
            return false;
    }
    return true;
}

int match_keyword(const char* line)
{
    for (int k = 0; k < K_COUNT; k++) {
        if (starts_with_ci(line, KEYWORDS[k].word, KEYWORDS[k].length))
            return k;
    }
    return -1;
}

// Trims trailing blanks, tabs and line ends; the line keeps one line feed.
void trim_line(char* line)
{
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\n' ||
                     line[n - 1] == '\r'))
        n--;
    line[n] = '\n';
    line[n + 1] = 0;
}

// The number after the keyword, from column `from`; false when there is none.
bool number_at(const char* line, int from, double* v)
{
    const char* p = line + from;
    while (*p == ' ' || *p == '\t')
        p++;
    char* end;
    *v = std::strtod(p, &end);
    return end != p;
}

// The run's end: waits for the run the last command started, then holds the script when it
// ended on an alarm or a stop.
void wait_run_end()
{
    RunOutcome outcome = g_script_road.wait_run();
    if (outcome.kind == RUN_END_STOPPED)
        g_script_hold = 1;
    else if (outcome.kind == RUN_END_ALARM)
        g_script_hold = 2;
}

void close_run_log_after_cut()
{
    if (!g_run_log)
        log_open();
    log_append("\n");
    log_close();
}

void cut(int keyword, const char* line)
{
    // Without a program the run would cut nothing and pass for done, as a cut of the command
    // line without an NC file would. A program named on the command line beside the script is
    // the one its cuts run, selected or not.
    if (g_nc_path[0] == 0) {
        char msg[128];
        std::snprintf(msg, sizeof msg,
                      lang_text("%s: no NC data is selected (SELECT_NCDATA): nothing is cut",
                                "%s: NCデータが選択されていないので切削しません (SELECT_NCDATA)"),
                      KEYWORDS[keyword].word);
        line_problem(msg);
        return;
    }
    if (g_no_window_updates) {
        int quiet = g_batch_quiet;
        g_auto_cut_mode = 6;
        g_auto_no_interference_view = 1;
        g_auto_silent = 1;
        g_batch_quiet = 1;
        int rc = script_send(ID_RUN_RESULT, 0);
        g_auto_no_interference_view = 0;
        g_auto_silent = 0;
        g_batch_quiet = quiet;
        if (rc == CMD_DONE)
            wait_run_end();
    } else {
        int id = ID_RUN_REAL;
        if (keyword == K_CUT_SKIP) {
            g_auto_cut_mode = 3;
            id = ID_RUN_SKIP;
        } else if (keyword == K_CUT_RESULT) {
            g_auto_cut_mode = starts_with_ci(line + 12, "SILEN", 5) ? 5 : 4;
            id = ID_RUN_RESULT;
        } else {
            g_auto_cut_mode = 2;
        }
        if (script_send(id, 0) == CMD_DONE)
            wait_run_end();
    }
    close_run_log_after_cut();
}

void set_pitches(int keyword, const char* line)
{
    double w = 0.0, m = 0.0;
    // A move pitch of 0 moves in one step; "nan", "inf" and an overflow ("1e400") are no pitch.
    auto move_ok = [](double v) { return v >= 0.0 && std::isfinite(v); };
    if (keyword == K_SET_MOVE_PITCH) {
        if (!number_at(line, 14, &m) || !move_ok(m)) {
            line_problem(lang_text("SET_MOVE_PITCH needs a finite move pitch of 0 or more",
                                   "SET_MOVE_PITCH には0以上の有限の移動ピッチが必要です"));
            return;
        }
        g_move_pitch = m;
        g_settings.move_pitch_auto = 0;
        return;
    }
    int from = keyword == K_SET_WORK_PITCH ? 14 : 9;
    if (!number_at(line, from, &w) || !(w > 0.0) || !std::isfinite(w)) {
        line_problem(lang_text("the work pitch must be above 0 and finite",
                               "被切削材の精度は0より大きい有限の値でなければなりません"));
        return;
    }
    bool with_move = false;
    if (keyword == K_SET_PITCH) {
        const char* comma = std::strchr(line + from, ',');
        if (comma && number_at(comma, 1, &m)) {
            if (!move_ok(m)) {
                line_problem(lang_text("the move pitch must not be below 0 and must be finite",
                                       "移動ピッチは0以上の有限の値でなければなりません"));
                return;
            }
            with_move = true;
        }
    }
    g_work_pitch = w;
    g_settings.work_pitch_start = w;
    g_settings.work_pitch_auto = 0;
    if (keyword == K_SET_PITCH) {
        if (with_move) {
            g_move_pitch = m;
            g_settings.move_pitch_auto = 0;
        } else {
            g_settings.move_pitch_auto = 1;
        }
    }
}

void run_exec(const char* line)
{
    const char* p = line + 4;
    std::vector<std::string> argv;
    // A longer word (EXECUTE) acts as EXEC, but its text is no argument: nothing is started.
    if (*p == ' ' || *p == '\t') {
        std::string raw(p);
        if (raw.back() == '\n')
            raw.pop_back();
        char expanded[1024];
        if (!script_expand_dir_macro(raw.c_str(), expanded, sizeof expanded)) {
            line_problem(lang_text("EXEC: the command is too long after its macros",
                                   "EXEC: マクロを展開したコマンドが長すぎます"));
            return;
        }
        argv = proc_split_args(expanded);
    }
    if (argv.empty() || argv[0].empty()) {
        needs("EXEC needs a program", "EXEC には起動するプログラムが必要です");
        return;
    }
    int status = proc_run_exec(argv, [] { return g_run_stop_req.load() != 0; });
    char msg[512];
    if (status < 0) {
        std::snprintf(msg, sizeof msg,
                      lang_text("EXEC %s: the program could not be started",
                                "EXEC %s: プログラムを起動できませんでした"),
                      argv[0].c_str());
        job_fail(msg, "MAC");
    } else {
        std::snprintf(msg, sizeof msg, lang_text("EXEC %s: exit status %d", "EXEC %s: 終了ステータス %d"),
                      argv[0].c_str(), status);
        log_entry(msg);
    }
}

// SLEEP: a stop request ends the wait, and the script then ends at its next line.
void sleep_unless_stopped(long ms)
{
    using namespace std::chrono;
    const steady_clock::time_point until = steady_clock::now() + milliseconds(ms);
    while (!g_run_stop_req.load()) {
        const auto left = until - steady_clock::now();
        if (left <= steady_clock::duration::zero())
            return;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(20)));
    }
}

void key(const char* line)
{
    const char* p = line + 3;
    if (!has_argument(p)) {
        needs("KEY needs a key", "KEY にはキーが必要です");
        return;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if ((*p == 'F' || *p == 'f') && p[1] >= '1' && p[1] <= '9' && (p[2] == '\n' || !p[2])) {
        g_script_road.key(0x70 + (p[1] - '1'), 1);
        return;
    }
    const char c = *p;
    if (c == 'M' || c == 'Z' || c == 'm' || c == 'z')
        return;
    g_script_road.key(std::toupper((unsigned char)c), 0);
}

// Only names the model: the difference painting reads it onto the grid of the work it then
// finds. A model of another name that is still loaded is dropped, so that the next DIFF does not
// compare with the old one.
void select_basic_model(const char* argp)
{
    char arg[ARG_SIZE];
    if (!script_next_arg(argp, arg)) {
        needs("SELECT_BASIC_MODEL needs a file", "SELECT_BASIC_MODEL にはファイル名が必要です");
        return;
    }
    if (!g_work_defined || g_works[g_cur_work].nx <= 0) {
        line_problem(lang_text("SELECT_BASIC_MODEL: no work exists, the basic model is not chosen",
                               "SELECT_BASIC_MODEL: 被切削材がないので基準形状を指定しません"));
        return;
    }
    if (std::strcmp(arg, g_basic_model_path) != 0)
        cmd_drop_basic_model(false);
    std::strcpy(g_basic_model_path, arg);
    script_keep_basic_model_title();
}

// The difference argument starts at the first sign of the line (or, without one, at the margin
// after the keyword); a line without an argument takes the settings' difference keys.
void difference(const char* line)
{
    if (g_basic_model_path[0] == 0) {
        line_problem(lang_text("DIFF: no basic model was chosen (SELECT_BASIC_MODEL)",
                               "DIFF: 基準形状が指定されていません (SELECT_BASIC_MODEL)"));
        return;
    }
    const char* p = std::strpbrk(line + 4, "+-");
    if (!p) {
        p = line + 4;
        while (*p == ' ' || *p == '\t')
            p++;
    }
    g_diff_request.given = 0;
    if (*p != '\n' && *p != 0) {
        std::string arg(p);
        if (!arg.empty() && arg.back() == '\n')
            arg.pop_back();
        const int rc = script_parse_diff_arg(arg.c_str());
        if (rc == DIFF_ARG_NOT_FINITE) {
            line_problem((std::string("DIFF: ") + script_diff_not_finite_text() + arg).c_str());
            return;
        }
        if (rc != 0) {
            line_problem(rc < 0 ? lang_text("DIFF: the margin must be followed by H or N",
                                            "DIFF: 余裕量の後には H か N が必要です")
                                : lang_text("DIFF: text after [+|-]margin H|N [P|pen][K][,offset] is not "
                                            "understood (no blanks inside): refused",
                                            "DIFF: [+|-]margin H|N [P|pen][K][,offset] の後の文字が"
                                            "読めません (間に空白は入れられません): 実行しません"));
            return;
        }
    }
    g_auto_diff = 1;
    script_send(ID_DIFFERENCE, 0);
    g_auto_diff = 0;
}

// A line that names no keyword would otherwise pass for done: a mistyped SAVE_WORK saves nothing
// while the job ends as if it had.
void unknown_keyword(const char* line)
{
    if (line[0] == ' ' || line[0] == '\t') {
        line_problem(lang_text("the line does not begin with a keyword; it is ignored",
                               "行がキーワードで始まっていません。この行は無視します"));
        return;
    }
    const std::string word(line, std::strcspn(line, " \t\n"));
    const std::string what =
        word.substr(0, 64) + lang_text(": no such keyword; the line is ignored",
                                       ": そのようなキーワードはありません。この行は無視します");
    line_problem(what.c_str());
}

// Carries out one line; false when the script ends here (EXIT).
bool run_line(const char* line)
{
    // Blank lines (trimmed to their line feed) and comments.
    if (line[0] == '#' || line[0] == '\n')
        return true;
    int k = match_keyword(line);
    if (k < 0) {
        unknown_keyword(line);
        return true;
    }
    const char* argp = line + KEYWORDS[k].length;
    char arg[ARG_SIZE];
    switch (k) {
    case K_LOAD_WORK:
        // An empty name makes the command line's box or cylinder anew. A longer word has no
        // name either, but its text would be lost unsaid.
        if (!script_next_arg(argp, arg) &&
            (!empty_name(argp) || (g_work_def_kind != 1 && g_work_def_kind != 3))) {
            needs("LOAD_WORK needs a file", "LOAD_WORK にはファイル名が必要です");
            break;
        }
        g_auto_load_work = 1;
        std::strcpy(g_stock_path, arg);
        script_send(ID_WORK_LOAD, 0);
        g_auto_load_work = 0;
        break;
    case K_SAVE_WORK: {
        // ",b" and ",b2" may be written inside the quotes; they are cut off the name there.
        const char* q = argp;
        while (*q == ' ' || *q == '\t')
            q++;
        const char* after = script_next_arg(argp, arg);
        if (!after) {
            needs("SAVE_WORK needs a file", "SAVE_WORK にはファイル名が必要です");
            break;
        }
        std::string name = arg;
        int format = 0;
        auto take_suffix = [&](std::string& s) {
            size_t n = s.size();
            if (n >= 3 && enc_stricmp(s.c_str() + n - 3, ",b2") == 0) {
                format = 4;
                s.resize(n - 3);
            } else if (n >= 2 && enc_stricmp(s.c_str() + n - 2, ",b") == 0) {
                format = 3;
                s.resize(n - 2);
            }
        };
        take_suffix(name);
        if (*q == '"' && format == 0) {
            std::string rest = after;
            if (!rest.empty() && rest.back() == '\n')
                rest.pop_back();
            take_suffix(rest);
        }
        size_t n = name.size();
        auto ends = [&](const char* s) {
            size_t k2 = std::strlen(s);
            return n >= k2 && enc_stricmp(name.c_str() + n - k2, s) == 0;
        };
        if (!ends(".ZEV") && !ends(".DMF") && !ends(".DMEZ") && !ends(".DMFZ") && !ends(".STL") &&
            format == 0)
            name += ".ZEV";
        if (name.size() >= SCRIPT_PATH_SIZE) {
            line_problem(lang_text("SAVE_WORK: the file name is too long",
                                   "SAVE_WORK: ファイル名が長すぎます"));
            break;
        }
        bool stl = name.size() >= 4 && enc_stricmp(name.c_str() + name.size() - 4, ".STL") == 0;
        if (format == 0)
            format = stl ? 2 : 1;
        std::strcpy(g_save_path, name.c_str());
        g_auto_save_work = format;
        script_send(ID_WORK_SAVE, format);
        g_auto_save_work = 0;
        break;
    }
    case K_SELECT_NCDATA:
        if (!script_next_arg(argp, arg)) {
            needs("SELECT_NCDATA needs a file", "SELECT_NCDATA にはファイル名が必要です");
            break;
        }
        g_auto_select_nc = 1;
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", arg);
        script_send(ID_NC_SELECT, 0);
        g_auto_select_nc = 0;
        break;
    case K_SELECT_BASIC_MODEL:
        on_program([&] { select_basic_model(argp); });
        break;
    case K_LOAD_TTL:
    case K_LOAD_CTL:
    case K_LOAD_MTL: {
        if (!script_next_arg(argp, arg)) {
            needs("a definition file is needed", "定義ファイル名が必要です");
            break;
        }
        char* target = k == K_LOAD_TTL ? g_ttl_path : k == K_LOAD_CTL ? g_ctl_path : g_mtl_path;
        std::snprintf(target, SETTINGS_PATH_SIZE, "%s", arg);
        g_auto_path_given = 1;
        script_send(k == K_LOAD_TTL ? ID_LOAD_TTL : k == K_LOAD_CTL ? ID_LOAD_CTL : ID_LOAD_MTL, 0);
        g_auto_path_given = 0;
        break;
    }
    case K_VERIFY_SILENT:
    case K_VERIFY:
        g_auto_verify = g_no_window_updates || k == K_VERIFY_SILENT ? (g_no_window_updates ? 6 : 5) : 1;
        // A check that a stop request ended holds the script, as a stopped run does.
        if (script_send(ID_NC_CHECK, g_auto_verify >= 5 ? 1 : 0) != CMD_DONE && g_check_stopped)
            g_script_hold = 1;
        g_auto_verify = 0;
        break;
    case K_SET_INTERFERENCE_CHECK:
        // Without its letters the line would turn every check off.
        if (!has_argument(argp)) {
            needs("SET_INTERFERENCE_CHECK needs four check letters",
                  "SET_INTERFERENCE_CHECK には4文字のチェック指定が必要です");
            break;
        }
        on_program([&] { script_parse_check_mode(argp); });
        break;
    case K_SET_MACHINE_CHECK:
        break;
    case K_SET_WORK_PITCH:
    case K_SET_MOVE_PITCH:
    case K_SET_PITCH:
        on_program([&] { set_pitches(k, line); });
        break;
    case K_CUT_REAL:
    case K_CUT_SKIP:
    case K_CUT_RESULT:
        cut(k, line);
        break;
    case K_DIFF:
        difference(line);
        break;
    case K_KEY:
        key(line);
        break;
    case K_UNDO:
        g_script_road.key('C', 0);
        break;
    case K_MINIMIZE:
    case K_MAXIMIZE:
    case K_RESTORE:
        g_script_road.window(k == K_MINIMIZE ? 1 : k == K_MAXIMIZE ? 2 : 3);
        break;
    case K_SLEEP: {
        char* end;
        long ms = std::strtol(line + 5, &end, 10);
        if (end == line + 5) {
            needs("SLEEP needs a number of milliseconds", "SLEEP にはミリ秒数が必要です");
            break;
        }
        // A negative count would be an endless wait.
        if (ms < 0)
            ms = 0;
        sleep_unless_stopped(ms);
        break;
    }
    case K_SAVE_IMAGE:
        if (!script_next_arg(argp, arg)) {
            needs("SAVE_IMAGE needs a file", "SAVE_IMAGE にはファイル名が必要です");
            break;
        }
        std::strcpy(g_image_path, arg);
        g_auto_path_given = 1;
        script_send(ID_SAVE_IMAGE, 0);
        g_auto_path_given = 0;
        break;
    case K_EXEC:
        run_exec(line);
        break;
    case K_EXIT:
        return false;
    case K_CONTINUE:
        break;
    }
    return true;
}

// Where and why a script ended early: stderr and the run log.
void report_end(const char* why)
{
    ui_message_box(at_line(why).c_str(), "MAC");
}

// A stop request that no run has answered ends the script (SLEEP and EXEC answer it, then the
// script ends at its next line). True when it did.
bool ended_by_stop_request()
{
    if (!g_run_stop_req.load() || g_run_mode.load() != 0)
        return false;
    g_script_end = SCRIPT_END_STOPPED;
    report_end(lang_text("stopped by a stop request", "中止要求により中止しました"));
    return true;
}

}  // namespace

bool script_expand_dir_macro(const char* in, char* out, int out_size)
{
    std::string s;
    const char* p = in;
    while (*p) {
        if (p[0] == '$' && p[1] == '(') {
            const char* close = std::strchr(p + 2, ')');
            if (close && close - (p + 2) <= 15) {
                std::string name(p + 2, close);
                if (name.size() >= 5 && starts_with_ci(name.c_str(), "NCDIR", 5))
                    s += g_dir_nc;
                else if (name.size() >= 7 && starts_with_ci(name.c_str(), "WORKDIR", 7))
                    s += g_dir_zev;
                p = close + 1;
                continue;
            }
        }
        s += *p++;
    }
    if (int(s.size()) >= out_size) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

const char* script_next_arg(const char* cur, char* out)
{
    out[0] = 0;
    if (*cur != ' ' && *cur != '\t')
        return nullptr;
    while (*cur == ' ' || *cur == '\t')
        cur++;
    std::string raw;
    if (*cur == '"') {
        const char* close = std::strchr(cur + 1, '"');
        if (!close)
            return nullptr;
        raw.assign(cur + 1, close);
        cur = close + 1;
    } else {
        raw = cur;
        if (!raw.empty() && raw.back() == '\n')
            raw.pop_back();
        cur += std::strlen(cur);
    }
    if (raw.empty())
        return nullptr;
    if (raw.size() > 255 || !script_expand_dir_macro(raw.c_str(), out, ARG_SIZE)) {
        line_problem(lang_text("the argument is longer than 255 characters (after its macros): refused",
                               "引数が (マクロ展開後) 255文字を超えるので実行しません"));
        out[0] = 0;
        return nullptr;
    }
    return out[0] ? cur : nullptr;
}

void script_parse_check_mode(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    auto letter = [](char c, const char* letters) {
        const char* hit = c ? std::strchr(letters, c) : nullptr;
        return hit ? int32_t(hit - letters) : 0;
    };
    char c[4] = {};
    for (int i = 0; i < 4 && p[i] && p[i] != '\n'; i++)
        c[i] = p[i];
    g_check_switches.interference = letter(c[0], "NYS");
    g_check_switches.arbor_check_mode = letter(c[1], "NOCYS");
    g_check_switches.cut_length_mode = letter(c[2], "NOYS");
    g_check_switches.cut_chip_mode = letter(c[3], "NOYS");
    cfg_update_check_flag();
}

void script_run_file(FILE* f)
{
    g_script_running = 1;
    g_script_hold = 0;
    g_script_end = SCRIPT_END_EOF;
    s_line_no = 0;
    char line[LINE_SIZE + 1];
    bool split = false;
    int length = 0;
    while (plat_read_line(f, line, LINE_SIZE, &split, &length)) {
        s_line_no++;
        // A NUL byte ends the text a line is read by: a keyword behind it, or the rest of a name,
        // would be lost unsaid.
        const bool holds_nul = std::strlen(line) < size_t(length);
        if (split) {
            // The rest of an over-long line is read and dropped: nothing of it is executed.
            char rest[LINE_SIZE];
            while (split && plat_read_line(f, rest, sizeof rest, &split)) {
            }
            line_problem(lang_text("the line is longer than 510 characters: refused",
                                   "行が510文字を超えるので実行しません"));
            continue;
        }
        if (ended_by_stop_request())
            break;
        trim_line(line);
        if (g_script_hold.load() > 0) {
            if (starts_with_ci(line, "CONTINUE", 8)) {
                g_script_hold = 0;
                continue;
            }
            g_script_end = SCRIPT_END_HOLD;
            report_end(lang_text("the script ended: the run before ended on an alarm or a stop and "
                                 "this line is not CONTINUE",
                                 "スクリプト終了: 直前の実行がアラームまたは停止で終わり、"
                                 "この行は CONTINUE ではありません"));
            break;
        }
        if (holds_nul) {
            line_problem(lang_text("the line holds a NUL byte; it is ignored",
                                   "行に NUL バイトがあります。この行は無視します"));
            continue;
        }
        script_store_line(line);
        if (!run_line(line)) {
            g_script_end = SCRIPT_END_EXIT;
            g_exit_requested = 1;
            break;
        }
        if (g_exit_requested.load())
            break;
    }
    // A request that came during the last line ends the script all the same.
    if (g_script_end == SCRIPT_END_EOF)
        ended_by_stop_request();
    g_script_end_state = g_script_hold.load() > 0 ? 0 : 1;
    g_script_running = 0;
}

int script_run()
{
    if (g_auto_load_work) {
        int rc = script_send(ID_WORK_LOAD, 0);
        g_auto_load_work = 0;
        if (rc != CMD_DONE && g_stock_path[0]) {
            g_script_end = SCRIPT_END_LOAD;
            g_exit_requested = 1;
            return 0;
        }
    }
    FILE* f = util_fopen(g_script_path, "r");
    if (!f) {
        g_script_running = 0;
        g_script_end = SCRIPT_END_NOT_OPENED;
        job_fail(g_script_path, plat_is_special_file(g_script_path)
                                    ? lang_text("The script is not a regular file.",
                                                "スクリプトが通常のファイルではありません")
                                    : lang_text("The script cannot be opened.", "スクリプトが開けません"));
        return 0;
    }
    script_run_file(f);
    std::fclose(f);
    return 0;
}

namespace {

bool work_loaded()
{
    return g_work_defined && g_works[g_cur_work].nx > 0;
}

// The end of the sequence: the program is to end.
int end_program()
{
    g_exit_requested = 1;
    return 0;
}

// A stop request that came while no run or check was under way to answer it (the start-up, a
// load, a save): the sequence ends at its next step, and nothing further is cut or written.
// The request stays standing: the job ends as a stopped one.
bool stopped_between_steps()
{
    if (!g_run_stop_req.load())
        return false;
    static std::once_flag told;
    std::call_once(told, [] {
        ui_message_box(lang_text("stopped by a stop request: nothing further is cut or written",
                                 "中止要求により中止しました。これ以上の切削や書き込みはしません"),
                       g_ui_app_title);
    });
    return true;
}

// A data check that a stop request ended ends the automation where a stopped run would.
int end_after_stopped_check(int mode)
{
    return mode >= 5 || g_auto_verify >= 5 ? end_program() : 0;
}

int run_and_wait(int id)
{
    if (script_send(id, 0) == CMD_DONE)
        wait_run_end();
    return 0;
}

}  // namespace

namespace {

// The command line's requests in their fixed order.
int automation_sequence()
{
    bool batch = g_auto_move || g_auto_rotate || g_auto_paint || g_auto_paint_pen || g_auto_diff;
    if (g_auto_settings_batch && !batch)
        return 0;
    if (batch) {
        if (stopped_between_steps() || script_send(ID_WORK_LOAD, 0) != CMD_DONE || !work_loaded() ||
            stopped_between_steps())
            return end_program();
        g_auto_load_work = 0;
        int done = CMD_DONE;
        if (g_auto_move) {
            done = script_send(ID_WORK_MOVE, g_auto_move);
            g_auto_move = 0;
        } else if (g_auto_rotate) {
            done = script_send(ID_WORK_ROTATE, g_auto_rotate);
            g_auto_rotate = 0;
        } else if (g_auto_paint) {
            done = script_send(g_auto_paint == 1 ? ID_WORK_PAINT : ID_WORK_PEEL, 0);
            g_auto_paint = 0;
        } else if (g_auto_paint_pen) {
            done = script_send(ID_WORK_PEN, g_auto_paint_pen);
            g_auto_paint_pen = 0;
        } else if (g_auto_diff) {
            done = script_send(ID_DIFFERENCE, 0);
            g_auto_diff = 0;
        }
        // An operation that failed (a basic model that cannot be read, a move beyond the range)
        // leaves no stock to save as it was asked for.
        if (done == CMD_FAILED)
            g_auto_save_work = 0;
        if (g_auto_save_work && !stopped_between_steps()) {
            script_send(ID_WORK_SAVE, g_auto_save_work);
            g_auto_save_work = 0;
        }
        return end_program();
    }
    int mode = g_auto_cut_mode.load();
    if (stopped_between_steps())
        return end_program();
    // A stock that was refused or did not load leaves nothing to cut or save: the sequence ends
    // there (an unattended one ends the program).
    if (g_auto_load_work && (script_send(ID_WORK_LOAD, 0) != CMD_DONE || !work_loaded())) {
        g_auto_load_work = g_auto_select_nc = g_auto_save_work = 0;
        g_auto_cut_mode = 0;
        return mode > 4 || g_exit_when_done.load() ? end_program() : 0;
    }
    if (stopped_between_steps())
        return end_program();
    if (g_auto_select_nc) {
        bool fit = (mode > 0 && !g_auto_keep_work) ||
                   (!g_auto_load_work && mode == 0 && g_auto_save_work);
        const int selected = script_send(fit ? ID_NC_SELECT_FIT : ID_NC_SELECT, 0);
        if (g_exit_requested.load())
            return 0;
        if (selected != CMD_DONE && fit && g_check_stopped)
            return end_after_stopped_check(mode);
        mode = g_auto_cut_mode.load();
        if ((mode > 4 || g_auto_verify >= 5) && g_nc_end > 0)
            return end_program();
    }
    g_auto_load_work = 0;
    g_auto_select_nc = 0;
    if (g_auto_verify && !g_auto_verify_after) {
        if (g_nc_end == 0 &&
            script_send(ID_NC_CHECK, mode >= 5 || g_auto_verify >= 5 || g_auto_silent ? 1 : 0) != CMD_DONE &&
            g_check_stopped)
            return end_after_stopped_check(mode);
        if ((mode >= 5 && g_nc_end > 0) || (mode == 0 && g_auto_verify >= 5))
            return end_program();
        g_auto_verify = 0;
    }
    if (stopped_between_steps())
        return end_program();
    // A run that a stop request ended is answered: the save of what it cut still follows.
    if (mode == 2 || mode == 3 || mode == 4) {
        run_and_wait(mode == 2 ? ID_RUN_REAL : mode == 3 ? ID_RUN_SKIP : ID_RUN_RESULT);
        if (g_auto_verify && g_nc_end == 0 && !stopped_between_steps())
            script_send(ID_NC_CHECK, g_auto_silent ? 1 : 0);
        if (g_auto_save_work && !stopped_between_steps()) {
            script_send(ID_WORK_SAVE, g_auto_save_work);
            g_auto_save_work = 0;
        }
        g_auto_silent = 0;
        return 0;
    }
    if (mode >= 5) {
        run_and_wait(ID_RUN_RESULT);
        if (g_auto_verify && g_nc_end == 0 && !stopped_between_steps())
            script_send(ID_NC_CHECK, 1);
        if (g_auto_save_work && !stopped_between_steps())
            script_send(ID_WORK_SAVE, g_auto_save_work);
        close_run_log_after_cut();
        return end_program();
    }
    if (g_auto_save_work) {
        if (!stopped_between_steps())
            script_send(ID_WORK_SAVE, g_auto_save_work);
        g_auto_save_work = 0;
        return end_program();
    }
    g_auto_silent = 0;
    return 0;
}

}  // namespace

int script_thread()
{
    const bool script = g_script_pending != 0;
    g_script_pending = 0;
    const int rc = script ? script_run() : automation_sequence();
    // A request that came during the last step (a save, the stock given with a script) is said
    // all the same: the job ends as a stopped one.
    if (!script || g_script_end != SCRIPT_END_STOPPED)
        stopped_between_steps();
    return rc;
}
