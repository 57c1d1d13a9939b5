#include "sim/rep_verify.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/util.h"
#include "nc/nc_check.h"
#include "nc/nc_state.h"
#include "nc/nc_time.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/textio.h"
#include "work/bounds.h"

namespace {

constexpr int k_line_size = 1024;
constexpr double k_no_rapid_threshold = 999999999.0;

// Truncation to int; values beyond the int range are clamped (the conversion would be undefined).
int trunc_int(double v)
{
    if (!(v > static_cast<double>(INT_MIN)))
        return v != v ? 0 : INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

int rounded(double v) { return trunc_int(v + 0.5); }

// Two rounded totals added: each may be clamped to the int range, so their sum needs more room.
long long rounded_sum(double a, double b) { return static_cast<long long>(rounded(a)) + rounded(b); }

// " hh:mm:ss" (blank) or "hh:mm:ss"; hours are written in full from 100 on.
void put_clock(FILE* out, long long s, bool blank)
{
    const char* lead = blank ? " " : "";
    const long long h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    if (h < 100)
        std::fprintf(out, "%s%02lld:%02lld:%02lld", lead, h, m, sec);
    else
        std::fprintf(out, "%s%lld:%02lld:%02lld", lead, h, m, sec);
}

// The numbers first..last flagged in used, rising, "%02d" joined by ","; "None" when none is.
void put_list(FILE* out, const uint8_t* used, int first, int last)
{
    bool any = false;
    for (int i = first; used && i <= last; i++) {
        if (!used[i])
            continue;
        std::fprintf(out, any ? ",%02d" : "%02d", i);
        any = true;
    }
    if (!any)
        std::fputs("None", out);
}

void put_offset(FILE* out, int entry)
{
    const double* o = g_work_offsets[entry];
    std::fprintf(out, "(%9.3f,%9.3f,%9.3f,%9.3f,%9.3f)", o[0], o[1], o[2], o[3], o[4]);
}

// The NC file's size; nothing when it cannot be opened.
void put_size(FILE* out)
{
    FILE* f = util_fopen(g_nc_path, "rb");
    if (!f)
        return;
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    if (size < 0)
        return;
    if (size < (1LL << 32))
        std::fprintf(out, "%9u", static_cast<unsigned>(size));
    else
        std::fprintf(out, "%llu", static_cast<unsigned long long>(size));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct ReportState {
    FILE* out;
    bool comma_form;   // the process table in its comma form (after a line of three titles)
};

void put_processes(const ReportState& st)
{
    const NcPathTotals& p = g_path_totals;
    const int count = std::min(p.proc_count, NC_PROCESS_TABLE);
    for (int n = 1; n <= count; n++) {
        const int t = p.proc_tools[n - 1];
        if (st.comma_form)
            std::fprintf(st.out, t < 100 ? "%d,T%02d," : "%d,T%3d,", n, t);
        else
            std::fprintf(st.out, t < 100 ? "%3d | T%02d  |" : "%3d | T%3d |", n, t);
        put_clock(st.out, rounded(p.proc_times[n - 1]), !st.comma_form);
        std::fputc('\n', st.out);
    }
}

// One box value: which box (and whether the common shift is taken off), maximum or minimum, axis.
enum BoxKind { PROG_FEED, MACH_FEED_SHIFTED, MACH_FEED, PROG_ALL, MACH_ALL_SHIFTED, MACH_ALL };

double box_value(int kind, bool max, int axis)
{
    const NcCheckMinMax& m = g_check_minmax;
    const NcCheckBox* boxes[] = {&m.prog_feed, &m.mach_feed, &m.mach_feed,
                                 &m.prog_all,  &m.mach_all,  &m.mach_all};
    double v = max ? boxes[kind]->max[axis] : boxes[kind]->min[axis];
    if (kind == MACH_FEED_SHIFTED || kind == MACH_ALL_SHIFTED)
        v -= g_work_offsets[0][axis];
    return v;
}

// What a keyword writes; arg tells the variants of one kind apart.
enum KeyKind {
    K_LIST_D, K_LIST_H, K_LIST_T, K_LIST_G54, K_LIST_G, K_LIST_M, K_PATH, K_TOTAL, K_LEN, K_PROCESSES,
    K_TOTAL_CLOCK, K_TIME, K_TIME_CLOCK, K_BOX, K_SPINDLE, K_FEED, K_RAPID_THRESHOLD, K_RAPID_RATE,
    K_SIZE, K_LINES, K_OFFSET_G5, K_OFFSET_WK, K_VOLUME
};

struct Keyword {
    std::string word;
    int consumed;
    KeyKind kind;
    int arg;
};

// The keywords in the order they are tried: a longer keyword before every one it begins with.
// "$G5" and "$WK" match only with a digit after them.
const std::vector<Keyword>& keywords()
{
    static const std::vector<Keyword> table = [] {
        std::vector<Keyword> k = {{"$DCODE", 6, K_LIST_D, 0},  {"$HCODE", 6, K_LIST_H, 0},
                                  {"$TCODE", 6, K_LIST_T, 0},  {"$GCODEW", 7, K_LIST_G54, 0},
                                  {"$GCODE", 6, K_LIST_G, 0},  {"$MCODE", 6, K_LIST_M, 0},
                                  {"$NC", 3, K_PATH, 0},       {"$TTL", 4, K_PATH, 1},
                                  {"$CTL", 4, K_PATH, 2},      {"$MTL", 4, K_PATH, 3}};
        // The totals in the order of NcPathTotals: rapid, feed, G00, G01.
        const char* ends = "RF12";
        for (int i = 0; i < 4; i++)
            k.push_back({std::string("$LEN") + ends[i], 5, K_TOTAL, i});
        k.push_back({"$LEN", 4, K_LEN, 0});
        k.push_back({"$EP_INFO", 8, K_PROCESSES, 0});
        for (int i = 0; i < 4; i++)
            k.push_back({std::string("$TIME") + ends[i], 6, K_TOTAL, 4 + i});
        k.push_back({"$TIME", 5, K_TIME, 0});
        for (int i = 0; i < 4; i++)
            k.push_back({std::string("$TIM") + ends[i], 5, K_TOTAL_CLOCK, 4 + i});
        k.push_back({"$TIM", 4, K_TIME_CLOCK, 0});
        // The six box forms of the maxima (BoxKind order), the spindle, the same forms of the
        // minima. arg: form * 8 + axis * 2 + 1 for a maximum.
        static const char* const forms[] = {"2W", "2E", "2", "W", "E", ""};
        for (int max = 1; max >= 0; max--) {
            for (int f = 0; f < 6; f++)
                for (int a = 0; a < 3; a++)
                    k.push_back({std::string(max ? "$MAX" : "$MIN") + char('X' + a) + forms[f],
                                 int(5 + std::strlen(forms[f])), K_BOX, f * 8 + a * 2 + max});
            if (max)
                k.push_back({"$MAXS", 5, K_SPINDLE, 0});
        }
        k.push_back({"$MAXF2", 6, K_FEED, 0});
        k.push_back({"$MAXF", 5, K_FEED, 1});
        k.push_back({"$MINF", 5, K_FEED, 2});
        k.push_back({"$RAPIDFEEDRATE", 14, K_RAPID_THRESHOLD, 0});
        for (int a = 0; a < 3; a++)
            k.push_back({std::string("$RAPIDF") + char('X' + a), 8, K_RAPID_RATE, a});
        k.push_back({"$SIZE", 5, K_SIZE, 0});
        k.push_back({"$LINES", 6, K_LINES, 0});
        k.push_back({"$EXOFS", 6, K_OFFSET_WK, 0});
        k.push_back({"$G5", 5, K_OFFSET_G5, 0});
        k.push_back({"$WK", 5, K_OFFSET_WK, 1});
        k.push_back({"$VOLUME", 7, K_VOLUME, 0});
        return k;
    }();
    return table;
}

void put_number(FILE* out, long long v) { std::fprintf(out, "%7lld", v); }

double total_field(int i)
{
    const NcPathTotals& p = g_path_totals;
    const double fields[] = {p.len_rapid, p.len_feed, p.len_g00, p.len_g01,
                             p.time_rapid, p.time_feed, p.time_g00, p.time_g01};
    return fields[i];
}

// p: the keyword in the template line (the numbered forms read their number there).
void put_value(ReportState& st, const Keyword& k, const char* p)
{
    FILE* out = st.out;
    const NcPathTotals& t = g_path_totals;
    switch (k.kind) {
    case K_LIST_D: put_list(out, g_check_d_used, 1, 999); break;
    case K_LIST_H: put_list(out, g_check_h_used, 1, 999); break;
    case K_LIST_T: put_list(out, g_tool_used, 1, g_max_tool); break;
    case K_LIST_G54:
        // Listed once: a later "$GCODE" leaves them out.
        put_list(out, g_g_usage, 54, 59);
        std::memset(g_g_usage + 54, 0, 6);
        break;
    case K_LIST_G: put_list(out, g_g_usage, 0, NC_USAGE_CODES - 1); break;
    case K_LIST_M: put_list(out, g_m_usage, 0, NC_USAGE_CODES - 1); break;
    case K_PATH: {
        const char* paths[] = {g_nc_path, g_ttl_path, g_ctl_path, g_mtl_path};
        std::fputs(paths[k.arg], out);
        break;
    }
    case K_TOTAL: put_number(out, rounded(total_field(k.arg))); break;
    case K_LEN: put_number(out, rounded_sum(t.len_g01, t.len_g00)); break;
    case K_PROCESSES: put_processes(st); break;
    case K_TOTAL_CLOCK: put_clock(out, rounded(total_field(k.arg)), true); break;
    case K_TIME: put_number(out, rounded_sum(t.time_g01, t.time_g00)); break;
    case K_TIME_CLOCK: put_clock(out, rounded_sum(t.time_g01, t.time_g00), true); break;
    case K_BOX: std::fprintf(out, "%9.3f", box_value(k.arg / 8, k.arg & 1, k.arg / 2 % 4)); break;
    case K_SPINDLE: std::fprintf(out, "%8d", trunc_int(g_check_max_spindle)); break;
    case K_FEED: {
        const double feeds[] = {g_check_max_cut_feed, g_check_max_feed, g_check_min_feed};
        put_number(out, trunc_int(feeds[k.arg]));
        break;
    }
    case K_RAPID_THRESHOLD:
        if (g_check_switches.rapid_feed_threshold == k_no_rapid_threshold)
            std::fputs("NO", out);
        else
            put_number(out, trunc_int(g_check_switches.rapid_feed_threshold));
        break;
    case K_RAPID_RATE: put_number(out, trunc_int(g_machine_def.rapid[k.arg])); break;
    case K_SIZE: put_size(out); break;
    case K_LINES: std::fprintf(out, "%8d", g_check_line_count); break;
    case K_OFFSET_G5:
        // G54 to G59 are entries 1 to 6; another digit names nothing.
        if (p[3] >= '4')
            put_offset(out, p[3] - '3');
        break;
    case K_OFFSET_WK: {
        // "$EXOFS" is entry 0; "$WK" names its entry, and a number beyond the table nothing.
        long n = 0;
        for (const char* d = p + 3; k.arg && is_digit(*d) && n < CTL_WORK_OFFSETS; d++)
            n = n * 10 + (*d - '0');
        if (n < CTL_WORK_OFFSETS)
            put_offset(out, static_cast<int>(n));
        break;
    }
    case K_VOLUME:
        work_removed_volume();
        std::fprintf(out, "%.3f", g_removed_volume);
        break;
    }
}

// Writes the value of the keyword at p (which starts with "$") and returns the number of bytes
// it takes; a "$" that is no keyword writes nothing and takes itself and the character after it.
size_t put_keyword(ReportState& st, const char* p)
{
    for (const Keyword& k : keywords()) {
        // Another controller product has no "$GCODEW": it reads as "$GCODE" and a letter.
        if (k.kind == K_LIST_G54 && g_product != 0)
            continue;
        const bool numbered = k.kind == K_OFFSET_G5 || (k.kind == K_OFFSET_WK && k.arg);
        if (std::strncmp(p, k.word.c_str(), k.word.size()) != 0 || (numbered && !is_digit(p[3])))
            continue;
        put_value(st, k, p);
        return static_cast<size_t>(k.consumed);
    }
    // Never split a double-byte character of the text that follows.
    return p[1] && enc_is_lead_byte(static_cast<unsigned char>(p[1])) && p[2] ? 3 : 2;
}

void write_fixed_text(FILE* out)
{
    const NcPathTotals& t = g_path_totals;
    const bool en = g_english_ui != 0;
    // The machine axes that the controller's letters assign to X, Y and Z.
    int axis[3];
    for (int a = 0; a < 3; a++) {
        axis[a] = a;
        for (int j = 0; j < 3; j++)
            if (g_axis_letters[j] == 'X' + a)
                axis[a] = j;
    }
    const NcCheckBox& b = g_check_minmax.mach_all;
    std::fprintf(out,
                 en ? "<<< \"%s\" Cutting Information >>>\n" : enc_sjis("<<< \"%s\" の加工情報出力 >>>\n"),
                 g_nc_path);
    std::fputs(en ? enc_sjis("※:\"verify_form.def\" is not found.\n")
                  : enc_sjis("※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n"),
               out);
    std::fprintf(out, en ? "Length of Rapid Path:%7d\n" : enc_sjis("早送り長さ:%7d\n"), rounded(t.len_g00));
    std::fprintf(out, en ? "Length of Feed Path:%7d\n" : enc_sjis("切削送り長さ:%7d\n"), rounded(t.len_g01));
    std::fprintf(out, en ? "Time:%7lld\n" : enc_sjis("全加工時間:%7lld\n"), rounded_sum(t.time_g01, t.time_g00));
    std::fprintf(out, en ? "Maximum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n" : enc_sjis("最大 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n"),
                 b.max[axis[0]], b.max[axis[1]], b.max[axis[2]]);
    std::fprintf(out, en ? "Minimum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n" : enc_sjis("最小 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n"),
                 b.min[axis[0]], b.min[axis[1]], b.min[axis[2]]);
}

}  // namespace

std::string rep_verify_report_path()
{
    std::string name;
    if (g_settings.naming_mode_verify == 2) {
        // The extension is the last "." of the file name and what follows it.
        const char* sep = plat_last_separator(g_nc_path);
        const char* dot = std::strrchr(sep ? sep + 1 : g_nc_path, '.');
        name.assign(g_nc_path, dot ? static_cast<size_t>(dot - g_nc_path) : std::strlen(g_nc_path));
        name += "_verify.";
    } else {
        name = util_path_join_text(g_dir_verify, "verify.");
    }
    // A name that does not fit is refused and said when the report is opened.
    return name + g_settings.verify_suffix;
}

void rep_verify_write(FILE* tpl, FILE* out)
{
    if (!tpl) {
        write_fixed_text(out);
        return;
    }
    ReportState st{out, false};
    char line[k_line_size];
    bool split = false;
    int commas = 0;
    while (plat_read_line(tpl, line, sizeof line, &split)) {
        const size_t len = std::strlen(line);
        commas += static_cast<int>(std::count(line, line + len, ','));
        size_t pos = 0;
        while (pos < len) {
            const char* dollar = std::strchr(line + pos, '$');
            if (!dollar) {
                std::fwrite(line + pos, 1, len - pos, out);
                break;
            }
            std::fwrite(line + pos, 1, static_cast<size_t>(dollar - (line + pos)), out);
            pos = std::min(len, static_cast<size_t>(dollar - line) + put_keyword(st, dollar));
            // A keyword that ends the template line (or takes its line end) still ends the report
            // line; the piece of a long line goes on in the next piece.
            if (pos == len && !split)
                std::fputc('\n', out);
        }
        if (!split) {
            st.comma_form = commas == 2;
            commas = 0;
        }
    }
}

bool rep_write_verify_report(std::string* path)
{
    *path = rep_verify_report_path();
    FILE* out = util_open_output_file(g_settings.create_mode_verify, path->c_str(), g_dir_verify, 1);
    if (!out)
        return false;
    FILE* tpl = util_fopen("verify_form.def", "r");
    if (!tpl) {
        const std::string in_prog = std::string(g_prog_dir) + "verify_form.def";
        if (in_prog.size() < UTIL_PATH_SIZE)
            tpl = util_fopen(in_prog.c_str(), "r");
    }
    rep_verify_write(tpl, out);
    if (tpl)
        std::fclose(tpl);
    return util_close_output_file(out, 1);
}
