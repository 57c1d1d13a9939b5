/*
 * Counts work done against a total and passes the result, in tenths of a percent, to the display
 * callbacks. A beginning sets the total, scale and label, additions raise an atomic counter, and
 * updates decide whether the value is worth showing. With g_exit_when_done set, the main bar goes
 * to the caption at a self-adjusting rate; otherwise it goes to the status display. A second,
 * inner bar follows single programs with its own counter. A beginning must come before the
 * updates, as it clears what the last run left.
 */
#include "sim/prog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/ctl.h"
#include "nc/nc_index.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "sim/run_control.h"
#include "work/loop_hooks.h"

// The sinks may stay null and are tested before each call. Tenths run from 0 to 1000; -1 reports
// that the bar has ended.
void (*g_prog_status_sink)(int tenths, const char* percent_text) = nullptr;
void (*g_prog_caption_sink)(const char* text) = nullptr;
void (*g_prog_inner_sink)(int tenths) = nullptr;

namespace {

std::atomic<uint64_t> s_done{0};
uint64_t s_total = 1;
double s_scale = 1000.0;
int s_last_tenths = 0;
int s_zero_shown = 0;
std::string s_label;
int s_calls = 0;
// How many updates make one caption change; prog_update adjusts it to the measured speed.
int s_calls_per_show = 1;
// A reader plug-in without a block count drives no progress: updates show nothing until the
// next beginning.
bool s_not_driven = false;
std::chrono::steady_clock::time_point s_last_show;
// The percent text last shown; read by the window's caption on its own thread.
std::mutex s_text_lock;
std::string s_percent_text;

// The inner bar: counted by the interpreter on the worker, shown by the window's timer.
std::atomic<int64_t> s_inner_done{0};
std::atomic<uint64_t> s_inner_total{1};
int s_inner_last = 0;
int s_inner_zero_shown = 0;

// Takes the lock because the text is written and read on different threads.
void keep_percent_text(const char* text)
{
    std::lock_guard<std::mutex> guard(s_text_lock);
    s_percent_text = text;
}

// A null or empty name and a failed query all give 0, which the callers turn into a total of 1.
uint64_t file_size(const char* file)
{
    std::error_code ec;
    uint64_t size = file && *file ? std::filesystem::file_size(file, ec) : 0;
    return ec ? 0 : size;
}

// The interpreter reports its sub-program levels here.
const bool s_nc_hooks_set = (g_nc_main_add = [](int64_t n) { prog_add(n > 0 ? uint64_t(n) : 0); },
                             g_nc_inner_begin = prog_begin_program,
                             g_nc_inner_add = prog_add_inner, g_nc_inner_end = prog_end_inner,
                             true);

// Tenths of 425 give "label: 42.5%". The pause mark is appended after the formatting, so a long
// label cut to the buffer does not lose it.
void show_caption(int tenths)
{
    if (!g_prog_caption_sink)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s:%5.1f%c", s_label.c_str(), tenths / 10.0, '%');
    std::string out = text;
    if (g_run_pause_state)
        out += g_english_ui ? "-STOP!" : enc_sjis("-停止!");
    g_prog_caption_sink(out.c_str());
}

}  // namespace

void prog_begin(int mode, uint64_t total, const char* file, double factor, const char* english_label,
                const char* japanese_label)
{
    // Only mode 1 uses the total handed in; in other modes it is the file's size times factor.
    if (mode != 1)
        total = static_cast<uint64_t>(static_cast<double>(file_size(file)) * factor);
    s_not_driven = false;
    s_total = total > 0 ? total : 1;
    // A total of 2000 gives a scale of 0.5, so 500 done is 250 tenths, or 25.0%. The total is at
    // least 1, which keeps this division valid.
    s_scale = 1000.0 / static_cast<double>(s_total);
    s_done = 0;
    s_zero_shown = 0;
    s_last_tenths = 0;
    s_calls = 0;
    s_calls_per_show = 1;
    s_last_show = std::chrono::steady_clock::now();
    s_label = g_settings.progress_name[0] ? g_settings.progress_name
                                          : (g_english_ui ? english_label : japanese_label);
    keep_percent_text("");
    if (g_exit_when_done) {
        if (g_prog_caption_sink)
            g_prog_caption_sink(s_label.c_str());
    } else if (g_prog_status_sink) {
        g_prog_status_sink(0, "");
    }
}

// Chooses what is counted: the reader's blocks, the main program's length from the index, or the
// bytes of the file. The additions made later have to be in the same unit.
void prog_begin_for_nc(const char* nc_file, const char* english_label, const char* japanese_label)
{
    if (nc_reader_active()) {
        // The reader's blocks are counted against its own total (at least 1).
        int32_t blocks = 0;
        if (nc_reader_total_blocks(nc_file, &blocks)) {
            prog_begin(1, static_cast<uint64_t>(blocks), nc_file, 1.0, english_label, japanese_label);
        } else {
            s_done = 0;
            s_not_driven = true;
        }
        return;
    }
    // The sub-programs that the program index holds are read from memory, past the end of the
    // main program: the main program's bytes are the whole that the file's lines count up to.
    if (g_no60_bit2) {
        // Builds the index first, since its count and main length are read right after; an empty
        // index falls through to the file size.
        nc_index_programs();
        if (g_prog_index.count > 0) {
            prog_begin(1, g_prog_index.main_length, nc_file, 1.0, english_label, japanese_label);
            return;
        }
    }
    prog_begin(0, 0, nc_file, 1.0, english_label, japanese_label);
}

void prog_add(uint64_t count) { s_done.fetch_add(count, std::memory_order_relaxed); }

