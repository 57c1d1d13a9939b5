/*
 * Builds the text reports of a run: collision findings, cutting-limit lines, rotary-move warnings
 * and the pair suffixes added to the measurement report. Report streams are opened through
 * open_emptied and closed through close_report, which share one count of failures, so a report
 * that fails never stops the run. The two interference reports share a single stream, and
 * g_interf2_wanted decides which of them it carries. A step's findings go out through
 * rep_open_interference2 and then rep_write_interference2_line; a block's findings go through
 * rep_write_interference, which opens its own file. rep_reset_run must come before a new run,
 * because it closes leftovers, clears the counts and installs the warning hook.
 */
#include "sim/rep_files.h"

#include "plat/ui.h"

#include <cstring>
#include <filesystem>
#include <set>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/util.h"
#include "kin/kin_solve.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "sim/alarm.h"
#include "sim/run_control.h"
#include "sim/sim_tool.h"
#include "work/alarm_flags.h"

// Holds either interference report, never both; rep_write_interference leaves it alone while
// g_interf2_wanted is set.
FILE* g_interf2_file = nullptr;
int g_interf2_wanted = 0;
int g_interf2_last_line = 0;
FILE* g_limit_log = nullptr;
int g_limit_log_kind = 0;
int g_limit_log_lines = 0;
FILE* g_warning_file = nullptr;
std::string g_warning_path;
int g_warning_count = 0;

namespace {

const char k_interf_name[] = "interference.txt";
const char k_interf2_name[] = "interference2.txt";

// Indexed by alarm slot, so the order must match the first ten entries of g_alarm_block_flags;
// slots from 10 on belong to pairs.
const char* const k_slot_names[10] = {"RAPID(G00)", "ARBOR", "OVER LENGTH", "OVER CHIP", "TAPER",
                                      "TOO FAST", "ATTACHMENT", "SPINDLE", "LOW SPINDLE", "OVER SPINDLE"};
// The partner word of each pair, by CheckPair.
const char* const k_partner[CHECK_PAIR_COUNT] = {
    "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC",
    "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC",
    "WORK", "VICE", "TABLE", "BASIC",
    "WORK", "VICE", "TABLE1", "TABLE", "BASIC",
    "WORK", "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"};

// Relies on the pair numbers running in blocks: tool, ARBOR, HEAD2, HEAD1, HEAD. Tool pairs get an
// empty group because the reports name only their partner, such as "VICE". A pair added out of its
// block would be printed under the wrong group.
const char* pair_group(int i)
{
    return i < PAIR_ARBOR_VICE ? "" : i < PAIR_HEAD2_WORK ? "ARBOR" : i < PAIR_HEAD1_WORK ? "HEAD2"
         : i < PAIR_HEAD_WORK ? "HEAD1" : "HEAD";
}

int current_line() { return nc_current_line_no(); }

// Both are needed: the pair was hit in this step, and its switch has the pause value 2.
bool pair_paused(int i) { return g_chk_pair_flags[i] && g_check_switches.pair[i] == 2; }

// Appends name to list joined by sep.
void join(std::string* list, const char* sep, const std::string& name)
{
    if (!list->empty())
        *list += sep;
    *list += name;
}

// A group of pairs (indices in writing order): "GROUPvsA,B"; members tested by raised().
template <class Pred>
void append_group(std::string* list, const char* sep, const int* members, int count, Pred raised)
{
    // Stays empty until the first member is raised, so a group without findings adds neither its
    // name nor a separator. With HEAD's WORK and VICE raised it becomes "HEADvsWORK,VICE".
    std::string group;
    for (int k = 0; k < count; k++) {
        int i = members[k];
        if (!raised(i))
            continue;
        if (group.empty())
            group = std::string(pair_group(i)) + "vs" + k_partner[i];
        else
            group += std::string(",") + k_partner[i];
    }
    if (!group.empty())
        join(list, sep, group);
}

// Reports of this run that could not be opened (each said once: a run tries again at every
// finding while its stream is none) or not be completed.
std::set<std::string> s_unopened;
int s_unwritten = 0;

// A report is staged as every report and save is: its findings reach the file whole at the run's
// end, or the file stays as it was and the failure is said with its name.
FILE* open_emptied(const char* name)
{
    if (s_unopened.count(name))
        return nullptr;
    FILE* f = util_open_output_file(0, name, "", 1);
    if (!f) {
        // Remembering the name makes later findings return at once above, so one failed file
        // counts once in s_unwritten however often it is tried.
        s_unopened.insert(name);
        s_unwritten++;
    }
    return f;
}

// Completes the report of *f (when open); false when it could not be written, which is said.
bool close_report(FILE** f)
{
    if (!*f)
        return true;
    const bool written = util_close_output_file(*f, 1);
    *f = nullptr;
    if (!written)
        s_unwritten++;
    return written;
}

}  // namespace

