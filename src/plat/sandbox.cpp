/*
 * Holds one root folder for the process and decides whether a disk name lies under it. Entering
 * stores the root with links resolved; the check folds a name as text and compares it with that
 * root.
 */
#include "plat/sandbox.h"

#include "plat/path.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string s_root;  // absolute, no trailing '/'; empty = not confined

// The absolute form of a disk name with "." and ".." folded; only '/' separates on the disk.
std::string folded(const char* name)
{
    std::string whole = name[0] == '/' ? std::string(name) : plat_current_dir() + name;
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the last part through: "/a/./b/../c" leaves a and c, giving "/a/c".
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(start, end - start);
        // At the root ".." has nothing to remove and is dropped.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

}  // namespace

bool plat_sandbox_enter(const char* folder)
{
    char real[PATH_MAX];
    if (!folder || !::realpath(folder, real))
        return false;
    s_root = real;
    while (s_root.size() > 1 && s_root.back() == '/')
        s_root.pop_back();
    return true;
}

bool plat_sandbox_active()
{
    return !s_root.empty();
}

bool plat_sandbox_allows(const char* disk_name)
{
    if (s_root.empty())
        return true;
    if (!disk_name || !*disk_name)
        return false;
    // The general test below expects a '/' after the root, which "/etc" lacks at index 1.
    if (s_root == "/")
        return true;
    std::string full = folded(disk_name);
    // With root "/data/in", "/data/in/x" passes but "/data/input" does not.
    return full == s_root || (full.size() > s_root.size() && full.compare(0, s_root.size(), s_root) == 0 &&
                              full[s_root.size()] == '/');
}
