/*
 * Brings the next NC block into g_block_text from the main file, a sub-program file, the in-memory
 * program index or a reader plug-in. nc_fetch_block has read_level_line deliver a line of the
 * level named by g_subprog_depth, then applies length check, word replacement, code check, block
 * skip and sequence search in that order. Rejected lines are passed over inside its loop, while
 * the end of a level or of the input returns 0. The text, its length and the line counters are
 * globals, and nc_open_input must have opened a file unless a plug-in is active.
 */
#include "nc/nc_fetch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "nc/nc_block.h"
#include "nc/nc_index.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "plat/file.h"
#include "plat/sandbox.h"
#include "plat/textio.h"

// Optional hooks that may stay null; they are called here only while g_run_mode is above 0.
void (*g_nc_editor_step)(int32_t line) = nullptr;
void (*g_nc_editor_jump)(int32_t line, int32_t offset) = nullptr;

// Start of the line last read per level (0 the main program).
static int32_t s_line_start[NC_SUBPROG_LEVELS + 1];

int32_t nc_line_start_offset(int depth)
{
    // Depth 0 is the main program, and depth d belongs to index d - 1 of the g_subprog arrays. A
    // depth outside the table gives 0.
    return depth >= 0 && depth <= NC_SUBPROG_LEVELS ? s_line_start[depth] : 0;
}

// Reads one whole line (its line feed included) into buf; a CR alone ends a line as an LF does
// (and stands as one). A line longer than NC_MAX_LINE characters is consumed whole and reported
// through *too_long, so that its words are never torn into two blocks. NUL bytes become blanks.
// -1 at end of file.
static int read_line(FILE* f, char* buf, bool* too_long)
{
    *too_long = false;
    int len = 0;
    int c;
    bool any = false;
    while ((c = plat_text_getc(f)) != EOF) {
        any = true;
        if (c == 0)
            c = ' ';
        // Room for NC_MAX_LINE characters and the line feed. With the terminator, buf must hold
        // NC_MAX_LINE + 2 bytes.
        if (len < NC_MAX_LINE + 1)
            buf[len++] = static_cast<char>(c);
        else if (c != '\n')
            *too_long = true;
        if (c == '\n')
            break;
    }
    // An empty line still has its line feed and returns 1; only a read that gets no character at
    // all is the end of the file.
    if (!any)
        return -1;
    // A line of NC_MAX_LINE + 1 characters without its line feed is too long as well.
    if (len == NC_MAX_LINE + 1 && buf[len - 1] != '\n')
        *too_long = true;
    buf[len] = 0;
    return len;
}

// Type 0 replaces every occurrence in one scan from left to right. The other types go through the
// table once and replace the first occurrence of each entry, so later entries see the results of
// earlier ones.
void nc_replace_words(std::string& line)
{
    if (g_replace_count <= 0)
        return;
    int count = g_replace_count < CTL_REPLACE_MAX ? g_replace_count : CTL_REPLACE_MAX;
    auto matches = [&](const std::string& s, size_t pos, int e) {
        size_t n = static_cast<size_t>(g_replace_from_len[e]);
        // An empty search text must not match: the scan would stay at the same position for ever.
        return n > 0 && pos + n <= s.size() && std::memcmp(s.data() + pos, g_replace_from[e], n) == 0;
    };
    if (g_replace_type == 0) {
        std::string out;
        size_t pos = 0;
        while (pos < line.size()) {
            int hit = -1;
            // The first matching entry wins, and its replacement is not scanned again. With A to B
            // and B to C, "AB" becomes "BC" here, while the table pass below turns it into "CB".
            for (int e = 0; e < count && hit < 0; e++)
                if (g_replace_from[e] && matches(line, pos, e))
                    hit = e;
            if (hit < 0) {
                out += line[pos++];
                continue;
            }
            out.append(g_replace_to[hit] ? g_replace_to[hit] : "", static_cast<size_t>(g_replace_to_len[hit]));
            pos += static_cast<size_t>(g_replace_from_len[hit]);
        }
        line.swap(out);
        return;
    }
    for (int e = 0; e < count; e++) {
        if (!g_replace_from[e] || g_replace_from_len[e] <= 0)
            continue;
        size_t at = line.find(g_replace_from[e], 0, static_cast<size_t>(g_replace_from_len[e]));
        if (at == std::string::npos)
            continue;
        line.replace(at, static_cast<size_t>(g_replace_from_len[e]), g_replace_to[e] ? g_replace_to[e] : "",
                     static_cast<size_t>(g_replace_to_len[e]));
    }
}