std::string rep_block_ref()
{
    char buf[NC_BLOCK_SIZE + 64];
    // Inside a sub-program its name leads, taken from the innermost level (depth 1 is entry 0),
    // since a line number alone would be ambiguous.
    if (g_subprog_depth > 0)
        std::snprintf(buf, sizeof buf, "%s:%d:%s", g_subprog_names[g_subprog_depth - 1], current_line(),
                      g_block_text);
    else
        std::snprintf(buf, sizeof buf, "%d:%s", g_line_no, g_block_text);
    return buf;
}

void rep_open_interference2()
{
    const CheckSwitches& c = g_check_switches;
    const ChkCutFlags& f = g_chk_cut_flags;
    bool cut = alarm_cut_counts();
    // Each check has its own value for pause mode: 2 for interference and spindle, 3 for cut
    // length and chip, 4 for the arbor group. rep_write_interference2_line tests the same values,
    // so a change here must be made there too.
    bool paused = (c.interference == 2 && cut && (alarm_move_is_rapid() || alarm_move_too_fast())) ||
                  (c.arbor_check_mode == 4 && (f.taper || f.attachment || f.arbor)) ||
                  (c.cut_length_mode == 3 && f.over_length) || (c.cut_chip_mode == 3 && f.over_chip) ||
                  (c.spindle_check == 2 && cut && (alarm_spindle_stopped() || alarm_spindle_out_of_range()));
    for (int i = 0; i < CHECK_PAIR_COUNT && !paused; i++)
        paused = pair_paused(i);
    if (!paused)
        return;
    std::error_code ec;
    // The error_code form does not throw; a failed lookup counts as no file, and the findings then
    // go to "interference.txt".
    if (!std::filesystem::exists(k_interf2_name, ec)) {
        g_interf2_wanted = 0;
        return;
    }
    // Set before the open, so it stays 1 even if the open fails; the run then writes no
    // "interference.txt" in its place.
    g_interf2_wanted = 1;
    g_interf2_file = open_emptied(k_interf2_name);
    if (g_interf2_file)
        std::fputs("<<< INTERFERENCE2 INFORMATION >>>\n--------------", g_interf2_file);
    // Forces a heading for the first step, whose line number differs from 0.
    g_interf2_last_line = 0;
}

