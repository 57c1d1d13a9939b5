#include "defs/refusal.h"

#include "defs/lang.h"
#include "defs/util.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

std::atomic<int> g_refusal_count{0};

namespace {

enum Why { WHY_DAMAGED, WHY_UNREAD, WHY_NOT_REGULAR, WHY_HOLDS_NOTHING, WHY_VALUE, WHY_PITCH, WHY_TOO_LONG };

struct Note {
    Why why;
    std::string given;
    std::string place;
    int line = 0;  // WHY_VALUE: the line of the value
    bool operator==(const Note&) const = default;
};

std::mutex s_lock;
std::vector<Note> s_unsaid;

Why why_refused(const char* path)
{
    // Never opened: no path of the program holds it, whether or not the disk has such a file.
    if (std::strlen(path) >= UTIL_PATH_SIZE)
        return WHY_TOO_LONG;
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
    case WHY_VALUE:
        return lang_text("The file holds a size below zero or a number out of range.",
                         "ファイルに0未満の寸法か範囲外の数値があります");
    case WHY_PITCH:
        return lang_text("The settings hold a pitch that cannot be used: another is used.",
                         "設定のピッチが使えないので別の値を使います");
    case WHY_TOO_LONG:
        return util_path_too_long_text();
    default:
        return lang_text("Data Destroyed!", "データが壊れています");
    }
}

// The start-up reads the tool table twice: its notes are said once.
void keep_note(const Note& note)
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (std::find(s_unsaid.begin(), s_unsaid.end(), note) == s_unsaid.end())
        s_unsaid.push_back(note);
}

// A note of the file `given`, read as `path` (or as given).
void keep(Why why, const std::string& given, const std::string& used, int line = 0)
{
    keep_note(Note{why, given, plat_full_path(used.c_str()), line});
}

// What a note says beside its caption: the file as given and where it was looked for; the file
// and the line ("/w/t.ttl, line 3"); the pitch replaced.
std::string note_text(const Note& n)
{
    if (n.why == WHY_PITCH)
        return n.given;
    if (n.why != WHY_VALUE)
        return util_looked_for(n.given, {n.place});
    char line[64];
    std::snprintf(line, sizeof line, lang_text(", line %d", "、%d行目"), n.line);
    return n.place + line;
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

void refusal_note_value(const char* path, int line_no)
{
    ++g_refusal_count;
    keep(WHY_VALUE, path ? path : "", path ? path : "", line_no);
}

void refusal_note_pitch(const std::string& text)
{
    keep_note(Note{WHY_PITCH, text, ""});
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
        ui_message_box(note_text(n).c_str(), caption(n.why));
}