// End of the main input: queued moves are still handed out.
static void end_of_input()
{
    g_incremental = 0;
    // A GOTO search still running at the end of the input can no longer succeed, so it is reported
    // and switched off.
    if (g_seq_search != -1) {
        nc_warn(lang_text("GOTO target N%d not found", "GOTO の飛び先 N%d が見つかりません"), g_seq_search);
        g_seq_search = -1;
    }
    g_nc_eof = 1;
    // State 1 means that cycle points are still queued; state 2 means that nothing is left to hand
    // out.
    if (g_cycle_points == 0) {
        g_nc_eof = 2;
        if (g_product == 11)
            nc_set_rotary_wrap(0);
    }
}

// Reads the next line of the current level into g_block_text. 1 = a line, 0 = none this
// call (a sub-program level ended), -1 = end of input.
static int read_level_line(bool* too_long, bool* from_memory)
{
    *too_long = false;
    *from_memory = false;
    int depth = g_subprog_depth;
    if (depth == 0) {
        if (!g_nc_file)
            return -1;
        long at = std::ftell(g_nc_file);
        int len = read_line(g_nc_file, g_block_text, too_long);
        if (len < 0)
            return -1;
        // Progress is measured by file position and not by len, because an overlong line consumes
        // more bytes than the buffer keeps.
        long after = std::ftell(g_nc_file);
        if (g_nc_main_add && at >= 0 && after > at)
            g_nc_main_add(after - at);
        // A failed ftell, or an offset beyond 32 bits, is recorded as 0.
        s_line_start[0] = at >= 0 && at <= INT32_MAX ? static_cast<int32_t>(at) : 0;
        g_line_no++;
        // g_block_line_no stands still while g_comp_state is not 0, whereas g_shown_line_no
        // follows each line read.
        if (g_comp_state == 0)
            g_block_line_no = g_line_no;
        g_shown_line_no = g_line_no;
        g_line_len = len;
        if (g_run_mode > 0 && g_nc_editor_step)
            g_nc_editor_step(g_line_no);
        return 1;
    }
    int lv = depth - 1;
    if (g_subprog_in_memory[lv]) {
        int idx = g_subprog_index[lv];
        // An index outside the program table ends the level instead of reading past the table.
        if (idx < 0 || idx >= g_prog_index.count) {
            nc_return_from_sub();
            return 0;
        }
        uint32_t start = g_prog_index.starts[idx];
        uint32_t length = g_prog_index.lengths[idx];
        if (g_subprog_read_pos[lv] >= length) {
            // An in-memory program has no end of file: its length bounds it.
            nc_warn(lang_text("program %s ends without M99",
                              "プログラム %s が M99 なしで終わっています"), g_subprog_names[lv]);
            nc_return_from_sub();
            return 0;
        }
        const uint32_t read_pos = g_subprog_read_pos[lv];
        const char* p = g_prog_index.text.data() + start + read_pos;
        // Each line of the indexed text ends in a NUL, so strlen gives one line and the extra 1
        // steps over the NUL. The position advances by the full length before the cut below, so
        // the rest of an overlong line is not read as a line of its own.
        size_t len = std::strlen(p);
        g_subprog_read_pos[lv] += static_cast<uint32_t>(len) + 1;
        s_line_start[depth] = static_cast<int32_t>(start + read_pos);
        if (len > static_cast<size_t>(NC_MAX_LINE)) {
            *too_long = true;
            len = NC_MAX_LINE;
        }
        std::memcpy(g_block_text, p, len);
        g_block_text[len] = '\n';
        g_block_text[len + 1] = 0;
        g_line_len = static_cast<int>(len) + 1;
        // Only the first sub-program level counts towards this progress; deeper levels add
        // nothing.
        if (depth == 1 && g_nc_inner_add)
            g_nc_inner_add(g_line_len);
        g_subprog_line_no[lv]++;
        g_shown_line_no = g_subprog_line_no[lv];
        if (g_comp_state == 0)
            g_block_line_no = g_subprog_line_no[lv];
        // The editor shows the whole file: it jumps to the program's first line, then steps.
        if (g_run_mode > 0) {
            if (read_pos == 0 && g_nc_editor_jump)
                g_nc_editor_jump(g_subprog_line_no[lv], s_line_start[depth]);
            else if (read_pos != 0 && g_nc_editor_step)
                g_nc_editor_step(g_subprog_line_no[lv]);
        }
        *from_memory = true;
        return 1;
    }
    FILE* f = g_subprog_files[lv];
    long at = f ? std::ftell(f) : -1;
    int len = f ? read_line(f, g_block_text, too_long) : -1;
    if (len < 0) {
        // When nc_rerun_level returns true the level is left open and this call delivers no line.
        // Otherwise the file is closed and the level removed.
        if (nc_rerun_level())
            return 0;
        if (f)
            std::fclose(f);
        // The slot is emptied so that the closed handle is not used again, and before the depth
        // drops to the calling level.
        g_subprog_files[lv] = nullptr;
        g_subprog_line_no[lv] = 0;
        g_subprog_names[lv][0] = 0;
        g_subprog_depth--;
        g_shown_line_no = nc_current_line_no();
        if (g_subprog_depth == 0 && g_nc_inner_end)
            g_nc_inner_end();
        return 0;
    }
    if (depth == 1 && g_nc_inner_add)
        g_nc_inner_add(int64_t(len) + 1);
    s_line_start[depth] = at >= 0 && at <= INT32_MAX ? static_cast<int32_t>(at) : 0;
    g_subprog_line_no[lv]++;
    g_shown_line_no = g_subprog_line_no[lv];
    if (g_comp_state == 0)
        g_block_line_no = g_subprog_line_no[lv];
    g_line_len = len;
    return 1;
}

