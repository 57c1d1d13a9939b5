/*
 * Runs the batch program's own code in-process, one input after another, inside a private
 * temporary folder. A cycle goes fuzz_fresh_folder, which calls fuzz_init itself, then
 * fuzz_start_up, then commands such as fuzz_load_stock or fuzz_run_program, then fuzz_release.
 * Requests reach the program through its globals and cmd_dispatch, so start-up and release must
 * put back what an earlier input left in those globals. Relative file names count on the sandbox
 * being the current folder. Setup failures and uncaught exceptions end in fuzz_fail, which aborts
 * the process.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <typeinfo>

#include "defs/cmdline_state.h"
#include "defs/log.h"
#include "defs/reload.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/refusal.h"
#include "ext/cmdline.h"
#include "ext/script_state.h"
#include "nc/nc_state.h"
#include "plat/locale.h"
#include "plat/note.h"
#include "plat/sandbox.h"
#include "shell/attach.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/menu_msg.h"
#include "shell/run_window.h"
#include "sim/path_run.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "view/path_gl.h"
#include "work/work.h"

// The sanitizers' report line, where a sanitizer is linked in: libFuzzer sends it to its own
// output.
extern "C" __attribute__((weak)) void __sanitizer_report_error_summary(const char* summary);

namespace {

// Absolute, resolved path of the sandbox. Empty means fuzz_init has not run yet, which is also how
// fuzz_init tells its first call from later ones.
std::string s_folder;
std::atomic<int> s_notes{0};

// Every message the headless front end shows reaches the run log as a note; counting them here
// tells the targets of readers that must stay silent whether they did.
void count_note(const char* text)
{
    // Counted and then passed on to log_entry, so the run log still receives the text.
    s_notes++;
    log_entry(text);
}

// Deletes a file or a whole folder, children first because rmdir takes only an empty folder. A
// path that does not exist is passed over quietly.
void remove_tree(const std::string& path)
{
    struct stat st;
    // lstat, not stat: a symbolic link is unlinked itself and its target is never entered.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    remove_tree(path + "/" + e->d_name);
            }
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Runs at a normal exit only; abort, and so fuzz_fail, skips atexit handlers and leaves the folder
// in place.
void remove_folder_at_exit()
{
    if (!s_folder.empty()) {
        // The process may have left the folder; the name is absolute.
        remove_tree(s_folder);
    }
}

void write_file(const std::string& name, const std::string& bytes)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        fuzz_fail(("cannot write " + name + " in the sandbox").c_str());
    // Empty content is valid and leaves a file of zero length, as fuzz_file may add one.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        fuzz_fail(("cannot write " + name + " in the sandbox").c_str());
    std::fclose(f);
}

// The three table names here must match the names fuzz_mill_files gives the files, or start-up
// will not find them in the sandbox.
const char k_settings[] =
    "[Table]\r\n"
    "TOOL_TABLE=mill.ttl\r\n"
    "CONTROLLER_TABLE=mill.ctl\r\n"
    "MACHINE_TABLE=mill.mtl\r\n"
    "[Define]\r\n"
    "PITCH(WORK)=1.0\r\n"
    "PITCH(MOVE)=2.0\r\n"
    "UNDO=1\r\n"
    "INTERFERENCE=STOP\r\n"
    "ARBOR CHECK=OUTPUT\r\n"
    "HEIGHT CHECK=OUTPUT\r\n"
    "CHIP-W CHECK=OUTPUT\r\n"
    "TOOL-VICE CHECK=YES\r\n"
    "ARBOR-VICE CHECK=YES\r\n"
    "TOOL-TABLE CHECK=YES\r\n"
    "NEW CONTROL POINT=SPECIFY\r\n"
    "SPECIFIED POINT=(0.0,0.0,100.0)\r\n";

// k_program calls T1, T3 and T2; the BULL entry in magazine 4 is only read, not called by it.
const char k_tools[] =
    "ARBOR 40, 50, 60, 30\n"
    "MAGAZINE 1 FLAT 6, 20 \"flat 6\"\n"
    "LENGTH 60\n"
    "MAGAZINE 2 BALL 4, 15 \"ball 4\"\n"
    "LENGTH 50\n"
    "MAGAZINE 3 DRILL 5, 31, 30\n"
    "LENGTH 70\n"
    "MAGAZINE 4 BULL 8, 1, 25\n"
    "I 1\n";

const char k_controller[] =
    "NAME(MAX20)=FUZZ MILL\n"
    "UNIT = 1/1000\n"
    "DECIMAL POINT = NORMAL\n"
    "INITIAL PLANE = XY\n"
    "RETURN LEVEL = G98\n"
    "R-TOLERANCE = 0.02\n"
    "TOOL OFFSET MEMORY = C\n"
    "MEMORY G54= (0,0,0,0,0)\n"
    "MEMORY H01= 0.0\n";

// The two model files named at the end are the boxes fuzz_mill_files builds with fuzz_box_stl.
const char k_machine[] =
    "NAME=FUZZ VMC\n"
    "ATC TYPE = DIRECT\n"
    "TOOL CHANGE POSITION = 0,0,200,0,0\n"
    "RAPID(X) = 20000\n"
    "RAPID(Y) = 20000\n"
    "RAPID(Z) = 15000\n"
    "MAXIMUM FEEDRATE = 8000\n"
    "STROKE RANGE(X) = -500, 500\n"
    "STROKE RANGE(Y) = -250, 250\n"
    "STROKE RANGE(Z) = -300, 600\n"
    "VICE MODEL = vice.stl\n"
    "TABLE1 MODEL = table.stl\n";

// Three tools, arcs, radius compensation and a drilling cycle: a little of everything the
// definitions change, in few steps.
const char k_program[] =
    "%\nO0001\nG90 G54 G17\nT1 M6\nG43 H1 Z10.\nS3000 M3\nG0 X-4. Y4.\nG1 Z-2. F300\nX14.\n"
    "G2 X14. Y10. R3.\nG41 D1 G1 X8. Y10.\nG40 G1 X-4.\nG0 Z10.\nT3 M6\nG43 H3 Z10.\n"
    "G81 X6. Y6. Z-4. R2. F100\nX9.\nG80\nT2 M6\nG43 H2 Z10.\nG0 X3. Y3.\nG1 Z-1. F200\n"
    "G3 X9. Y3. I3. J0\nG0 Z10.\nM30\n%\n";

// An exception that nothing caught, named before the abort.
[[noreturn]] void fail_on_terminate()
{
    std::string what = "std::terminate";
    // The pointer is null when std::terminate was called with no exception in flight; the plain
    // text is then reported. Rethrowing is the way to get back the exception's type and message.
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what += std::string(": uncaught ") + typeid(x).name() + ": " + x.what();
        } catch (...) {
            what += ": uncaught exception";
        }
    }
    fuzz_fail(what.c_str());
}

}  // namespace

void fuzz_init()
{
    // Later calls return here, so fuzz_fresh_folder can call this for every input.
    if (!s_folder.empty())
        return;
    std::set_terminate(fail_on_terminate);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmor_fuzz_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!::mkdtemp(name.data()))
        fuzz_fail("cannot make the sandbox folder");
    // Resolving makes the name absolute even when TMPDIR is relative, and free of symbolic links;
    // the later chdir and removals rely on that.
    char real[4096];
    if (!::realpath(name.data(), real))
        fuzz_fail("cannot resolve the sandbox folder");
    s_folder = real;
    // Registered after s_folder was constructed, so the handler runs before the string is
    // destroyed.
    std::atexit(remove_folder_at_exit);
    if (::chdir(s_folder.c_str()) != 0 || !plat_sandbox_enter(s_folder.c_str()))
        fuzz_fail("cannot enter the sandbox folder");
    // Temporary files of the program (compressed stocks) belong in the sandbox too.
    ::setenv("TMPDIR", s_folder.c_str(), 1);
    plat_use_c_numeric_locale();
    // The size of a full machine, as the sanitizer's allocation limit of the runs: a grid the
    // input asks for beyond it is the program's "Memory over!", refused before it is filled.
    g_work_size_limit = int64_t(256) << 20;
    plat_set_note_writer(count_note);
    // The batch program's wiring.
    shell_attach_hooks();
    prog_attach_work_loops();
    sim_attach_path_to_view();
}

const char* fuzz_sandbox_folder()
{
    return s_folder.c_str();
}

void fuzz_fresh_folder(const std::vector<FuzzFile>& files)
{
    fuzz_init();
    // The log file lies in the folder about to be emptied, so it is closed before its removal.
    log_close();
    // An input may have changed the current folder; going back by the absolute name makes "."
    // below the sandbox again.
    if (::chdir(s_folder.c_str()) != 0)
        fuzz_fail("the sandbox folder is gone");
    if (DIR* d = ::opendir(".")) {
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                remove_tree(s_folder + "/" + e->d_name);
        }
        ::closedir(d);
    }
    // No folders are created here, so a name with a folder part fails unless that folder exists.
    // Of two entries with the same name, the later one overwrites the earlier.
    for (const FuzzFile& f : files)
        write_file(f.name, f.bytes);
}

// Keeps the order of the batch program's start_up: the language first, then the command line, then
// the definitions, which are read last.
void fuzz_start_up(const char* command_line)
{
    menu_open_message_file();
    menu_close_message_file();
    script_state_reset();
    // Globals outlive an input, so paths, the selection and a standing stop request from the
    // previous one are cleared before the command line can set new ones.
    g_nc_path[0] = 0;
    g_ttl_path[0] = g_ctl_path[0] = g_mtl_path[0] = 0;
    g_nc_selected = 0;
    g_run_stop_req = 0;
    script_parse_command_line(command_line);
    g_batch_quiet = 1;
    g_no_window_updates = 1;
    g_exit_when_done = 1;
    cfg_read_definitions();
    refusal_say();
}

void fuzz_release()
{
    // Closed first so that the file read below is complete.
    log_close();
    // For whoever studies an input: the run log of the input, with the files it left.
    if (std::getenv("VELMOR_FUZZ_SHOW_LOG")) {
        std::ifstream in("velmor.log", std::ios::binary);
        std::string log((std::istreambuf_iterator<char>(in)), {});
        std::fprintf(stderr, "---- velmor.log\n%s---- files:", log.c_str());
        if (DIR* d = ::opendir(".")) {
            while (dirent* e = ::readdir(d))
                std::fprintf(stderr, " %s", e->d_name);
            ::closedir(d);
        }
        std::fprintf(stderr, "\n");
    }
    cmd_drop_basic_model(false);
    for (WorkModel& w : g_works) {
        // A positive nx marks a work that holds storage. Setting it to 0 afterwards keeps a second
        // release from freeing the same work again.
        if (w.nx > 0)
            work_free(&w);
        w.nx = 0;
    }
    if (g_diff_work.nx > 0)
        work_free(&g_diff_work);
    g_diff_work.nx = 0;
    g_cur_work = 0;
    g_work_defined = 0;
}

std::vector<FuzzFile> fuzz_mill_files()
{
    // The vice's top at z -6 is the underside of the box from fuzz_small_box, and it reaches 10
    // beyond that box on each side in X and Y. The table's top at -30 lies 4 below the vice's
    // underside at -26.
    const double vice_lo[3] = {-10, -10, -26}, vice_hi[3] = {22, 22, -6};
    const double table_lo[3] = {-100, -100, -60}, table_hi[3] = {100, 100, -30};
    return {
        {"velmor.ini", k_settings},
        {"mill.ttl", k_tools},
        {"mill.ctl", k_controller},
        {"mill.mtl", k_machine},
        {"vice.stl", fuzz_box_stl(vice_lo, vice_hi)},
        {"table.stl", fuzz_box_stl(table_lo, table_hi)},
        {"part.nc", k_program},
    };
}

// The pointer goes into the vector's own element: adding another file may move the elements and
// make it invalid, so use it before the next call that can add one.
std::string* fuzz_file(std::vector<FuzzFile>* files, const std::string& name)
{
    for (FuzzFile& f : *files) {
        if (f.name == name)
            return &f.bytes;
    }
    files->push_back({name, std::string()});
    return &files->back().bytes;
}

std::string fuzz_box_stl(const double lo[3], const double hi[3])
{
    // Two triangles per face, corners numbered by their bits (x 1, y 2, z 4).
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const int normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    auto corner = [&](int c, char* out, size_t size) {
        // %g keeps six significant digits, so finer coordinates are rounded.
        std::snprintf(out, size, "      vertex %g %g %g\n", (c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1],
                      (c & 4) ? hi[2] : lo[2]);
    };
    std::string s = "solid box\n";
    for (int f = 0; f < 6; f++) {
        // The quad is split along the diagonal from its first corner: face 0, with corners 0 2 3
        // 1, gives triangles 0 2 3 and 0 3 1.
        const int tris[2][3] = {{faces[f][0], faces[f][1], faces[f][2]}, {faces[f][0], faces[f][2], faces[f][3]}};
        for (const auto& t : tris) {
            char line[128];
            std::snprintf(line, sizeof line, "  facet normal %d %d %d\n    outer loop\n", normals[f][0],
                          normals[f][1], normals[f][2]);
            s += line;
            for (int c : t) {
                corner(c, line, sizeof line);
                s += line;
            }
            s += "    endloop\n  endfacet\n";
        }
    }
    return s + "endsolid box\n";
}

bool fuzz_small_box()
{
    // Low corner x, y, z, then high corner x, y, z.
    const double corners[6] = {0, 0, -6, 12, 12, 0};
    return cmd_work_define_box(corners);
}

bool fuzz_work_is_small()
{
    const WorkModel& w = g_works[g_cur_work];
    // With no work loaded nx is 0 and the answer is false. Sums and products are widened to 64
    // bits first, so large grids cannot wrap round to a small number. The level limit is needed by
    // itself: 3 x 3 x 11,774 is 105,966 cells, well under the cell limit, yet far over 1000
    // levels.
    return w.nx > 0 && int64_t(w.z_line_count) + w.x_line_count + w.y_line_count <= k_fuzz_work_lines &&
           int64_t(w.nx) * w.ny * w.nz <= k_fuzz_work_cells && w.nz <= k_fuzz_work_levels;
}

// The first call runs a whole cycle of its own, which empties the sandbox and drops the works. A
// target must therefore call it before preparing its own files; later calls only return the kept
// bytes.
const std::string& fuzz_small_box_zev()
{
    static std::string bytes;
    if (bytes.empty()) {
        fuzz_fresh_folder(fuzz_mill_files());
        fuzz_start_up("");
        if (!fuzz_small_box() || fuzz_save_work("box.zev", 1) != CMD_DONE)
            fuzz_fail("cannot make the small stock file");
        std::ifstream in("box.zev", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        fuzz_release();
        if (bytes.empty())
            fuzz_fail("the small stock file is empty");
    }
    return bytes;
}

void fuzz_run_program(const char* name, bool cut)
{
    g_auto_path_given = 1;
    std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", name);
    // A program that cannot be selected ends the run here, with no check, drawing or cut.
    if (cmd_dispatch(ID_NC_SELECT, 0) != CMD_DONE)
        return;
    // Set for the data check alone and cleared after it, so the later steps do not see it.
    g_auto_verify = 6;
    cmd_dispatch(ID_NC_CHECK, 1);
    g_auto_verify = 0;
    for (int norot = 0; norot < 2; norot++) {
        PathDrawing path;
        sim_draw_path(norot, &path);
    }
    // The box is defined only now, after the check and both drawings, and without it there is no
    // cut.
    if (cut && fuzz_small_box())
        run_nc_file(name, 1, 1);
}

int fuzz_load_stock(const char* name)
{
    // The request flag stands only during the dispatch. A name longer than the path buffer is cut
    // short, not overrun.
    g_auto_load_work = 1;
    std::snprintf(g_stock_path, SCRIPT_PATH_SIZE, "%s", name);
    int rc = cmd_dispatch(ID_WORK_LOAD, 0);
    g_auto_load_work = 0;
    return rc;
}

int fuzz_save_work(const char* name, int format)
{
    std::snprintf(g_save_path, SCRIPT_PATH_SIZE, "%s", name);
    // The format goes in twice, as the request flag and as the command's argument.
    g_auto_save_work = format;
    int rc = cmd_dispatch(ID_WORK_SAVE, format);
    g_auto_save_work = 0;
    return rc;
}

int fuzz_take_messages()
{
    // Reads and clears in one atomic step. Notes logged during start-up count too, so a target
    // that wants only its reader's messages calls this once beforehand.
    return s_notes.exchange(0);
}

void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::fflush(stderr);
    // The weak symbol is null when no sanitizer is linked in, so it is tested before the call.
    if (__sanitizer_report_error_summary)
        __sanitizer_report_error_summary((std::string("ERROR: fuzz target: ") + what).c_str());
    std::abort();
}

std::string fuzz_text(const uint8_t* data, size_t size)
{
    // The length is passed explicitly, so zero bytes inside the input are kept.
    return std::string(reinterpret_cast<const char*>(data), size);
}