void rep_write_interference2_line()
{
    if (!g_interf2_file)
        return;
    int line = current_line();
    if (line != g_interf2_last_line) {
        std::fputc('\n', g_interf2_file);
        std::fputs(rep_block_ref().c_str(), g_interf2_file);
        g_interf2_last_line = line;
    }
    const CheckSwitches& c = g_check_switches;
    const ChkCutFlags& f = g_chk_cut_flags;
    bool cut = alarm_cut_counts();
    std::string list;
    if (c.interference == 2 && cut) {
        if (alarm_move_is_rapid())
            join(&list, "+", "RAPID(G00)");
        else if (alarm_move_too_fast())
            join(&list, "+", "TOO FAST");
    }
    if (c.cut_length_mode == 3 && f.over_length)
        join(&list, "+", "LENGTH");
    if (c.cut_chip_mode == 3 && f.over_chip)
        join(&list, "+", "CHIP");
    // At most one of the three is named, taper before attachment before arbor, even when several
    // flags are set.
    if (c.arbor_check_mode == 4) {
        if (f.taper)
            join(&list, "+", "TAPER");
        else if (f.attachment)
            join(&list, "+", "ATTACHMENT");
        else if (f.arbor)
            join(&list, "+", "ARBOR");
    }
    if (c.spindle_check == 2 && cut) {
        if (alarm_spindle_stopped())
            join(&list, "+", "SPINDLE");
        else if (alarm_spindle_out_of_range())
            join(&list, "+", c.spindle_values[0] > g_spindle_speed_d ? "LOW SPINDLE" : "OVER SPINDLE");
    }
    static const int k_tool[] = {PAIR_TOOL_VICE, PAIR_TOOL_TABLE, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE2,
                                 PAIR_TOOL_BASIC};
    for (int i : k_tool)
        if (pair_paused(i))
            join(&list, "+", k_partner[i]);
    // The member orders here put TABLE before TABLE1 and TABLE2, while rep_write_interference
    // lists them the other way round. The arrays must stay separate, as merging them would change
    // one of the two file formats.
    static const int k_arbor[] = {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE2,
                                  PAIR_ARBOR_BASIC};
    static const int k_head[] = {PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE, PAIR_HEAD_TABLE1,
                                 PAIR_HEAD_TABLE2, PAIR_HEAD_BASIC};
    static const int k_head1[] = {PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE, PAIR_HEAD1_TABLE1,
                                  PAIR_HEAD1_BASIC};
    static const int k_head2[] = {PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC};
    append_group(&list, "+", k_arbor, 5, pair_paused);
    append_group(&list, "+", k_head, 6, pair_paused);
    append_group(&list, "+", k_head1, 5, pair_paused);
    append_group(&list, "+", k_head2, 4, pair_paused);
    std::fputs(list.c_str(), g_interf2_file);
    std::fputc(':', g_interf2_file);
}

void rep_interference_kind_names()
{
    const char* collide = g_english_ui ? " Collide" : enc_sjis("干渉");
    std::string name;
    bool bare = false;
    // Slots are searched from 0 upward and the search ends at the first one that yields a name, so
    // lower slots take precedence. A flagged slot from 10 on that matches no pair code leaves the
    // name empty and the search continues.
    for (int s = 0; s < ALARM_BLOCK_SLOTS && name.empty(); s++) {
        if (!g_alarm_block_flags[s])
            continue;
        if (s < 10) {
            name = k_slot_names[s];
            // These kinds are limits exceeded rather than contacts, so they take no collision
            // suffix.
            bare = s == ALARM_SLOT_OVER_LENGTH || s == ALARM_SLOT_OVER_CHIP || s >= ALARM_SLOT_SPINDLE;
        } else {
            for (int i = 0; i < CHECK_PAIR_COUNT; i++)
                if (g_chk_pair_codes[i] + 7 == s)
                    name = i < PAIR_ARBOR_VICE ? std::string(k_partner[i])
                                               : std::string(pair_group(i)) + "vs" + k_partner[i];
        }
    }
    if (name.empty()) {
        // Nothing recorded: the suffix goes after what the text held.
        name = g_alarm_block_text;
    }
    if (!bare)
        name += collide;
    std::strncpy(g_alarm_block_text, name.c_str(), ALARM_BLOCK_TEXT_SIZE - 1);
    // strncpy leaves no terminator when the name fills the space, so it is set here.
    g_alarm_block_text[ALARM_BLOCK_TEXT_SIZE - 1] = 0;
}