// REPLACE on g_block_text; false (reported) when the result is longer than a line.
static bool replace_in_block()
{
    std::string line(g_block_text, static_cast<size_t>(g_line_len));
    nc_replace_words(line);
    // The line feed does not count towards the limit, so a body of exactly NC_MAX_LINE characters
    // is still accepted.
    size_t body = line.size();
    if (body > 0 && line[body - 1] == '\n')
        body--;
    if (body > static_cast<size_t>(NC_MAX_LINE)) {
        nc_warn(lang_text("line longer than %d characters after REPLACE is ignored",
                          "REPLACE の後で %d 文字を超える行は無視します"), NC_MAX_LINE);
        return false;
    }
    std::memcpy(g_block_text, line.data(), line.size());
    g_block_text[line.size()] = 0;
    g_line_len = static_cast<int>(line.size());
    return true;
}

// Leaves the text with a single line feed at its end and sets g_line_len to match: "X1" followed
// by CR LF, by CR or by nothing becomes "X1" and LF, and an empty text becomes a lone LF.
static void normalise_line_end()
{
    int len = static_cast<int>(std::strlen(g_block_text));
    if (len > 0 && g_block_text[len - 1] == '\n') {
        if (len > 1 && g_block_text[len - 2] == '\r') {
            g_block_text[len - 2] = '\n';
            g_block_text[len - 1] = 0;
            len--;
        }
    } else if (len <= NC_MAX_LINE) {
        if (len > 0 && g_block_text[len - 1] == '\r')
            len--;
        g_block_text[len] = '\n';
        g_block_text[len + 1] = 0;
        len++;
    }
    g_line_len = len;
}

// One move from the reader plug-in; its output text stands as the block text (shown, and
// read by the stop decision and the reports).
static int fetch_from_reader()
{
    if (!g_nc_reader.move(&g_plugin_move)) {
        end_of_input();
        return 0;
    }
    g_plugin_blocks++;
    g_plugin_line_no = g_plugin_move.line;
    g_line_no = g_plugin_move.line != 0 ? g_plugin_move.line : g_line_no + 1;
    if (g_comp_state == 0)
        g_block_line_no = g_line_no;
    g_shown_line_no = g_line_no;
    // Ends the text inside its array whatever the plug-in wrote, so strlen cannot run past it.
    g_plugin_move.text[sizeof g_plugin_move.text - 1] = 0;
    size_t len = std::strlen(g_plugin_move.text);
    // Plug-in text that is too long is cut, whereas an overlong file line is dropped.
    if (len > static_cast<size_t>(NC_MAX_LINE))
        len = NC_MAX_LINE;
    std::memcpy(g_block_text, g_plugin_move.text, len);
    g_block_text[len] = 0;
    normalise_line_end();
    // A reader's moves are data from the first one on: there is no EOR line to wait for.
    g_in_data = 1;
    return 1;
}