void prog_add_nc_read(ProgNcCount* counted)
{
    if (!nc_reader_active())
        return;
    // The reader reports a running total, so only the growth is added: 5 blocks before and 7 now
    // add 2. The caller keeps counted between calls and starts it at zero.
    if (g_plugin_blocks != counted->blocks)
        prog_add(static_cast<uint64_t>(g_plugin_blocks - counted->blocks));
    counted->blocks = g_plugin_blocks;
}

void prog_inc() { prog_add(1); }

uint32_t prog_get_done() { return static_cast<uint32_t>(s_done.load(std::memory_order_relaxed)); }

int prog_update(int force)
{
    if (s_not_driven)
        return 0;
    double done = static_cast<double>(s_done.load(std::memory_order_relaxed));
    int tenths = static_cast<int>(done * s_scale + 0.5);
    // More may be counted than the total foresaw, so the display is held at 100%.
    if (tenths > 1000)
        tenths = 1000;
    if (g_exit_when_done) {
        // The first zero needs its own branch, because the test for growth below would suppress
        // it: s_last_tenths also starts at 0.
        if (tenths == 0 && !s_zero_shown) {
            show_caption(0);
            s_zero_shown = 1;
            return tenths;
        }
        if (!force && tenths <= s_last_tenths)
            return tenths;
        s_calls++;
        // Skips the caption until enough calls have gathered, but a jump of 201 tenths since the
        // last counted update, or reaching 1000, shows at once.
        if (!force && s_calls < s_calls_per_show && tenths - s_last_tenths < 201 && tenths < 1000) {
            s_last_tenths = tenths;
            return tenths;
        }
        show_caption(tenths);
        s_calls = 0;
        auto now = std::chrono::steady_clock::now();
        long long elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - s_last_show).count();
        if (elapsed < 1)
            elapsed = 1;
        // Aims at about 700 ms between captions: 10 calls that took 350 ms give 20 for the next
        // round, and 1400 ms would give 5. The elapsed time is at least 1, so the division holds.
        long long next = static_cast<long long>(s_calls_per_show) * 700 / elapsed;
        // Kept between 1 and 1000000, so the interval neither drops to zero nor overflows the int.
        s_calls_per_show = next >= 1 ? static_cast<int>(next > 1000000 ? 1000000 : next) : 1;
        s_last_show = now;
        s_last_tenths = tenths;
        return tenths;
    }
    if (tenths == 0 && !s_zero_shown) {
        s_zero_shown = 1;
        keep_percent_text("  0.0%");
        if (g_prog_status_sink)
            g_prog_status_sink(0, "  0.0%");
        return tenths;
    }
    // The bar moves forward only; a forced update passes even when the value has not grown.
    if (!force && tenths <= s_last_tenths)
        return tenths;
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f%c", tenths / 10.0, '%');
    keep_percent_text(text);
    if (g_prog_status_sink)
        g_prog_status_sink(tenths, text);
    s_last_tenths = tenths;
    return tenths;
}

void prog_end()
{
    // In caption mode nothing is cleared, so the last caption stays.
    if (g_exit_when_done)
        return;
    keep_percent_text("");
    if (g_prog_status_sink)
        g_prog_status_sink(-1, "");
}

int prog_update_if_active(int force)
{
    return s_not_driven ? 0 : prog_update(force);
}

std::string prog_percent_text()
{
    std::lock_guard<std::mutex> guard(s_text_lock);
    return s_percent_text;
}

void prog_restore_status_text()
{
    std::string text = prog_percent_text();
    // An empty text means that no percentage is on show, and -1 is sent in place of the last
    // value.
    if (!g_exit_when_done && g_prog_status_sink)
        g_prog_status_sink(text.empty() ? -1 : s_last_tenths, text.c_str());
}

void prog_begin_program(const char* file, uint64_t length)
{
    // A length of 0 stands for unknown and falls back to the file's size.
    uint64_t total = length > 0 ? length : file_size(file);
    s_inner_total = total > 0 ? total : 1;
    s_inner_done = 0;
    s_inner_last = 0;
    s_inner_zero_shown = 0;
    if (!g_exit_when_done && g_prog_inner_sink)
        g_prog_inner_sink(0);
}

void prog_add_inner(int64_t count)
{
    s_inner_done.fetch_add(count, std::memory_order_relaxed);
}

int prog_update_inner(int force)
{
    const double done = static_cast<double>(s_inner_done.load(std::memory_order_relaxed));
    int tenths = static_cast<int>(done * 1000.0 / static_cast<double>(s_inner_total.load()) + 0.5);
    if (tenths > 1000)
        tenths = 1000;
    // The inner bar has no caption form: in this mode the value is worked out and returned but not
    // shown.
    if (g_exit_when_done)
        return tenths;
    if (tenths == 0 && !s_inner_zero_shown) {
        s_inner_zero_shown = 1;
        if (g_prog_inner_sink)
            g_prog_inner_sink(0);
        return tenths;
    }
    if (!force && tenths <= s_inner_last)
        return tenths;
    if (g_prog_inner_sink)
        g_prog_inner_sink(tenths);
    s_inner_last = tenths;
    return tenths;
}

void prog_end_inner()
{
    if (!g_exit_when_done && g_prog_inner_sink)
        g_prog_inner_sink(-1);
}

// Connects the stock loops to this counter and to the stop request. The lambdas adapt the
// signatures, and a negative count adds nothing instead of wrapping to a huge unsigned value.
void prog_attach_work_loops()
{
    g_work_prog_begin = prog_begin;
    g_work_prog_end = prog_end;
    g_work_prog_inc = prog_inc;
    g_work_prog_add = [](int64_t n) { prog_add(n > 0 ? uint64_t(n) : 0); };
    g_work_prog_update = [](int32_t force) { prog_update(force); };
    g_work_stop_requested = []() -> int32_t { return g_run_stop_req.load(); };
}
