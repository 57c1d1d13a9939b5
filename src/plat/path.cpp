#include "plat/path.h"

#include "plat/enc.h"
#include "plat/lang.h"
#include "plat/note.h"
#include "plat/sandbox.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string with_trailing_slash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// Offsets of the separators of s. '/' always separates. Within the stretch between two '/', a
// stretch that reads as UTF-8 (a name from the disk or the terminal) has no double-byte
// characters to step over; any other stretch is cp932, whose trail bytes can be '\'.
std::vector<size_t> separator_offsets(const char* s, size_t len)
{
    std::vector<size_t> out;
    size_t start = 0;
    while (start <= len) {
        size_t end = start;
        while (end < len && s[end] != '/')
            ++end;
        bool utf8 = enc_is_utf8_text(s + start, end - start);
        for (size_t i = start; i < end; ++i) {
            if (s[i] == '\\')
                out.push_back(i);
            else if (!utf8 && enc_is_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < end)
                ++i;
        }
        if (end < len)
            out.push_back(end);
        start = end + 1;
    }
    return out;
}

std::vector<std::string> components(const char* name)
{
    size_t len = std::strlen(name);
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t sep : separator_offsets(name, len)) {
        if (sep > start)
            out.emplace_back(name + start, sep - start);
        start = sep + 1;
    }
    if (start < len)
        out.emplace_back(name + start, len - start);
    return out;
}

std::string join(const std::string& dir, const std::string& leaf)
{
    if (dir.empty())
        return leaf;
    if (dir.back() == '/')
        return dir + leaf;
    return dir + "/" + leaf;
}

// Names on the disk are UTF-8, which has no ASCII bytes inside its characters: every ASCII letter
// may fold.
bool same_ignoring_case(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// Finds the entry of folder dir that the component means: as given, in the disk's encoding (a
// cp932 name converted; a UTF-8 one is never read as cp932), or without regard to ASCII case.
// Sets *found to the listed name.
bool lookup_component(const std::string& dir, const std::string& comp, std::string* found)
{
    std::vector<std::string> cand{comp};
    const std::string utf8 = enc_name_to_utf8(comp.c_str());
    if (utf8 != comp)
        cand.push_back(utf8);
    for (const std::string& c : cand) {
        if (exists(join(dir, c))) {
            *found = c;
            return true;
        }
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    std::vector<std::string> matches;
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        for (const std::string& c : cand) {
            if (same_ignoring_case(e->d_name, c.c_str())) {
                matches.emplace_back(e->d_name);
                break;
            }
        }
    }
    ::closedir(d);
    if (matches.empty())
        return false;
    std::sort(matches.begin(), matches.end());
    if (matches.size() > 1) {
        std::string note = lang_text("several files match ", "複数のファイルが一致します: ") + join(dir, comp) +
                           lang_text(", taking ", "、使うのは ") + matches[0];
        plat_note(note.c_str());
    }
    *found = matches[0];
    return true;
}

// Walks the name component by component. With for_write set the last component is the file
// to write: the entry of exactly that name when there is one, else the name in the disk's
// encoding (enc_name_to_utf8). It is never looked up without regard to case: on this disk two
// names that differ in case are two files, and a save must not take the other one.
bool walk(const char* name, bool for_write, std::string* disk)
{
    std::vector<std::string> comps = components(name);
    std::string cur = plat_is_absolute(name) ? "/" : "";
    for (size_t k = 0; k < comps.size(); ++k) {
        const std::string& comp = comps[k];
        if (comp == "." || comp == "..") {
            cur = join(cur, comp);
            continue;
        }
        if (for_write && k + 1 == comps.size()) {
            cur = join(cur, exists(join(cur, comp)) ? comp : enc_name_to_utf8(comp.c_str()));
            continue;
        }
        std::string found;
        if (!lookup_component(cur, comp, &found))
            return false;
        cur = join(cur, found);
    }
    if (comps.empty() && cur.empty())
        return false;
    *disk = cur;
    return true;
}

// Hands out a disk name only when the sandbox (plat/sandbox.h) lets the process reach it.
bool confined(const std::string& found, std::string* disk)
{
    if (!plat_sandbox_allows(found.c_str()))
        return false;
    *disk = found;
    return true;
}

bool resolve(const char* name, bool for_write, std::string* disk)
{
    if (!name || !*name || plat_has_drive_prefix(name))
        return false;
    std::string found;
    if (exists(name))
        found = name;
    else if (!walk(name, for_write, &found))
        return false;
    return confined(found, disk);
}

}  // namespace

bool plat_is_separator(char c)
{
    return c == '/' || c == '\\';
}

const char* plat_first_separator(const char* name)
{
    if (!name)
        return nullptr;
    std::vector<size_t> seps = separator_offsets(name, std::strlen(name));
    return seps.empty() ? nullptr : name + seps.front();
}

const char* plat_last_separator(const char* name)
{
    if (!name)
        return nullptr;
    std::vector<size_t> seps = separator_offsets(name, std::strlen(name));
    return seps.empty() ? nullptr : name + seps.back();
}

bool plat_has_drive_prefix(const char* name)
{
    if (!name)
        return false;
    char c = name[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':';
}

bool plat_is_absolute(const char* name)
{
    return name && plat_is_separator(name[0]);
}

bool plat_resolve_existing(const char* name, std::string* disk)
{
    return resolve(name, false, disk);
}

bool plat_resolve_for_write(const char* name, std::string* disk)
{
    return resolve(name, true, disk);
}

std::string plat_disk_name(const char* name)
{
    std::string disk;
    if (plat_resolve_existing(name, &disk) || plat_resolve_for_write(name, &disk))
        return disk;
    return enc_name_to_utf8(name);
}

bool plat_listed_name(const char* name, std::string* listed)
{
    if (!name || !*name || plat_has_drive_prefix(name))
        return false;
    std::string found;
    return walk(name, false, &found) && confined(found, listed);
}

std::string plat_current_dir()
{
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "./";
        buf.resize(buf.size() * 2);
    }
    return with_trailing_slash(buf.data());
}

std::string plat_program_dir()
{
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return plat_current_dir();
    std::string path(buf.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return plat_current_dir();
    return path.substr(0, slash + 1);
}

std::string plat_user_config_dir()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return with_trailing_slash(xdg) + "velmor/";
    std::string home;
    const char* env = std::getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
    } else {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    return home.empty() ? home : with_trailing_slash(home) + ".config/velmor/";
}

std::string plat_full_path(const char* name)
{
    if (!name)
        return std::string();
    if (plat_has_drive_prefix(name))
        return name;
    std::string base = plat_is_absolute(name) ? "/" : plat_current_dir();
    std::vector<std::string> parts = components(base.c_str());
    for (std::string& c : components(name)) {
        if (c == ".")
            continue;
        if (c == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(c));
    }
    std::string out = "/";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    size_t len = std::strlen(name);
    const char* last = plat_last_separator(name);
    if (len > 0 && last == name + len - 1 && out.back() != '/')
        out += '/';
    return out;
}