// The flags feed both the file record and the block text, so they may be cleared only after both
// are made. The text, the sound and the count are set even when the file could not be opened or
// the per-step report is active.
void rep_write_interference()
{
    if (!g_interf2_wanted) {
        if (!g_interf2_file) {
            g_interf2_file = open_emptied(k_interf_name);
            if (g_interf2_file)
                std::fputs("<<< INTERFERENCE INFORMATION >>>\n--------------", g_interf2_file);
        }
        if (g_interf2_file) {
            std::string list;
            for (int s = 0; s < 10; s++)
                if (g_alarm_block_flags[s])
                    join(&list, " + ", k_slot_names[s]);
            auto recorded = [](int i) { return g_alarm_block_flags[g_chk_pair_codes[i] + 7] != 0; };
            for (int i = PAIR_TOOL_VICE; i <= PAIR_TOOL_BASIC; i++)
                if (recorded(i))
                    join(&list, " + ", k_partner[i]);
            static const int k_arbor[] = {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1,
                                          PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC};
            static const int k_head2[] = {PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC};
            static const int k_head1[] = {PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1,
                                          PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC};
            static const int k_head[] = {PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1,
                                         PAIR_HEAD_TABLE, PAIR_HEAD_BASIC};
            append_group(&list, " + ", k_arbor, 5, recorded);
            append_group(&list, " + ", k_head2, 4, recorded);
            append_group(&list, " + ", k_head1, 5, recorded);
            append_group(&list, " + ", k_head, 6, recorded);
            // Each record starts with its own line break, then the kinds, then the block
            // reference.
            std::fputc('\n', g_interf2_file);
            std::fputs(list.c_str(), g_interf2_file);
            std::fputc('\n', g_interf2_file);
            std::fputs(rep_block_ref().c_str(), g_interf2_file);
        }
    }
    g_sim_move_state = 0;
    rep_interference_kind_names();
    std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
    if (!g_exit_when_done)
        ui_refresh(UI_TOOL_PANE);
    ui_play_sound("SystemHand", 1);
    g_alarm_block_count = 2;
}

bool nc_show_interference_file()
{
    // A count of 1 marks a block whose findings are recorded but not yet reported. Writing it sets
    // the count to 2, the request to pause, which is taken back here because no block follows.
    if (g_alarm_block_count == 1) {
        rep_write_interference();
        g_alarm_block_count = 0;
        std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
    }
    // Read after the pending block is written, since that may open the stream, and before
    // close_report, which returns true for a null stream as well.
    const bool was_open = g_interf2_file != nullptr;
    const bool written = close_report(&g_interf2_file);
    g_interf2_wanted = 0;
    return was_open && written;
}

void rep_open_limit_log(int tool_no)
{
    // An open log is kept as it is, so calling again for another tool changes neither the file nor
    // its kind.
    if (g_limit_log || !tool_number_valid(tool_no))
        return;
    uint32_t mode = g_tool_limits[tool_no].mode;
    if (mode != 11 && mode != 12)
        return;
    g_limit_log_kind = mode == 11 ? 1 : 2;
    g_limit_log = open_emptied(mode == 11 ? "limitp.txt" : "limitsp.txt");
    g_limit_log_lines = 0;
}

// Needs five machine values: entries 3 and 4 are the rotary positions, lettered A and B when the
// controller names none. A main-program line reads
// "12:X1.000000Y2.000000Z3.000000A0.000000B90.000000:0.500000(A)".
void rep_write_limit_line(const double tip[3], const double mach[5], double value)
{
    if (!g_limit_log)
        return;
    char r1 = g_rot_letters[0] ? g_rot_letters[0] : 'A';
    char r2 = g_rot_letters[1] ? g_rot_letters[1] : 'B';
    if (g_subprog_depth > 0)
        std::fprintf(g_limit_log, "%s:%d:X%fY%fZ%f%c%f%c%f:%f", g_subprog_names[g_subprog_depth - 1],
                     current_line(), tip[0], tip[1], tip[2], r1, mach[3], r2, mach[4], value);
    else
        std::fprintf(g_limit_log, "%d:X%fY%fZ%f%c%f%c%f:%f", g_line_no, tip[0], tip[1], tip[2], r1, mach[3], r2,
                     mach[4], value);
    std::fputs("(A)\n", g_limit_log);
    g_limit_log_lines++;
}