// Returns 1 when g_block_text holds a block to run. 0 does not have to mean the end of the input:
// a finished level, a code-check hit or a sequence search still under way return it too.
int nc_fetch_block()
{
    // After a halt the block already in g_block_text is handed out once more without reading, and
    // the flag is cleared so that this happens only once.
    if (g_run_halted) {
        g_run_halted = 0;
        return 1;
    }
    if (nc_reader_active())
        return fetch_from_reader();
    for (;;) {
        bool too_long = false, from_memory = false;
        int r = read_level_line(&too_long, &from_memory);
        if (r < 0) {
            end_of_input();
            return 0;
        }
        if (r == 0)
            return 0;
        // Dropped before the replacement and the checks, which would otherwise work on a line cut
        // in the middle.
        if (too_long) {
            nc_warn(lang_text("line longer than %d characters is ignored",
                              "%d 文字を超える行は無視します"), NC_MAX_LINE);
            continue;
        }
        if (g_replace_count > 0 && !from_memory && !replace_in_block())
            continue;
        // A hit stops the fetch with the line still in g_block_text, its end normalised, and the
        // column in g_code_check_column.
        if (g_code_check && nc_code_check(g_block_text, &g_code_check_column)) {
            normalise_line_end();
            return 0;
        }
        if (nc_block_skip_active() && nc_block_skip())
            continue;
        break;
    }
    normalise_line_end();
    // -1 means that no sequence number is being searched for. During a search the line counts as a
    // block only when nc_search_seq_no returns 0.
    if (g_seq_search == -1)
        return 1;
    return nc_search_seq_no() == 0 ? 1 : 0;
}

// The previous input is closed first, and path and folder are recorded even when the open then
// fails.
bool nc_open_input(const char* path)
{
    nc_close_input();
    // strncpy writes no terminator when the path fills the buffer, so the last byte is set by
    // hand.
    std::strncpy(g_nc_path, path, RUN_PATH_SIZE - 1);
    g_nc_path[RUN_PATH_SIZE - 1] = 0;
    std::strncpy(g_nc_folder, path, sizeof g_nc_folder - 1);
    g_nc_folder[sizeof g_nc_folder - 1] = 0;
    // The folder keeps its slash: "jobs/a.nc" gives "jobs/", and a bare file name gives an empty
    // folder.
    char* sep = std::strrchr(g_nc_folder, '/');
    if (sep)
        sep[1] = 0;
    else
        g_nc_folder[0] = 0;
    // Tested before fopen, because opening a pipe can block until its other end is opened.
    if (plat_is_special_file(path)) {
        nc_warn(lang_text("NC file %s is not a regular file: it is not read",
                          "NC ファイル %s は通常のファイルではないので読みません"), path);
        return false;
    }
    // A path refused by the sandbox ends like a file that cannot be opened. Binary mode keeps the
    // ftell offsets equal to byte positions.
    g_nc_file = plat_sandbox_allows(path) ? std::fopen(path, "rb") : nullptr;
    if (!g_nc_file)
        return false;
    if (g_no60_bit2)
        nc_index_programs();
    return true;
}

void nc_close_input()
{
    // Works with nothing open as well, since the main file is tested for null, so nc_open_input
    // can call it every time.
    nc_close_levels();
    if (g_nc_file)
        std::fclose(g_nc_file);
    g_nc_file = nullptr;
}

bool nc_is_eor_line()
{
    // An end-of-record character of 0 or blank switches the test off; otherwise an empty text or
    // each line starting with a blank would match.
    if (g_eor_char == 0 || g_eor_char == ' ')
        return false;
    return g_block_text[0] == g_eor_char || (g_block_text[0] == ' ' && g_block_text[1] == g_eor_char);
}
