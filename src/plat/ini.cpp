#include "plat/ini.h"

#include "plat/enc.h"
#include "plat/file.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One line of a profile file, as offsets into the file's bytes. [begin, end) is the line without
// its ending; next is where the following line starts.
struct IniLine {
    size_t begin, end, next;
    enum Kind { OTHER, SECTION, KEY } kind;
    size_t name_begin, name_end;    // section or key name, trimmed
    size_t value_begin, value_end;  // key value, trimmed
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

void trim(const std::string& s, size_t* b, size_t* e)
{
    while (*b < *e && is_blank(s[*b]))
        ++*b;
    while (*e > *b && (is_blank(s[*e - 1]) || s[*e - 1] == '\r'))
        --*e;
}

IniLine classify(const std::string& s, size_t begin, size_t end, size_t next)
{
    IniLine l{begin, end, next, IniLine::OTHER, 0, 0, 0, 0};
    size_t b = begin, e = end;
    trim(s, &b, &e);
    if (b == e || s[b] == ';')
        return l;
    if (s[b] == '[') {
        // The last ']' of the line closes the name; cp932 trail bytes can be ']'.
        size_t close = std::string::npos;
        for (size_t i = b + 1; i < e; ++i) {
            if (s[i] == ']')
                close = i;
            else if (enc_is_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < e)
                ++i;
        }
        if (close == std::string::npos)
            return l;
        l.kind = IniLine::SECTION;
        l.name_begin = b + 1;
        l.name_end = close;
        trim(s, &l.name_begin, &l.name_end);
        return l;
    }
    size_t eq = s.find('=', b);
    if (eq == std::string::npos || eq >= e)
        return l;
    l.kind = IniLine::KEY;
    l.name_begin = b;
    l.name_end = eq;
    trim(s, &l.name_begin, &l.name_end);
    l.value_begin = eq + 1;
    l.value_end = e;
    trim(s, &l.value_begin, &l.value_end);
    return l;
}

std::vector<IniLine> split_lines(const std::string& s)
{
    std::vector<IniLine> lines;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        size_t end = nl == std::string::npos ? s.size() : nl;
        size_t next = nl == std::string::npos ? s.size() : nl + 1;
        size_t content_end = end;
        if (content_end > pos && s[content_end - 1] == '\r')
            --content_end;
        lines.push_back(classify(s, pos, content_end, next));
        pos = next;
    }
    return lines;
}

bool name_is(const std::string& s, size_t b, size_t e, const char* name)
{
    size_t n = std::strlen(name);
    return e - b == n && enc_strnicmp(s.data() + b, name, n) == 0;
}

// Index of the first key line named key inside a section named section, or -1. *section_line is
// the header of the first section of that name (-1 when there is none).
long find_key(const std::string& s, const std::vector<IniLine>& lines, const char* section,
              const char* key, long* section_line)
{
    *section_line = -1;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IniLine& l = lines[i];
        if (l.kind == IniLine::SECTION) {
            inside = name_is(s, l.name_begin, l.name_end, section);
            if (inside && *section_line < 0)
                *section_line = static_cast<long>(i);
        } else if (inside && l.kind == IniLine::KEY && name_is(s, l.name_begin, l.name_end, key)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

int copy_out(const char* text, size_t len, char* out, int out_size)
{
    size_t cap = static_cast<size_t>(out_size - 1);
    if (len > cap) {
        // Never leave half of a double-byte character at the end.
        size_t cut = 0;
        for (size_t i = 0; i < cap;) {
            size_t w = enc_is_lead_byte(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i + w > cap)
                break;
            i += w;
            cut = i;
        }
        len = cut;
    }
    std::memcpy(out, text, len);
    out[len] = '\0';
    return static_cast<int>(len);
}

bool has_line_break(const char* s)
{
    return std::strpbrk(s, "\r\n") != nullptr;
}

}  // namespace

int plat_profile_get_string(const char* file, const char* section, const char* key,
                            const char* def, char* out, int out_size)
{
    if (!out || out_size <= 0)
        return 0;
    if (!def)
        def = "";
    std::string s;
    if (!file || !section || !key || !plat_read_file(file, &s))
        return copy_out(def, std::strlen(def), out, out_size);
    std::vector<IniLine> lines = split_lines(s);
    long section_line;
    long k = find_key(s, lines, section, key, &section_line);
    if (k < 0)
        return copy_out(def, std::strlen(def), out, out_size);
    const IniLine& l = lines[static_cast<size_t>(k)];
    size_t b = l.value_begin, e = l.value_end;
    if (e - b >= 2 && (s[b] == '"' || s[b] == '\'') && s[e - 1] == s[b]) {
        ++b;
        --e;
    }
    return copy_out(s.data() + b, e - b, out, out_size);
}

int plat_profile_get_int(const char* file, const char* section, const char* key, int def)
{
    char buf[PLAT_PROFILE_VALUE_MAX + 1];
    if (plat_profile_get_string(file, section, key, "", buf, sizeof buf) == 0)
        return def;
    const char* p = buf;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    return static_cast<int>(v);
}

bool plat_profile_write_string(const char* file, const char* section, const char* key,
                               const char* value)
{
    if (!file || !section || !key || !value || !*section || !*key)
        return false;
    // A line break, a '=' in a key or a ']' in a section name would change the file's structure.
    if (has_line_break(section) || has_line_break(key) || has_line_break(value) ||
        std::strchr(key, '=') || std::strchr(section, ']'))
        return false;
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    std::string s;
    if (!plat_read_file(file, &s) && plat_file_exists(file))
        return false;
    std::string eol = "\r\n";
    size_t nl = s.find('\n');
    if (nl != std::string::npos && (nl == 0 || s[nl - 1] != '\r'))
        eol = "\n";

    std::vector<IniLine> lines = split_lines(s);
    long section_line;
    long k = find_key(s, lines, section, key, &section_line);
    std::string out;
    if (k >= 0) {
        const IniLine& l = lines[static_cast<size_t>(k)];
        out = s.substr(0, l.value_begin) + value + s.substr(l.value_end);
    } else if (section_line >= 0) {
        // After the section's last key (or its header), before any blank or comment lines that
        // lead to the next section.
        size_t at = static_cast<size_t>(section_line);
        for (size_t i = at + 1; i < lines.size() && lines[i].kind != IniLine::SECTION; ++i) {
            if (lines[i].kind == IniLine::KEY)
                at = i;
        }
        const IniLine& l = lines[at];
        std::string entry = std::string(key) + "=" + value + eol;
        if (l.next == 0 || s[l.next - 1] != '\n')  // last line of the file, without a line end
            out = s.substr(0, l.next) + eol + entry + s.substr(l.next);
        else
            out = s.substr(0, l.next) + entry + s.substr(l.next);
    } else {
        out = s;
        if (!out.empty() && out.back() != '\n')
            out += eol;
        if (!out.empty() && !(lines.back().kind == IniLine::OTHER &&
                              lines.back().begin == lines.back().end))
            out += eol;
        out += std::string("[") + section + "]" + eol + key + "=" + value + eol;
    }
    return plat_replace_file(file, out.data(), out.size());
}