std::string rep_close_limit_log()
{
    // The line count is tested last, so a log without lines is still closed.
    if (!g_limit_log || !close_report(&g_limit_log) || g_limit_log_lines <= 0)
        return "";
    return g_limit_log_kind == 1 ? "limitp.txt" : "limitsp.txt";
}

std::string rep_warning_name(const char* nc_path)
{
    std::string p = nc_path;
    // Scans back from the end and stops at a separator, so a dot in a folder name is not taken for
    // an extension: "part.nc" gives "part_warning.txt", and "jobs.d/O100" gives
    // "jobs.d/O100_warning.txt".
    for (size_t i = p.size(); i-- > 0;) {
        if (p[i] == '\\' || p[i] == '/')
            break;
        if (p[i] == '.')
            return p.substr(0, i) + "_warning.txt";
    }
    return p + "_warning.txt";
}

void rep_open_warning_file()
{
    g_warning_count = 0;
    // Kept for rep_close_warning_file, which returns this name even if g_nc_path has changed
    // since.
    g_warning_path = rep_warning_name(g_nc_path);
    g_warning_file = open_emptied(g_warning_path.c_str());
    if (g_warning_file)
        std::fputs("<<< WARNING INFORMATION >>>\n-----------\n", g_warning_file);
}

// Runs as the kinematics' long-move hook, installed by rep_reset_run. The file is opened at the
// first warning, so a run without any creates none.
void rep_warn_rotary_long_move(double r1_before, double r2_before, double r1_after, double r2_after)
{
    if (g_warning_level <= 0)
        return;
    if (!g_warning_file)
        rep_open_warning_file();
    if (!g_warning_file)
        return;
    std::fputs(rep_block_ref().c_str(), g_warning_file);
    std::fputs("* Long movement of rotary axis *\n", g_warning_file);
    std::fprintf(g_warning_file, "( %f , %f ) -> ( %f , %f )\n\n", r1_before, r2_before, r1_after, r2_after);
    g_warning_count++;
}

std::string rep_close_warning_file()
{
    if (!g_warning_file || !close_report(&g_warning_file))
        return "";
    return g_warning_count > 0 ? g_warning_path : "";
}

// Takes the units digit of a report code and closes the bracket its caller opened; 0 to 3 all mean
// WORK, 8 and 9 BASIC.
static void put_partner(int units)
{
    const char* p = units < 4 ? "WORK)" : units == 4 ? "VICE)" : units == 5 ? "TABLE)" : units == 6 ? "TABLE1)"
                  : units == 7 ? "TABLE2)" : "BASIC)";
    std::fputs(p, g_report_file);
}

void rep_put_interference_pair()
{
    if (!g_report_file || g_chk_report_code <= 0)
        return;
    int c = g_chk_report_code;
    // The tens of the code pick the group and the units the partner: 25 gives "(HEAD1vsTABLE)", 14
    // gives "(HEADvsVICE)".
    std::fputs(c < 10 ? "(ARBORvs" : c < 20 ? "(HEADvs" : c < 30 ? "(HEAD1vs" : "(HEAD2vs", g_report_file);
    put_partner(c % 10);
}

void rep_put_taper_pair()
{
    if (!g_report_file || g_chk_taper_code <= 0)
        return;
    std::fputs("(TAPERvs", g_report_file);
    // Only the units matter here, as the group is fixed to TAPER.
    put_partner(g_chk_taper_code % 10);
}

// Read this before rep_reset_run, which sets the count back to 0.
int rep_unwritten_reports()
{
    return s_unwritten;
}

void rep_reset_run()
{
    // The closings come first because they can still write a pending block and add failures;
    // clearing the set and the counts afterwards keeps those out of the new run.
    nc_show_interference_file();
    rep_close_limit_log();
    rep_close_warning_file();
    s_unopened.clear();
    s_unwritten = 0;
    g_interf2_last_line = 0;
    g_limit_log_kind = 0;
    g_limit_log_lines = 0;
    g_warning_count = 0;
    g_kin_long_move_hook = rep_warn_rotary_long_move;
}
