/*
 * Judges one NC line at a time: whether block skip passes it over, whether it holds a disallowed
 * character or a second decimal point, and where a token ends. Comment text goes either to a
 * directive, which clears the per-process state and asks for a work file at each process, or to
 * the tool hook. Results leave through shared run state as well as return values.
 */
#include "nc/nc_text.h"

#include <cstdio>
#include <cstring>

#include "defs/ctl.h"
#include "defs/run_state.h"
#include "defs/tool.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_time.h"

int g_save_work_each_proc = 0;
char g_snap_base[NC_SNAP_BASE_SIZE] = {};

bool nc_block_skip_active()
{
    for (int i = 0; i < 10; i++)
        if (g_block_skip_switches[i])
            return true;
    return g_block_skip_any != 0;
}

int nc_block_skip()
{
    if (g_block_text[0] != '/')
        return 0;
    char c = g_block_text[1];
    // Switches 0 and 1 both serve a slash without a digit from 2 to 9: "/X10" and "/1X10" obey
    // either one, while "/3X10" asks switch 3 alone.
    bool plain = g_block_skip_switches[0] || g_block_skip_switches[1];
    if (c >= '2' && c <= '9')
        return g_block_skip_switches[c - '0'] ? 1 : 0;
    return plain ? 1 : 0;
}

static bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

int nc_code_check(const char* line, int* column)
{
    int len = static_cast<int>(std::strlen(line));
    for (int k = 0; k < 2 && len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'); k++)
        len--;
    bool in_comment = false;
    int points = 0;
    for (int i = 0; i < len; i++) {
        char c = line[i];
        if (in_comment) {
            if (c != ')')
                continue;
            in_comment = false;
        } else if (c == '(') {
            in_comment = true;
        }
        bool digit = c >= '0' && c <= '9';
        // Comment text is held to the character list too, brackets included; just the point count
        // below leaves comments out.
        if (g_check_chars && g_check_chars_len > 0 && !digit &&
            !std::memchr(g_check_chars, c, static_cast<size_t>(g_check_chars_len))) {
            g_nc_end = 4;
            g_code_check_char = c;
            *column = i + 1;
            return 1;
        }
        if (in_comment)
            continue;
        // A capital letter or "#" starts a new number. In "X1.5.2" the second point brings the
        // count to 2 and reports column 5, while "X1.5Y2.5" passes because Y resets it.
        if (is_upper(c) || c == '#')
            points = 0;
        else if (c == '.' && ++points >= 2) {
            g_nc_end = 5;
            g_code_check_char = c;
            *column = i + 1;
            return 1;
        }
    }
    return 0;
}

void nc_cut_token(char* text, int max)
{
    for (int i = 0; i < max && text[i]; i++) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) {
            text[i] = 0;
            return;
        }
    }
}

void (*g_nc_process_restart_hook)() = nullptr;

// Starts a new work file per tool process from here on.
static void nc_comment_save_work()
{
    if (g_nc_process_restart_hook)
        g_nc_process_restart_hook();
    g_process_index = 0;
    std::memset(g_process_cut, 0, sizeof g_process_cut);
    std::memset(g_path_totals.proc_tools, 0, sizeof g_path_totals.proc_tools);
    g_path_totals.proc_tools[0] = g_cur_tool_no;
    g_save_work_each_proc = 1;
    std::strncpy(g_snap_base, g_nc_path, NC_SNAP_BASE_SIZE - 1);
    // strncpy writes no terminator when the path fills the buffer.
    g_snap_base[NC_SNAP_BASE_SIZE - 1] = 0;
    char* dot = std::strrchr(g_snap_base, '.');
    char* sep = std::strrchr(g_snap_base, '/');
    char* bsl = std::strrchr(g_snap_base, '\\');
    if (bsl > sep)
        sep = bsl;
    // Only a dot behind the last separator starts an extension, so "nc.d/part" stays whole and
    // "nc.d/part.nc" loses ".nc".
    if (dot && (!sep || dot > sep))
        *dot = 0;
}

void nc_comment_directive(const char* comment)
{
    if (g_run_mode == 0)
        return;
    const char* p = comment;
    if (*p == ' ')
        p++;
    if (std::strncmp(p, "VELMOR:", 7) != 0)
        return;
    p += 7;
    // Only the beginning is compared, so a closing bracket or further text behind the directive
    // does no harm.
    if (std::strncmp(p, "SAVE WORK AT EACH PROCESS", 25) == 0 ||
        std::strncmp(p, "SAVE ZEV AT EACH PROCESS", 24) == 0)
        nc_comment_save_work();
}

void nc_comment_tool(const char* block)
{
    if (!g_nc_comment_tools || !g_nc_comment_tool_hook || nc_reader_active())
        return;
    // The module may write into what it is given.
    char text[NC_BLOCK_SIZE];
    std::snprintf(text, sizeof text, "%s", block);
    g_nc_comment_tool_hook(text);
}
