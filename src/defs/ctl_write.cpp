// Controller definition offset write-back: the D/H tables or the work offsets are
// written into the controller file in place of their MEMORY lines, entries that had no
// line are appended, every other line is kept byte for byte, and the previous file is
// kept as ".bak".
//
// The file is only replaced once the new text is complete on the disk: P is read whole,
// the new text goes to P.new, then P becomes P.bak and P.new becomes P. When a step
// fails the original P stays (or is put back) and the failure is reported, so the user
// never believes offsets were saved that were not.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "defs/ctl.h"
#include "defs/ctl_lines.h"
#include "defs/fld.h"
#include "defs/lang.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/ui.h"

namespace {

std::string format_value(double v) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%f", v);
    std::string s = (n >= 0 && n < int(sizeof buf)) ? std::string(buf, size_t(n)) : std::string("0");
    size_t i = s.size() - 1;
    while (i > 1 && s[i] == '0') --i;
    if (s[i] == '.') s.resize(i);
    else s.resize(i + 1);
    return s;
}

std::string format_five(const double v[5]) {
    std::string s = "(";
    for (int i = 0; i < 5; ++i) {
        s += format_value(v[i]);
        s += i < 4 ? "," : ")";
    }
    return s;
}

std::string printf_text(const char* fmt, int n, double a, double b) {
    char buf[1200];
    std::snprintf(buf, sizeof buf, fmt, n, a, b);
    return buf;
}

// One physical line of the file with its own line end kept apart.
struct Line {
    std::string text;
    std::string end;
};

// Lines end at LF, CR LF or a CR alone, as the reader takes them.
std::vector<Line> split_lines(const std::string& data) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < data.size()) {
        size_t stop = data.find_first_of("\r\n", start);
        Line l;
        if (stop == std::string::npos) {
            l.text = data.substr(start);
            start = data.size();
        } else {
            size_t next = stop + (data.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
            l.text = data.substr(start, stop - start);
            l.end = data.substr(stop, next - stop);
            start = next;
        }
        lines.push_back(l);
    }
    return lines;
}

// The line end new and rewritten lines get: that of the file's first line, else LF.
std::string file_line_end(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (!l.end.empty()) return l.end;
    }
    return "\n";
}

void report_failure(const char* path) {
    ui_message_box(g_english_ui ? "Write protect" : enc_sjis("書き込み禁止"), path);
}

// Writes text as P.new and swaps it in; P is kept or put back on failure.
bool replace_controller_file(const std::string& text) {
    const std::string p = g_ctl_path;
    const std::string p_new = p + ".new";
    const std::string p_bak = p + ".bak";
    FILE* f = plat_fopen(p_new.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        plat_remove(p_new.c_str());
        return false;
    }
    if (plat_file_exists(p_bak.c_str())) plat_remove(p_bak.c_str());
    if (!plat_rename(p.c_str(), p_bak.c_str())) {
        plat_remove(p_new.c_str());
        return false;
    }
    if (!plat_rename(p_new.c_str(), p.c_str())) {
        plat_rename(p_bak.c_str(), p.c_str());
        return false;
    }
    return true;
}

// The common frame: owned lines are rewritten (or dropped) by rewrite, which returns
// false for a line it does not own; append adds the entries that had no line.
template <typename Rewrite, typename Append>
int write_back(Rewrite rewrite, Append append) {
    std::string data;
    if (!plat_read_file(g_ctl_path, &data)) {
        report_failure(g_ctl_path);
        return 0;
    }
    std::vector<Line> lines = split_lines(data);
    const std::string nl = file_line_end(lines);
    std::string out;
    out.reserve(data.size() + 1024);
    for (const Line& l : lines) {
        std::string replaced;
        bool dropped = false;
        if (rewrite(l.text.c_str(), &replaced, &dropped)) {
            if (!dropped) out += replaced + (l.end.empty() ? nl : l.end);
        } else {
            out += l.text + l.end;
        }
    }
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += nl;
    append(&out, nl);
    if (!replace_controller_file(out)) {
        report_failure(g_ctl_path);
        return 0;
    }
    cfg_file_time(g_ctl_path, &g_ctl_time);
    return 1;
}

