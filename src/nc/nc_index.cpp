/*
 * Scans the NC file into one text buffer and records the sub-programs it finds, for lookup by
 * number or by name. nc_index_programs first compares file time, size and a hash of the REPLACE
 * table with those stored in g_prog_index, and leaves the index alone when they agree. Otherwise
 * each line goes through nc_replace_words and a three-state scan, which pairs an O word with the
 * M99 or RTS that closes it. The lookups read only the finished index, while nc_search_seq_no
 * works on g_block_text alone.
 */
#include "nc/nc_index.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "nc/nc_fetch.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "plat/sandbox.h"
#include "plat/textio.h"

NcProgIndex g_prog_index;

void nc_index_forget()
{
    g_prog_index = NcProgIndex{};
}

// A fingerprint of the REPLACE table: the index text depends on it.
static uint64_t replace_key()
{
    // An FNV-1a hash, started with the replace type so that a change of type alone also gives a
    // new key.
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(g_replace_type);
    auto mix = [&](const char* p, int n) {
        for (int i = 0; i < n; i++)
            h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
        // A separator after each string, so that "AB", "C" and "A", "BC" do not hash the same
        // bytes.
        h = (h ^ 0xffu) * 1099511628211ull;
    };
    for (int e = 0; e < g_replace_count && e < CTL_REPLACE_MAX; e++) {
        if (g_replace_from[e])
            mix(g_replace_from[e], g_replace_from_len[e]);
        if (g_replace_to[e])
            mix(g_replace_to[e], g_replace_to_len[e]);
    }
    return h;
}

static bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first word of a line: the first letter, "(", ";" or line end, with a leading
// sequence number stepped over; null when the line holds none.
static const char* first_word(const char* line)
{
    const char* p = line;
    // Blanks, digits and signs are passed over, so "N100 O1234" yields "O1234".
    while (*p && !is_letter(*p) && *p != '(' && *p != ';' && *p != '\n')
        p++;
    if (*p != 'N' && *p != 'n')
        return *p ? p : nullptr;
    p++;
    while (*p && !is_letter(*p) && *p != '(' && *p != '\n')
        p++;
    return *p ? p : nullptr;
}

