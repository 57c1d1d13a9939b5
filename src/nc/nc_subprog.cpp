// Sub-program calls and returns: M98/M198 by name, M98 P through the program index,
// M198 P as a file, and M99. At most four levels; a call that cannot be served is
// skipped (machine-resident macros rely on that) and reported naming the line. The L word
// of a call block runs the called program that many times, as the control does.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "nc/nc_block.h"
#include "defs/lang.h"
#include "nc/nc_fetch.h"
#include "nc/nc_index.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"
#include "defs/run_state.h"
#include "defs/ctl.h"
#include "plat/file.h"
#include "plat/sandbox.h"

// Runs of each level still to come after the current one.
static int s_runs_left[NC_SUBPROG_LEVELS];

static bool depth_ok()
{
    if (g_subprog_depth < NC_SUBPROG_LEVELS)
        return true;
    nc_warn(lang_text("sub-program call nested deeper than %d levels is ignored",
                      "%d段を超えるサブプログラム呼び出しは無視します"), NC_SUBPROG_LEVELS);
    return false;
}

// A name from the NC text stays inside the NC folder: no absolute names, no "..".
static bool name_is_confined(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t next = name.find('/', pos);
        if (next == std::string::npos)
            next = name.size();
        if (name.compare(pos, next - pos, "..") == 0)
            return false;
        pos = next + 1;
    }
    return true;
}

static void enter_level(const char* name, const char* file, uint64_t length, int repeat)
{
    int lv = g_subprog_depth;
    std::snprintf(g_subprog_names[lv], NC_SUBPROG_NAME, "%s", name);
    g_subprog_line_no[lv] = 0;
    g_subprog_read_pos[lv] = 0;
    s_runs_left[lv] = repeat > 1 ? repeat - 1 : 0;
    g_subprog_depth++;
    g_shown_line_no = 0;
    if (g_nc_inner_begin)
        g_nc_inner_begin(file, length);
}

// A program of the same file, read through the program index from its start line.
static void enter_memory_level(int idx, const char* name, int repeat)
{
    int lv = g_subprog_depth;
    g_subprog_in_memory[lv] = 1;
    g_subprog_index[lv] = idx;
    g_subprog_files[lv] = nullptr;
    enter_level(name, nullptr, g_prog_index.lengths[idx], repeat);
    g_subprog_line_no[lv] = static_cast<int>(g_prog_index.line_bases[idx]);
    g_shown_line_no = g_subprog_line_no[lv];
}

// Opens a sub-program file of the NC folder; false when it does not open.
static bool open_sub_file(const char* name, bool report, int repeat)
{
    std::string n(name);
    for (char& c : n)
        if (c == '\\')
            c = '/';
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t' || n.back() == '\r' || n.back() == '\n'))
        n.pop_back();
    if (n.size() >= static_cast<size_t>(NC_SUBPROG_NAME)) {
        nc_warn(lang_text("sub-program name longer than %d characters is ignored",
                          "%d文字を超えるサブプログラム名は無視します"), NC_SUBPROG_NAME - 1);
        return false;
    }
    if (!name_is_confined(n)) {
        nc_warn(lang_text("sub-program %s lies outside the NC folder and is ignored",
                          "サブプログラム %s は NC フォルダの外にあるので無視します"), n.c_str());
        return false;
    }
    std::string path = std::string(g_nc_folder) + n;
    if (plat_is_special_file(path.c_str())) {
        nc_warn(lang_text("sub-program %s is not a regular file; the call is skipped",
                          "サブプログラム %s は通常のファイルではないので呼び出しを飛ばします"), n.c_str());
        return false;
    }
    FILE* f = plat_sandbox_allows(path.c_str()) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!f) {
        if (report)
            nc_warn(lang_text("sub-program %s not found; the call is skipped",
                              "サブプログラム %s が見つからないので呼び出しを飛ばします"), n.c_str());
        return false;
    }
    g_nc_file_called = 1;
    int lv = g_subprog_depth;
    g_subprog_files[lv] = f;
    g_subprog_in_memory[lv] = 0;
    enter_level(n.c_str(), path.c_str(), 0, repeat);
    return true;
}

int nc_call_repeat_count(const char* text)
{
    for (int i = 0; text[i]; i++) {
        char c = text[i];
        if (c == '(' || c == '<') {
            // Comments and program names may hold an L of their own.
            const char* close = std::strchr(text + i + 1, c == '(' ? ')' : '>');
            if (!close)
                return 1;
            i = static_cast<int>(close - text);
            continue;
        }
        if (c != 'L')
            continue;
        int cur = i + 1;
        int count = 1;
        nc_read_word_int(&cur, text, &count);
        if (count > NC_CALL_REPEAT_MAX) {
            nc_warn(lang_text("L%d: a sub-program runs at most %d times; it runs once",
                              "L%d: サブプログラムの繰り返しは最大 %d 回なので1回だけ実行します"),
                    count, NC_CALL_REPEAT_MAX);
            return 1;
        }
        return count > 1 ? count : 1;
    }
    return 1;
}