// Position just past "MEMORY" and its blanks and "=", or -1 when the line is not one.
int32_t memory_value_pos(const char* line) {
    if (!ctl_starts_with(line, "MEMORY")) return -1;
    int32_t pos = 6;
    fld_skip_blanks_eq(&pos, line);
    return pos;
}

}  // namespace

void ctl_format_offset_values(FILE* out, const double values[5]) {
    std::string s = format_five(values) + "\n";
    std::fwrite(s.data(), 1, s.size(), out);
}

int ctl_write_tool_offsets(int which) {
    const char letter = which == 0 ? 'D' : 'H';
    const float* geometry = which == 0 ? g_rad_offsets : g_len_offsets;
    const float* wear = which == 0 ? g_rad_wear : g_len_wear;
    std::vector<uint8_t> seen(CTL_OFFSET_ENTRIES, 0);
    const bool type_a = g_offset_memory_type == 1;
    auto entry_text = [&](int n, std::string* text) {
        if (type_a) {
            if (geometry[n] == 0.0f) return false;
            *text = printf_text(which == 0 ? "MEMORY D%02d= %f" : "MEMORY H%02d= %f", n, geometry[n], 0);
        } else {
            if (geometry[n] == 0.0f && wear[n] == 0.0f) return false;
            *text = printf_text(which == 0 ? "MEMORY D%02d= %f,%f" : "MEMORY H%02d= %f,%f", n,
                                geometry[n], wear[n]);
        }
        return true;
    };
    auto rewrite = [&](const char* line, std::string* text, bool* dropped) {
        int32_t pos = memory_value_pos(line);
        bool bare = pos < 0 && (line[0] == letter || line[0] == letter + 32) && line[1] >= '0' && line[1] <= '9';
        if (bare) pos = 0;
        if (pos < 0 || !(line[pos] == letter || line[pos] == letter + 32)) return false;
        int32_t value_pos = 0;
        int n = ctl_offset_number(line, pos + 1, true, &value_pos);
        if (n < 0 || n >= CTL_OFFSET_ENTRIES) return false;
        seen[size_t(n)] = 1;
        *dropped = !entry_text(n, text);
        return true;
    };
    auto append = [&](std::string* out, const std::string& nl) {
        for (int n = 1; n < CTL_OFFSET_ENTRIES; ++n) {
            std::string text;
            if (!seen[size_t(n)] && entry_text(n, &text)) *out += text + nl;
        }
    };
    return write_back(rewrite, append);
}

int ctl_write_work_offsets() {
    std::vector<uint8_t> seen(CTL_WORK_OFFSETS, 0);
    auto empty = [](int entry) {
        for (double v : g_work_offsets[entry]) {
            if (v != 0.0) return false;
        }
        return true;
    };
    auto rewrite = [&](const char* line, std::string* text, bool* dropped) {
        int32_t pos = memory_value_pos(line);
        if (pos < 0) return false;
        const char* p = line + pos;
        int32_t value_pos = 0;
        int entry;
        std::string head;
        if (ctl_starts_with(p, "WK")) {
            entry = ctl_offset_number(line, pos + 2, true, &value_pos);
            if (entry < 0 || entry >= CTL_WORK_OFFSETS) return false;
            head = "MEMORY WK" + std::to_string(entry) + "= ";
        } else if (ctl_starts_with(p, "G5")) {
            int d = ctl_offset_number(line, pos + 2, false, &value_pos);
            if (d < 4 || d > 9) return false;
            entry = d - 3;
            head = "MEMORY G5" + std::to_string(d) + "= ";
        } else if (ctl_starts_with(p, "EXOFS")) {
            entry = 0;
            head = "MEMORY EXOFS= ";
        } else {
            return false;
        }
        seen[size_t(entry)] = 1;
        *dropped = empty(entry);
        *text = head + format_five(g_work_offsets[entry]);
        return true;
    };
    auto append = [&](std::string* out, const std::string& nl) {
        for (int e = 0; e < CTL_WORK_OFFSETS; ++e) {
            if (seen[size_t(e)] || empty(e)) continue;
            std::string head;
            if (e == 0) head = "MEMORY EXOFS= ";
            else if (e <= 6 && g_product == 0) head = "MEMORY G5" + std::to_string(e + 3) + "= ";
            else head = "MEMORY WK" + std::to_string(e) + "= ";
            *out += head + format_five(g_work_offsets[e]) + nl;
        }
    };
    return write_back(rewrite, append);
}
