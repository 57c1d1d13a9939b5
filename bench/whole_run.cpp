// A whole run as a user has it: a long 3-axis raster finish over a free-form surface (written
// by the generator below, as a CAM system would post it: about 17,000 lines), cut with a 1/8"
// ball end mill into an 80 x 80 x 20 mm block at 0.1 mm and at 0.2 mm (grid and move pitch),
// then saved as binary STL. For 1, 2, 4 and 8 cutting threads ("MULTI THREAD") it prints the
// wall times of the run and of the save, the process's peak memory, and the shares of cutting,
// of the rest of the run (the same run without a work: interpretation, kinematics and
// judgement; its moves take far fewer steps, so this share is too low and the cutting share
// holds the rest) and of the surface writing. Each measurement runs in a process of its own, so
// that its peak memory is its own.
//
// With `arcs` the program is a circular pocket of a flat 6 end mill instead: concentric full
// circles at radii 2 to 30 mm, 1 mm apart, alternately G3 and G2, 5 deep, stepped at 1 mm
// (PITCH(MOVE) 1) whatever the grid pitch: every step of it follows an arc.
//
// With `checks` the run has the checks the shipped settings turn on: the rapids and the holder
// (INTERFERENCE=YES, ARBOR CHECK=OUTPUT) and the measured cutting length (HEIGHT CHECK=OUTPUT);
// with `rapids` the first two alone. Their tool has no holder: `holder` puts the shipped tool
// table's holder (ARBOR 40, 50, 60, 30) over it with the checks of `checks`, and `noarbor` is
// its twin without ARBOR CHECK, so that the two tell what checking the holder costs.
//
//   bench_whole_run [arcs] [checks|rapids|holder|noarbor]   the tables for 1, 2, 4 and 8 threads
//   bench_whole_run THREADS PITCH [nowork] [arcs] [checks|rapids|holder|noarbor]
//                                                           one measurement (used by the tables)
#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/reload.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "models/zev.h"
#include "nc/nc_state.h"
#include "shell/run_window.h"
#include "work/create.h"
#include "work/dexel_cut.h"
#include "work/work.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double BLOCK[6] = {0, 0, 0, 80, 80, 20};
constexpr double PITCHES[2] = {0.1, 0.2};

// The part's free-form top surface, within the block, at least 2 mm under its top.
double surface(double x, double y)
{
    return 12.0 + 3.0 * std::sin(x / 9.0) * std::cos(y / 11.0) + 1.5 * std::sin((x + y) / 7.0) +
           0.02 * x;
}

// A zig-zag raster along X with a 0.4 mm stepover, a point every millimetre, the tool's tip on
// the surface (a ball's tip offset, as posts of simple finishing strategies emit).
std::string raster_program()
{
    std::string nc = "%\nO1000\nT1 M6\nS12000 M3\nG90 G00 X-2. Y0. Z30.\n";
    char line[96];
    std::snprintf(line, sizeof line, "G01 Z%.3f F800.\n", surface(-2.0, 0.0));
    nc += line;
    bool forward = true;
    for (int row = 0; row <= 200; row++) {
        const double y = row * 0.4;
        for (int i = 0; i <= 84; i++) {
            const double x = forward ? -2.0 + i : 82.0 - i;
            std::snprintf(line, sizeof line, "G01 X%.3f Y%.3f Z%.3f F2400.\n", x, y, surface(x, y));
            nc += line;
        }
        forward = !forward;
    }
    return nc + "G00 Z30.\nM30\n%\n";
}