void nc_call_by_name(const char* name, int repeat)
{
    if (depth_ok())
        open_sub_file(name, true, repeat);
}

void nc_call_by_number(int p, int repeat)
{
    if (!depth_ok())
        return;
    if (!g_no60_bit2) {
        nc_warn(lang_text("M98 P%d needs the program index (NO60_BIT2 = 1); the call is skipped",
                          "M98 P%d にはプログラム索引 (NO60_BIT2 = 1) が必要なので呼び出しを飛ばします"), p);
        return;
    }
    int idx = nc_find_int(p);
    if (idx < 0) {
        nc_warn(lang_text("program O%04d not found; the call is skipped",
                          "プログラム O%04d が見つからないので呼び出しを飛ばします"), p);
        return;
    }
    char name[NC_SUBPROG_NAME];
    std::snprintf(name, sizeof name, p < 1000 ? "O%04d" : "O%d", p);
    enter_memory_level(idx, name, repeat);
}

void nc_call_by_program_name(const char* text)
{
    if (!depth_ok())
        return;
    if (!g_no60_bit2) {
        char name[NC_SUBPROG_NAME];
        std::snprintf(name, sizeof name, "O%s", text);
        open_sub_file(name, true, 1);
        return;
    }
    int idx = nc_find_program(text);
    if (idx < 0) {
        nc_warn(lang_text("program O%.8s not found; the call is skipped",
                          "プログラム O%.8s が見つからないので呼び出しを飛ばします"), text);
        return;
    }
    char name[NC_SUBPROG_NAME];
    std::snprintf(name, sizeof name, "O%s", g_prog_index.names[idx].data());
    enter_memory_level(idx, name, 1);
}

void nc_call_file_number(int p, int repeat)
{
    if (!depth_ok())
        return;
    char name[NC_SUBPROG_NAME];
    std::snprintf(name, sizeof name, "O%d", p);
    if (open_sub_file(name, p >= 1000, repeat))
        return;
    if (p >= 1000)
        return;
    std::snprintf(name, sizeof name, "O%04d", p);
    open_sub_file(name, true, repeat);
}

bool nc_rerun_level()
{
    if (g_subprog_depth < 1)
        return false;
    int lv = g_subprog_depth - 1;
    if (s_runs_left[lv] <= 0)
        return false;
    s_runs_left[lv]--;
    if (g_subprog_in_memory[lv]) {
        int idx = g_subprog_index[lv];
        if (idx < 0 || idx >= g_prog_index.count)
            return false;
        g_subprog_read_pos[lv] = 0;
        g_subprog_line_no[lv] = static_cast<int>(g_prog_index.line_bases[idx]);
        g_shown_line_no = g_subprog_line_no[lv];
        if (lv == 0 && g_nc_inner_begin)
            g_nc_inner_begin(nullptr, g_prog_index.lengths[idx]);
        return true;
    }
    FILE* f = g_subprog_files[lv];
    if (!f || std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    g_subprog_line_no[lv] = 0;
    g_shown_line_no = 0;
    if (lv == 0 && g_nc_inner_begin)
        g_nc_inner_begin((std::string(g_nc_folder) + g_subprog_names[lv]).c_str(), 0);
    return true;
}

// Leaves the current level; follow: the editor goes back to the calling line.
static void leave_level(bool follow)
{
    if (g_subprog_depth < 1)
        return;
    int lv = g_subprog_depth - 1;
    if (!g_subprog_in_memory[lv] && g_subprog_files[lv])
        std::fclose(g_subprog_files[lv]);
    g_subprog_files[lv] = nullptr;
    g_subprog_in_memory[lv] = 0;
    g_subprog_names[lv][0] = 0;
    s_runs_left[lv] = 0;
    g_subprog_depth--;
    g_shown_line_no = nc_current_line_no();
    // The editor goes back to the calling line where it can find it: in the main program or
    // in a program of the same file.
    int d = g_subprog_depth;
    if (follow && g_run_mode > 0 && g_nc_editor_jump && (d == 0 || g_subprog_in_memory[d - 1]))
        g_nc_editor_jump(g_shown_line_no, nc_line_start_offset(d));
    if (g_subprog_depth == 0 && g_nc_inner_end)
        g_nc_inner_end();
}

void nc_return_from_sub()
{
    if (!nc_rerun_level())
        leave_level(true);
}

void nc_close_levels()
{
    while (g_subprog_depth > 0)
        leave_level(false);
    for (int i = 0; i < NC_SUBPROG_LEVELS; i++) {
        if (g_subprog_files[i])
            std::fclose(g_subprog_files[i]);
        g_subprog_files[i] = nullptr;
    }
}
