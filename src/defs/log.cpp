#include "defs/log.h"

#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/util.h"
#include "plat/clock.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/note.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <vector>

FILE* g_run_log = nullptr;
char g_dir_log[256] = "";

namespace {

const char k_log_name[] = "velmor.log";
// The full-width colon of cp932 that ends the stamp; files keep these bytes.
const char k_stamp_colon[] = "\x81\x46";

// Writers nest (a message shown while the script runner holds the log open writes its own
// entry): only the outermost open and close reach the file, so no writer loses the stream under
// another. Only opens that succeeded count.
int s_open_depth = 0;
std::recursive_mutex s_lock;
// Set while the log file is being opened: a note raised by the name lookup of the log itself
// (several files named like it) must not try to open the log again.
thread_local bool t_opening = false;
// The line under way: written only when its newline comes (or the log closes).
std::string s_pending;
// Entries that came while a line was under way: they follow it once it is complete.
std::vector<std::string> s_waiting;

// The name of the open log, and the names said to be unwritable.
std::string s_log_path;
std::set<std::string> s_unwritable_said;
// Data messages said on stderr, each after the program it was found in: the data check and the
// run of one program find the same, another program may find the same text at its own line.
std::set<std::string> s_data_said;

// Said on stderr only, never as a message: a message would be written to this very log.
void say_unwritable(const std::string& path)
{
    if (!g_batch_quiet || !s_unwritable_said.insert(path).second)
        return;
    const std::string said = path + ": " +
                             lang_text("The run log cannot be written.", "実行ログに書き込めません");
    std::fprintf(stderr, "%s\n", enc_to_utf8(said.c_str()).c_str());
    std::fflush(stderr);
}

// After a write: a log that stopped taking lines (a full disk, the file-size limit) says so.
void check_written()
{
    if (g_run_log && (std::fflush(g_run_log) != 0 || std::ferror(g_run_log)))
        say_unwritable(s_log_path);
}

void write_waiting()
{
    for (const std::string& entry : s_waiting)
        std::fwrite(entry.data(), 1, entry.size(), g_run_log);
    s_waiting.clear();
}

std::string stamped(const char* text)
{
    PlatLocalTime t;
    plat_local_time(&t);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d%s", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, k_stamp_colon);
    return stamp + std::string(text ? text : "");
}

void write_completed_lines()
{
    size_t end = s_pending.rfind('\n');
    if (end == std::string::npos || !g_run_log)
        return;
    std::fwrite(s_pending.data(), 1, end + 1, g_run_log);
    s_pending.erase(0, end + 1);
    if (s_pending.empty())
        write_waiting();
    check_written();
}

// A log name that is no regular file, to be said once the lock is let go: the saying is a message
// box in the window, which must not hold every other writer of the log while it is open.
std::string s_unsaid_log;
thread_local int t_lock_depth = 0;

struct Locked {
    Locked()
    {
        s_lock.lock();
        ++t_lock_depth;
    }
    ~Locked()
    {
        std::string unsaid;
        if (t_lock_depth == 1)
            unsaid.swap(s_unsaid_log);
        --t_lock_depth;
        s_lock.unlock();
        if (!unsaid.empty())
            util_say_not_regular_output(unsaid.c_str());
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Installed before main runs, so that the platform layer's notes land in the run log.
const bool s_note_writer_installed = (plat_set_note_writer(log_entry), true);

}  // namespace

void log_open()
{
    Locked guard;
    if (g_run_log) {
        ++s_open_depth;
        return;
    }
    char path[UTIL_PATH_SIZE];
    if (!util_path_join_fits(g_dir_log, k_log_name, path)) {
        // Its folder makes the log's path too long: the log is lost as one that cannot be made.
        say_unwritable(util_path_join_text(g_dir_log, k_log_name));
        return;
    }
    t_opening = true;
    g_run_log = plat_fopen(path, "a");
    if (!g_run_log && errno == ENOENT && g_dir_log[0]) {
        plat_mkdir(g_dir_log);
        g_run_log = plat_fopen(path, "a");
    }
    if (!g_run_log && errno == ENODEV)
        s_unsaid_log = path;
    else if (!g_run_log)
        say_unwritable(path);
    s_log_path = path;
    t_opening = false;
    s_open_depth = g_run_log ? 1 : 0;
}

void log_write_line(const char* text)
{
    Locked guard;
    if (!g_run_log)
        return;
    s_pending += stamped(text);
    write_completed_lines();
}

void log_append(const char* text)
{
    Locked guard;
    if (!g_run_log || !text)
        return;
    s_pending += text;
    write_completed_lines();
}

void log_close()
{
    Locked guard;
    if (g_run_log && --s_open_depth > 0)
        return;
    s_open_depth = 0;
    if (g_run_log) {
        // An unfinished line goes on after the next opening, unless entries wait behind it:
        // then it ends here, so that they stand on lines of their own.
        if (!s_waiting.empty() && !s_pending.empty())
            s_pending += '\n';
        std::fwrite(s_pending.data(), 1, s_pending.size(), g_run_log);
        write_waiting();
        check_written();
        std::fclose(g_run_log);
    }
    s_pending.clear();
    s_waiting.clear();
    g_run_log = nullptr;
}

void log_entry(const char* text)
{
    Locked guard;
    (void)s_note_writer_installed;
    if (t_opening)
        return;
    log_open();
    if (g_run_log) {
        // Whole, after a line under way rather than inside it.
        std::string line = stamped(text) + "\n";
        if (!s_pending.empty()) {
            s_waiting.push_back(std::move(line));
        } else {
            std::fwrite(line.data(), 1, line.size(), g_run_log);
            check_written();
        }
    }
    log_close();
}

void log_data_message(const char* text)
{
    Locked guard;
    log_entry(text);
    if (!g_batch_quiet || !text || !s_data_said.insert(std::string(g_nc_path) + '\n' + text).second)
        return;
    std::fprintf(stderr, "%s\n", enc_to_utf8(text).c_str());
    std::fflush(stderr);
}
