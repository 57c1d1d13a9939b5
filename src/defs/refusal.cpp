#include "defs/refusal.h"

#include "defs/lang.h"
#include "defs/util.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/ui.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

std::atomic<int> g_refusal_count{0};

namespace {

enum Why { WHY_DAMAGED, WHY_UNREAD, WHY_NOT_REGULAR };

struct Note {
    Why why;
    std::string given;
    std::string place;
    bool operator==(const Note&) const = default;
};

std::mutex s_lock;
std::vector<Note> s_unsaid;

Why why_refused(const char* path)
{
    if (plat_is_special_file(path))
        return WHY_NOT_REGULAR;
    FILE* f = util_fopen(path, "rb");
    if (!f)
        return WHY_UNREAD;
    std::fclose(f);
    return WHY_DAMAGED;
}

const char* caption(Why why)
{
    switch (why) {
    case WHY_NOT_REGULAR:
        return lang_text("The file is not a regular file.", "通常のファイルではありません");
    case WHY_UNREAD:
        return lang_text("The file does not exist or cannot be read!", "ファイルが存在しないか読めない状態です!");
    default:
        return lang_text("Data Destroyed!", "データが壊れています");
    }
}

}  // namespace

void refusal_note(const char* given, const char* path)
{
    ++g_refusal_count;
    // A reading that a stop request cut short says nothing of the file.
    if (plat_read_stopped())
        return;
    const std::string name = given ? given : "";
    const std::string used = path && path[0] ? path : name;
    Note note{why_refused(used.c_str()), name, plat_full_path(used.c_str())};
    std::lock_guard<std::mutex> lock(s_lock);
    // The start-up reads the tool table twice: its files are said once.
    if (std::find(s_unsaid.begin(), s_unsaid.end(), note) == s_unsaid.end())
        s_unsaid.push_back(note);
}

void refusal_say()
{
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        notes.swap(s_unsaid);
    }
    for (const Note& n : notes)
        ui_message_box(util_looked_for(n.given, {n.place}).c_str(), caption(n.why));
}
