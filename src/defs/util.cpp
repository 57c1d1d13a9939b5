/*
 * Turns folder and name pairs into paths that fit a fixed buffer, opens files by them, and formats
 * short texts. Output goes through a pair of calls: the open stages a file and records it in a
 * list shared under a lock, and the close finds that record by its stream and commits it. The
 * lookup functions build on the joins and try places in a fixed order. Lengths are checked before
 * anything is copied, so a path is passed on whole or not at all.
 */
#include "defs/util.h"

#include "defs/lang.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/note.h"
#include "plat/path.h"
#include "plat/ui.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

char g_prog_dir[UTIL_PATH_SIZE] = "";

namespace {

bool ends_in_separator(const char* folder)
{
    size_t len = std::strlen(folder);
    // Comparing the last byte alone would not do: in cp932 the second byte of a character can
    // equal '\'.
    return len > 0 && plat_last_separator(folder) == folder + len - 1;
}

// Copies text into out when it fits; else out is empty and the run log says why.
char* copy_path(const std::string& text, char* out)
{
    // The strict comparison leaves room for the closing null: 255 bytes fit, 256 do not.
    if (text.size() < UTIL_PATH_SIZE) {
        std::memcpy(out, text.c_str(), text.size() + 1);
    } else {
        out[0] = '\0';
        plat_note((lang_text("path too long: ", "パスが長すぎます: ") + text).c_str());
    }
    return out;
}

// A name is there when it opens. A device or a FIFO is there too but is not opened to see (the
// open of a FIFO waits for a writer): the reader that takes it refuses it.
bool present(const char* path)
{
    if (plat_is_special_file(path))
        return true;
    FILE* f = util_fopen(path, "r");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

}  // namespace

FILE* util_fopen(const char* name, const char* mode)
{
    return plat_fopen(name, mode);
}

namespace {

// The staged files of util_open_output_file with the names they were opened by.
struct OutputFile {
    PlatStagedFile staged;
    std::string path;
};
// Guards s_outputs, which the open and close functions change from whichever thread calls them.
std::mutex s_outputs_lock;
std::vector<OutputFile> s_outputs;

}  // namespace

const char* util_path_too_long_text()
{
    return lang_text("The path is longer than 255 bytes.", "パスが255バイトを超えています");
}

FILE* util_open_output_file(int append, const char* path, const char* folder, int show_error)
{
    OutputFile out{{}, path ? path : ""};
    if (out.path.size() >= UTIL_PATH_SIZE) {
        if (show_error)
            ui_message_box(util_path_too_long_text(), out.path.c_str());
        // Set after the message box, so that the caller finds this value whatever the box did to
        // errno.
        errno = ENAMETOOLONG;
        return nullptr;
    }
    bool opened = plat_stage_open(path, append != 0, &out.staged);
    // Only a missing folder earns a second try. The result of plat_mkdir is not looked at, since
    // the second open decides.
    if (!opened && errno == ENOENT && folder && folder[0]) {
        plat_mkdir(folder);
        opened = plat_stage_open(path, append != 0, &out.staged);
    }
    if (!opened) {
        if (show_error && errno == ENODEV)
            util_say_not_regular_output(path);
        else if (show_error)
            ui_message_box(g_english_ui ? "Write protect" : enc_sjis("書き込み禁止"), out.path.c_str());
        return nullptr;
    }
    // Taken before out is moved into the list. The stream is also the key by which the close finds
    // the record.
    FILE* f = out.staged.file;
    std::lock_guard<std::mutex> guard(s_outputs_lock);
    s_outputs.push_back(std::move(out));
    return f;
}

bool util_close_output_file(FILE* f, int show_error)
{
    // The record is moved out under the lock and committed after it is released, so a slow disk or
    // an open message box does not hold up other outputs.
    OutputFile out;
    {
        std::lock_guard<std::mutex> guard(s_outputs_lock);
        auto it = std::find_if(s_outputs.begin(), s_outputs.end(),
                               [f](const OutputFile& o) { return o.staged.file == f; });
        // A null stream, or one that is not in the list, gives false without a message, even with
        // show_error set.
        if (!f || it == s_outputs.end())
            return false;
        out = std::move(*it);
        s_outputs.erase(it);
    }
    if (plat_stage_commit(&out.staged))
        return true;
    if (show_error)
        ui_message_box(lang_text("The report could not be written.", "レポートを書き込めません"), out.path.c_str());
    return false;
}

void util_say_not_regular_output(const char* path)
{
    // The lock is released before the message is shown. It is not recursive, so a nested call made
    // by the message would otherwise block on it.
    static std::mutex lock;
    static std::vector<std::string> said;
    const std::string name = path ? path : "";
    {
        // Marked before it is said: the message goes to the run log, which may be this very name.
        std::lock_guard<std::mutex> guard(lock);
        if (std::find(said.begin(), said.end(), name) != said.end())
            return;
        said.push_back(name);
    }
    ui_message_box(lang_text("Not a regular file: nothing is written to it.", "通常のファイルではないので書き込みません"),
                   name.c_str());
}

std::string util_path_join_text(const char* folder, const char* name)
{
    if (!folder)
        folder = "";
    if (!name)
        name = "";
    // An empty folder gets no separator: "a.txt" must stay relative and not become "/a.txt".
    const bool sep = folder[0] && !ends_in_separator(folder);
    return std::string(folder) + (sep ? "/" : "") + name;
}

bool util_path_join_fits(const char* folder, const char* name, char* out)
{
    // Built whole before out is written: the parts may overlap out (a caller joining onto its
    // own buffer).
    const std::string joined = util_path_join_text(folder, name);
    if (joined.size() >= UTIL_PATH_SIZE) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

char* util_path_join(const char* folder, const char* name, char* out)
{
    if (!util_path_join_fits(folder, name, out))
        plat_note((lang_text("path too long: ", "パスが長すぎます: ") +
                   util_path_join_text(folder, name))
                      .c_str());
    return out;
}

char* util_path_folder(const char* path, char* out)
{
    std::string folder;
    if (path) {
        // The separator is kept, so "a/b.txt" gives "a/". Without one, a drive prefix counts as
        // the folder: "c:b.txt" gives "c:".
        if (const char* sep = plat_last_separator(path))
            folder.assign(path, static_cast<size_t>(sep - path) + 1);
        else if (plat_has_drive_prefix(path))
            folder.assign(path, 2);
    }
    return copy_path(folder, out);
}

char* util_locate_file(const char* folder, const char* name, char* out)
{
    if (!name)
        name = "";
    // A name with a folder, or with a drive, means that file and no other.
    if (plat_first_separator(name) || plat_has_drive_prefix(name))
        return copy_path(plat_full_path(name), out);
    // A join that is too long leaves out empty, and the search goes on to the next place.
    util_path_join(folder, name, out);
    if (present(out))
        return out;
    copy_path(plat_full_path(name), out);
    if (present(out))
        return out;
    return util_path_join(g_prog_dir, name, out);
}

std::vector<std::string> util_locate_places(const char* folder, const char* name)
{
    if (plat_first_separator(name) || plat_has_drive_prefix(name))
        return {plat_full_path(name)};
    std::vector<std::string> places;
    // The empty entry stands for the current folder: the join leaves the bare name and
    // plat_full_path makes it absolute. Duplicates arise when, for example, the program folder is
    // the current one.
    for (const char* dir : {folder, "", static_cast<const char*>(g_prog_dir)}) {
        std::string place = plat_full_path(util_path_join_text(dir, name).c_str());
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    }
    return places;
}

std::string util_too_long_place(const std::vector<std::string>& places)
{
    for (const std::string& place : places)
        if (place.size() >= UTIL_PATH_SIZE && plat_file_exists(place.c_str()))
            return place;
    return "";
}

std::string util_looked_for(const std::string& given, const std::vector<std::string>& places)
{
    std::string text = given + lang_text(" (looked for: ", " (探した場所: ");
    for (size_t i = 0; i < places.size(); ++i)
        text += (i > 0 ? ", " : "") + places[i];
    return text + ")";
}

int util_long_path(const char* path, char* out, int out_size)
{
    std::string listed;
    if (!path || !out || out_size <= 0 || !plat_listed_name(path, &listed))
        return 0;
    // An equal length is refused too, as the null needs a byte. On a 0 return out is left
    // untouched.
    if (listed.size() >= static_cast<size_t>(out_size))
        return 0;
    std::memcpy(out, listed.c_str(), listed.size() + 1);
    return 1;
}

void util_thousands_commas(char* digits)
{
    // The sign is stepped over so that it does not count as a digit: "-123" would otherwise become
    // "-,123".
    if (digits[0] == '-')
        ++digits;
    size_t n = std::strlen(digits);
    if (n <= 3 || n > 18)
        return;
    // Sized for the longest text let through: 18 digits, 5 commas and the null make exactly 24.
    char work[24];
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three. For "1234567" that is at
        // i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (n - i) % 3 == 0)
            work[o++] = ',';
        work[o++] = digits[i];
    }
    work[o] = '\0';
    std::memcpy(digits, work, o + 1);
}

int util_trim_right(int len, const char* text)
{
    // Testing len first keeps an empty or all-blank text from being read before its start; such a
    // text gives 0.
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t'))
        len--;
    return len;
}