// The number of a word, held to the int range: an over-long number must not wrap round
// into a small one (M4294967326 is no M30).
static int word_number(const char* digits)
{
    long v = std::strtol(digits, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

static int m_number(const char* w)
{
    if (*w != 'M' && *w != 'm')
        return -1;
    // A digit must follow directly, so a word such as MSG is not taken for an M code.
    if (w[1] < '0' || w[1] > '9')
        return -1;
    return word_number(w + 1);
}

void nc_index_programs()
{
    std::error_code ec;
    std::filesystem::path path(g_nc_path);
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return;
    int64_t t = static_cast<int64_t>(time.time_since_epoch().count());
    int64_t size = static_cast<int64_t>(std::filesystem::file_size(path, ec));
    uint64_t key = replace_key();
    if (t == g_prog_index.file_time && size == g_prog_index.file_size && key == g_prog_index.replace_key)
        return;
    // The index holds the whole file in memory; a file beyond this is run without it.
    constexpr int64_t max_size = int64_t{1} << 30;
    if (ec || size > max_size) {
        nc_warn(lang_text("NC file too large for the program index; sub-program calls by number are skipped",
                          "NC ファイルがプログラム索引には大きすぎるので、番号によるサブプログラム呼び出しを飛ばします"));
        return;
    }
    FILE* f = plat_sandbox_allows(g_nc_path) ? std::fopen(g_nc_path, "rb") : nullptr;
    if (!f)
        return;
    // The scan appends to the vectors and adds to the counters, so it must start from an empty
    // index.
    nc_index_forget();
    NcProgIndex& ix = g_prog_index;
    ix.file_time = t;
    ix.file_size = size;
    ix.replace_key = key;
    ix.text.reserve(static_cast<size_t>(size > 0 ? size : 0) + 1);

    int state = 0;  // 0 main program, 1 between programs, 2 inside a sub-program
    uint32_t line_no = 0;
    int cur_number = 0;
    std::vector<char> cur_name;
    uint32_t cur_start = 0, cur_base = 0, cur_length = 0;
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        // A NUL in the file becomes a blank, because NUL marks the line ends in the stored text.
        while ((c = plat_text_getc(f)) != EOF && c != '\n')
            line += static_cast<char>(c == 0 ? ' ' : c);
        more = c != EOF;
        // A last line without a newline is still indexed, but the empty rest after a final newline
        // is not counted as a line.
        if (!more && line.empty())
            break;
        line_no++;
        // Taken before REPLACE changes the line, so main_length measures the file's own
        // characters, with one for the line end.
        uint32_t raw_length = static_cast<uint32_t>(line.size()) + 1;
        nc_replace_words(line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (char& ch : line)
            if (ch == '\r')
                ch = 0;
        uint32_t offset = static_cast<uint32_t>(ix.text.size());
        ix.text.insert(ix.text.end(), line.begin(), line.end());
        ix.text.push_back(0);
        uint32_t length = static_cast<uint32_t>(line.size()) + 1;
        if (ix.count == 0 && state == 0)
            ix.main_length += raw_length;

        const char* w = first_word(line.c_str());
        int m = w ? m_number(w) : -1;
        // An O word counts only once the main program has ended, so a program number at the head
        // of the file opens no entry. A second O before the closing M99 starts the record afresh.
        if (w && (*w == 'O' || *w == 'o') && state != 0) {
            if (g_product == 1) {
                cur_name.assign(5, 0);
                for (int i = 0; i < 4 && w[1 + i]; i++)
                    cur_name[i] = w[1 + i];
                nc_cut_token(cur_name.data(), 4);
            } else {
                cur_number = word_number(w + 1);
            }
            cur_start = offset;
            cur_length = length;
            cur_base = line_no - 1;
            state = 2;
        } else if (m == 30 || m == 2) {
            state = 1;
        } else if (state == 2 && (m == 99 || (g_product == 1 && w && std::strncmp(w, "RTS", 3) == 0))) {
            cur_length += length;
            // The five vectors grow together, so one index fits all of them. Without an OSP name
            // five NULs are stored, which nc_find_program skips as empty.
            ix.numbers.push_back(cur_number);
            ix.names.push_back(cur_name.empty() ? std::vector<char>(5, 0) : cur_name);
            ix.starts.push_back(cur_start);
            ix.line_bases.push_back(cur_base);
            ix.lengths.push_back(cur_length);
            ix.count++;
            state = 1;
        } else {
            cur_length += length;
        }
    }
    std::fclose(f);
}

int nc_find_int(int number)
{
    // With duplicate numbers the first program in the file wins.
    for (int i = 0; i < g_prog_index.count; i++)
        if (g_prog_index.numbers[i] == number)
            return i;
    return -1;
}

int nc_find_program(const char* name)
{
    for (int i = 0; i < g_prog_index.count; i++) {
        const char* stored = g_prog_index.names[i].data();
        size_t n = std::strlen(stored);
        // An empty stored name has to be excluded, since comparing zero characters would match
        // every call.
        if (n > 0 && std::strncmp(stored, name, n) == 0)
            return i;
    }
    return -1;
}

int nc_search_seq_no()
{
    const char* n = std::strchr(g_block_text, 'N');
    const char* paren = std::strchr(g_block_text, '(');
    // An N inside a leading comment is no sequence number: "(NEXT) N20" continues after the
    // bracket and finds N20. An unclosed bracket leaves no match.
    if (n && paren && paren < n) {
        const char* close = std::strchr(paren, ')');
        n = close ? std::strchr(close, 'N') : nullptr;
    }
    if (!n)
        return 1;
    bool hit = false;
    if (g_product == 0) {
        // Compared as numbers, so N0100 matches a search for 100.
        hit = std::strtol(n + 1, nullptr, 10) == g_seq_search;
    } else if (g_product == 1) {
        size_t len = std::strlen(g_seq_label);
        hit = len > 0 && std::strncmp(n + 1, g_seq_label, len) == 0;
    }
    if (!hit)
        return 1;
    g_seq_search = -1;
    return 0;
}
