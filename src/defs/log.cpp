#include "defs/log.h"

#include "defs/util.h"
#include "plat/clock.h"
#include "plat/file.h"
#include "plat/note.h"

#include <cerrno>
#include <mutex>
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

// A writer's line has its stamp and is finished by the writer itself (a run's line takes its
// alarm text at the run's end). Entries that come meanwhile wait, stamped, and follow that line
// when the next line starts or the log closes, so that no entry splits a line.
bool s_line_pending = false;
std::vector<std::string> s_waiting;

std::string stamped(const char* text)
{
    PlatLocalTime t;
    plat_local_time(&t);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d%s", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, k_stamp_colon);
    return std::string(stamp) + (text ? text : "");
}

void write_waiting()
{
    for (const std::string& entry : s_waiting)
        std::fputs(entry.c_str(), g_run_log);
    s_waiting.clear();
}

// Installed before main runs, so that the platform layer's notes land in the run log.
const bool s_note_writer_installed = (plat_set_note_writer(log_entry), true);

}  // namespace

void log_open()
{
    std::lock_guard<std::recursive_mutex> guard(s_lock);
    if (g_run_log) {
        ++s_open_depth;
        return;
    }
    char path[UTIL_PATH_SIZE];
    if (!util_path_join_fits(g_dir_log, k_log_name, path))
        return;
    t_opening = true;
    g_run_log = plat_fopen(path, "a");
    if (!g_run_log && errno == ENOENT && g_dir_log[0]) {
        plat_mkdir(g_dir_log);
        g_run_log = plat_fopen(path, "a");
    }
    t_opening = false;
    s_open_depth = g_run_log ? 1 : 0;
}

void log_write_line(const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(s_lock);
    if (!g_run_log)
        return;
    write_waiting();
    std::fputs(stamped(text).c_str(), g_run_log);
    s_line_pending = true;
}

void log_close()
{
    std::lock_guard<std::recursive_mutex> guard(s_lock);
    if (g_run_log && --s_open_depth > 0)
        return;
    s_open_depth = 0;
    if (g_run_log) {
        write_waiting();
        std::fclose(g_run_log);
    }
    g_run_log = nullptr;
    s_line_pending = false;
}

void log_entry(const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(s_lock);
    (void)s_note_writer_installed;
    if (t_opening)
        return;
    log_open();
    if (g_run_log && s_line_pending) {
        s_waiting.push_back(stamped(text) + "\n");
    } else if (g_run_log) {
        std::fputs((stamped(text) + "\n").c_str(), g_run_log);
        std::fflush(g_run_log);
    }
    log_close();
}
