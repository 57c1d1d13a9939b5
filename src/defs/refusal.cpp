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

enum Why { WHY_DAMAGED, WHY_UNREAD, WHY_NOT_REGULAR, WHY_HOLDS_NOTHING };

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
    case WHY_HOLDS_NOTHING:
        return lang_text("The file holds nothing this program reads: its defaults are used.",
                         "ファイルに読める行がないので既定値を使います");
    default:
        return lang_text("Data Destroyed!", "データが壊れています");
    }
}

// A note of the file `given`, read as `path` (or as given); the start-up reads the tool table
// twice: its files are said once.
void keep(Why why, const std::string& given, const std::string& used)
{
    Note note{why, given, plat_full_path(used.c_str())};
    std::lock_guard<std::mutex> lock(s_lock);
    if (std::find(s_unsaid.begin(), s_unsaid.end(), note) == s_unsaid.end())
        s_unsaid.push_back(note);
}

std::string used_name(const char* given, const char* path)
{
    return path && path[0] ? path : given ? given : "";
}

}  // namespace

void refusal_note(const char* given, const char* path)
{
    ++g_refusal_count;
    // A reading that a stop request cut short says nothing of the file.
    if (plat_read_stopped())
        return;
    const std::string used = used_name(given, path);
    keep(why_refused(used.c_str()), given ? given : "", used);
}

void refusal_note_holds_nothing(const char* given, const char* path)
{
    keep(WHY_HOLDS_NOTHING, given ? given : "", used_name(given, path));
}

void RefusalLines::line(const char* text, int length, bool is_known)
{
    for (int i = 0; i < length && !content; ++i) {
        const char c = text[i];
        content = c != ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    known = known || is_known;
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