void put(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The circular pocket.
std::string arc_program()
{
    std::string nc = "%\nO1001\nT1 M6\nS9000 M3\nG90 G00 X42. Y40. Z30.\nG01 Z15. F300.\n";
    char line[96];
    for (int r = 2; r <= 30; r++) {
        std::snprintf(line, sizeof line, "G01 X%d. Y40. F1200.\nG0%d X%d. Y40. I%d. J0.\n", 40 + r,
                      r % 2 == 0 ? 3 : 2, 40 + r, -r);
        nc += line;
    }
    return nc + "G00 Z30.\nM30\n%\n";
}

// What a run is made of, as the command line names it.
struct Variant {
    bool arcs = false;
    const char* checks = "";    // a word of CHECKS, or ""
};

// The settings lines of the checks of each word.
constexpr const char* CHECKS[][2] = {
    {"checks", "INTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n"},
    {"rapids", "INTERFERENCE=YES\nARBOR CHECK=OUTPUT\n"},
    {"holder", "INTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n"},
    {"noarbor", "INTERFERENCE=YES\nHEIGHT CHECK=OUTPUT\n"},
};

// The words whose tool stands in the shipped tool table's holder.
bool held(const char* word)
{
    return std::strcmp(word, "holder") == 0 || std::strcmp(word, "noarbor") == 0;
}

const char* check_lines(const char* word)
{
    for (const auto& c : CHECKS)
        if (std::strcmp(c[0], word) == 0)
            return c[1];
    return "";
}

// One measurement in this process: prints "run save peak_kb lines_tested".
int measure(int threads, double pitch, bool with_work, const Variant& var)
{
    const bool arcs = var.arcs;
    const fs::path dir = fs::temp_directory_path() / ("velmor_whole_run_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g_english_ui = 1;
    g_batch_quiet = 1;
    put(dir / "velmor.ini", "[Table]\nTOOL_TABLE=" + (dir / "tool.ttl").string() +
                                "\nCONTROLLER_TABLE=" + (dir / "mill.ctl").string() +
                                "\nMACHINE_TABLE=" + (dir / "mill.mtl").string() +
                                "\n[Define]\nPITCH(MOVE)=" + (arcs ? "1.0" : "AUTO 1.0") +
                                "\nMULTI THREAD=" + std::to_string(threads) + "\n" +
                                check_lines(var.checks));
    put(dir / "tool.ttl", std::string(held(var.checks) ? "ARBOR 40, 50, 60, 30\n" : "") +
                              (arcs ? "MAGAZINE 1 FLAT 6, 20\nLENGTH 70\n"
                                    : "MAGAZINE 1 BALL 3.175, 12\nLENGTH 50\n"));
    put(dir / "mill.ctl", "UNIT = 1/1000\nDECIMAL POINT = NORMAL\n");
    put(dir / "mill.mtl", "NAME=BENCH\n");
    put(dir / "raster.nc", arcs ? arc_program() : raster_program());
    std::strcpy(g_cmd_ini_name, "velmor.ini");
    g_work_pitch = pitch;
    g_move_pitch = 0.0;
    cfg_read_definitions();
    g_cur_tool_no = 0;
    WorkModel& w = g_works[0];
    if (with_work) {
        w.slot_count = g_undo_count;
        if (work_create_box_identity(&w, BLOCK, pitch) != 1)
            return 1;
        g_cur_work = 0;
        g_work_defined = 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const RunOutcome r = run_nc_file((dir / "raster.nc").c_str(), 1, 1);
    const double run = seconds_since(t0);
    if (r.kind != RUN_END_FINISHED)
        std::fprintf(stderr, "run ended with %d, alarm %d\n", r.kind, r.alarm_code);
    rusage cut_usage{};
    getrusage(RUSAGE_SELF, &cut_usage);
    double save = 0.0;
    if (with_work) {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const double zero[3] = {0, 0, 0};
        const auto t1 = std::chrono::steady_clock::now();
        zev_write(&w, (dir / "part.stl").c_str(), 1, 0, 0, identity, zero);
        save = seconds_since(t1);
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.3f %.3f %ld %lld %ld\n", run, save, u.ru_maxrss, (long long)g_cut_lines_tested,
                cut_usage.ru_maxrss);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}

struct Measured {
    double run, save;
    long peak_kb;
    long long tested;
    long run_peak_kb;       // before the save
};

bool measure_in_child(const char* self, int threads, double pitch, bool with_work,
                      const Variant& var, Measured* m)
{
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        const std::string t = std::to_string(threads), p = std::to_string(pitch);
        std::vector<const char*> args{self, t.c_str(), p.c_str()};
        if (!with_work)
            args.push_back("nowork");
        if (var.arcs)
            args.push_back("arcs");
        if (*var.checks)
            args.push_back(var.checks);
        args.push_back(nullptr);
        execv(self, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fd[1]);
    char buf[256] = {};
    const ssize_t got = read(fd[0], buf, sizeof buf - 1);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 && std::sscanf(buf, "%lf %lf %ld %lld %ld", &m->run, &m->save, &m->peak_kb,
                                  &m->tested, &m->run_peak_kb) == 5;
}

// The table of one pitch; false when a measurement failed.
bool table(const char* self, double pitch, const Variant& var)
{
    Measured base{};
    if (!measure_in_child(self, 1, pitch, false, var, &base))
        return false;
    std::printf("%s%s%s, 80 x 80 x 20 mm at %.1f mm; run without a work "
                "(interpretation, kinematics, judgement; fewer steps): %.2f s\n",
                var.arcs ? "circular pocket, flat 6" : "raster finish, 1/8\" ball",
                *var.checks ? ", " : "", var.checks, pitch, base.run);
    std::printf("threads   run s  save s  total s  speed-up  run speed-up  cutting  no work  "
                "surface  peak MB (run)  lines tested\n");
    double one = 0.0, one_run = 0.0;
    for (int threads : {1, 2, 4, 8}) {
        Measured m{};
        if (!measure_in_child(self, threads, pitch, true, var, &m))
            return false;
        const double total = m.run + m.save;
        if (threads == 1) {
            one = total;
            one_run = m.run;
        }
        const double cutting = m.run - base.run;
        std::printf("%7d %7.2f %7.2f %8.2f %9.2f %13.2f %7.0f%% %9.0f%% %7.0f%% %7.0f (%3.0f) %13lld\n",
                    threads, m.run, m.save, total, one / total, one_run / m.run,
                    100.0 * cutting / total, 100.0 * base.run / total, 100.0 * m.save / total,
                    m.peak_kb / 1024.0, m.run_peak_kb / 1024.0, m.tested);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The words after `from`: the variant, and whether the run has a work.
    Variant var;
    bool with_work = true;
    auto words = [&](int from) {
        for (int i = from; i < argc; i++) {
            if (std::strcmp(argv[i], "arcs") == 0)
                var.arcs = true;
            else if (std::strcmp(argv[i], "nowork") == 0)
                with_work = false;
            else if (*check_lines(argv[i]))
                var.checks = argv[i];
        }
    };
    if (argc >= 3 && std::atof(argv[1]) >= 1.0) {
        words(3);
        return measure(std::atoi(argv[1]), std::atof(argv[2]), with_work, var);
    }
    words(1);
    for (double pitch : PITCHES)
        if (!table(argv[0], pitch, var))
            return 1;
    return 0;
}
