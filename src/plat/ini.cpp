#include "plat/ini.h"

#include "plat/enc.h"
#include "plat/file.h"
#include "plat/path.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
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

// Lines end at LF, CR LF or a CR alone.
std::vector<IniLine> split_lines(const std::string& s)
{
    std::vector<IniLine> lines;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find_first_of("\r\n", pos);
        size_t next = s.size();
        if (end == std::string::npos)
            end = s.size();
        else
            next = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
        lines.push_back(classify(s, pos, end, next));
        pos = next;
    }
    return lines;
}

// A name folded for matching: ASCII letters in lower case, except the trail bytes of cp932
// double-byte characters, which are other characters (the rule of enc_strnicmp).
std::string folded(const char* name, size_t n)
{
    std::string out(name, n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (enc_is_lead_byte(c) && i + 1 < n)
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A profile file read and indexed once: the first key line of each section and key name (sections
// of one name searched in file order) and the first header of each section name.
struct Profile {
    std::string bytes;
    std::vector<IniLine> lines;
    std::unordered_map<std::string, long> keys;
    std::unordered_map<std::string, long> sections;
};

std::string key_of(const std::string& section, const std::string& key)
{
    return section + '\0' + key;
}

void index_profile(std::string bytes, Profile* p)
{
    p->bytes = std::move(bytes);
    p->lines = split_lines(p->bytes);
    p->keys.clear();
    p->sections.clear();
    const std::string& s = p->bytes;
    const std::string* section = nullptr;
    for (size_t i = 0; i < p->lines.size(); ++i) {
        const IniLine& l = p->lines[i];
        if (l.kind == IniLine::OTHER)
            continue;
        std::string name = folded(s.data() + l.name_begin, l.name_end - l.name_begin);
        if (l.kind == IniLine::SECTION)
            section = &p->sections.emplace(name, static_cast<long>(i)).first->first;
        else if (section)
            p->keys.emplace(key_of(*section, name), static_cast<long>(i));
    }
}

// Index of the first key line named key inside a section named section, or -1. *section_line is
// the header of the first section of that name (-1 when there is none).
long find_key(const Profile& p, const char* section, const char* key, long* section_line)
{
    std::string sec = folded(section, std::strlen(section));
    auto header = p.sections.find(sec);
    *section_line = header == p.sections.end() ? -1 : header->second;
    auto line = p.keys.find(key_of(sec, folded(key, std::strlen(key))));
    return line == p.keys.end() ? -1 : line->second;
}

// The file held by plat_profile_hold, read once; its name as the caller gave it.
std::mutex s_held_lock;
std::string s_held_name;
bool s_held_read = false;
Profile s_held;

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

void plat_profile_hold(const char* file)
{
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held_name = file ? file : "";
    std::string bytes;
    s_held_read = file && plat_read_file(file, &bytes);
    index_profile(std::move(bytes), &s_held);
}

void plat_profile_release()
{
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held_name.clear();
    s_held_read = false;
    index_profile(std::string(), &s_held);
}

int plat_profile_get_string(const char* file, const char* section, const char* key,
                            const char* def, char* out, int out_size)
{
    if (!out || out_size <= 0)
        return 0;
    if (!def)
        def = "";
    std::lock_guard<std::mutex> lock(s_held_lock);
    const bool held = file && !s_held_name.empty() && s_held_name == file;
    Profile read;
    std::string bytes;
    if (!file || !section || !key || (held ? !s_held_read : !plat_read_file(file, &bytes)))
        return copy_out(def, std::strlen(def), out, out_size);
    if (!held)
        index_profile(std::move(bytes), &read);
    const Profile& p = held ? s_held : read;
    long section_line;
    long k = find_key(p, section, key, &section_line);
    if (k < 0)
        return copy_out(def, std::strlen(def), out, out_size);
    const std::string& s = p.bytes;
    const IniLine& l = p.lines[static_cast<size_t>(k)];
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
    // New lines end as the file's first line does.
    std::string eol = "\r\n";
    size_t first_end = s.find_first_of("\r\n");
    if (first_end != std::string::npos)
        eol = s[first_end] == '\n' ? "\n" : s.compare(first_end, 2, "\r\n") == 0 ? "\r\n" : "\r";

    Profile p;
    index_profile(s, &p);
    const std::vector<IniLine>& lines = p.lines;
    long section_line;
    long k = find_key(p, section, key, &section_line);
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
        if (l.next == l.end)  // last line of the file, without a line end
            out = s.substr(0, l.next) + eol + entry + s.substr(l.next);
        else
            out = s.substr(0, l.next) + entry + s.substr(l.next);
    } else {
        out = s;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += eol;
        if (!out.empty() && !(lines.back().kind == IniLine::OTHER &&
                              lines.back().begin == lines.back().end))
            out += eol;
        out += std::string("[") + section + "]" + eol + key + "=" + value + eol;
    }
    // The key goes into the file it was read from, whatever the case of its name there: a write
    // of a new file would take the name as given, beside the one read.
    std::string read_from;
    if (!plat_replace_file(plat_resolve_existing(file, &read_from) ? read_from.c_str() : file, out.data(),
                           out.size()))
        return false;
    // A held file answers with what it now holds.
    std::lock_guard<std::mutex> lock(s_held_lock);
    if (!s_held_name.empty() && s_held_name == file) {
        s_held_read = true;
        index_profile(std::move(out), &s_held);
    }
    return true;
}
