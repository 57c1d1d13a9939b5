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
// With `fiveaxis` and `tilted` the machine has an A/C table (ROTARY TYPE = TABLE, A then C, both
// about the machine's origin, no strokes) and the run the shipped pitches, PITCH(WORK) 0.5 and
// PITCH(MOVE) 1.0, as a five-axis post-processor's program has them:
// - `fiveaxis`: the hub finish of an impeller of 7 twisted blades in a 100 x 100 x 30 mm block,
//   ball 6: A and C turn in every cutting block (A 17 to 61 degrees, C over a blade's sweep and
//   more a pass, a turn and more over the run), 889 lines: two streamlines a channel, at the foot
//   of either blade, about 1 mm a block. So few because every step that turns the table costs
//   today several times what it did: a run with 1 thread takes about 37 s, with 6 about 8 s.
//   PASSES 8 gives the whole hub, 2,870 lines, four times as long.
// - `tilted`: the free-form surface of the raster finish under a 80 x 80 x 20 mm block, cut
//   with a ball 6 tilted by the table at A30 C0, the same zig-zag (0.4 mm stepover, a point every
//   millimetre, about 17,000 blocks), the ball touching the surface.
//
// `write DIR` writes the job of a measurement (settings, definitions, program) into DIR instead
// of running it and prints the velmor-batch command that runs it there with the same block, so
// that other builds time the same job.
//
//   bench_whole_run [arcs|fiveaxis|tilted] [checks|rapids|holder|noarbor]
//                                                           the tables for 1, 2, 4 and 8 threads
//   bench_whole_run THREADS PITCH [nowork] [arcs|fiveaxis|tilted] [checks|rapids|holder|noarbor]
//                   [write DIR]                             one measurement (used by the tables)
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

// ---- The five-axis programs, posted for a table that turns the work by A about X, then by C
// about Z, both about the machine's origin (TABLE POSITION and TABLE OFFSET 0). ----------------

constexpr double PI = 3.14159265358979323846;
constexpr double BALL_RADIUS = 3.0;

struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }

Vec unit(Vec v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

// A post-processor's block for a tool tip and tool axis (tip towards the spindle) in work
// coordinates: the table angles that stand the axis up along the spindle, and the tip turned
// with the work by them (program X, Y, Z are where the turned tip is). C is taken within half
// a turn of the last C, so that the table turns on instead of winding back.
struct Pose {
    double x, y, z, a, c;
};

Pose table_pose(Vec tip, Vec axis, double last_c)
{
    const double a = std::acos(std::fmin(1.0, axis.z));
    double c = std::sin(a) < 1e-9 ? last_c : std::atan2(axis.x, -axis.y) * 180.0 / PI;
    while (c - last_c > 180.0)
        c -= 360.0;
    while (c - last_c < -180.0)
        c += 360.0;
    const double cr = c * PI / 180.0;
    const double x = std::cos(cr) * tip.x + std::sin(cr) * tip.y;
    const double y = -std::sin(cr) * tip.x + std::cos(cr) * tip.y;
    return {x, std::cos(a) * y + std::sin(a) * tip.z, -std::sin(a) * y + std::cos(a) * tip.z,
            a * 180.0 / PI, c};
}

void block(std::string& nc, const char* g, const Pose& p, const char* feed = "")
{
    char line[128];
    std::snprintf(line, sizeof line, "%s X%.3f Y%.3f Z%.3f A%.3f C%.3f%s\n", g, p.x, p.y, p.z, p.a,
                  p.c, feed);
    nc += line;
}

// The tip of a ball end mill touching a surface at `contact` whose outward normal is `normal`.
Vec ball_tip(Vec contact, Vec normal, Vec axis)
{
    return contact + BALL_RADIUS * normal + (-BALL_RADIUS) * axis;
}

// An impeller of 7 blades machined out of the block: a hub of revolution about Z falling from
// Z-4 at radius 14 to Z-24 at radius 46, flaring out as a real hub does, between blades swept
// back by 0.9 rad from inlet to outlet.
constexpr int BLADES = 7;
constexpr double HUB_IN = 14.0, HUB_OUT = 46.0;

double hub_z(double s) { return -24.0 + 20.0 * (1.0 - s) * (1.0 - s); }
double hub_slope(double s) { return -40.0 * (1.0 - s) / (HUB_OUT - HUB_IN); }   // dz/dr
double blade_angle(int k, double s) { return 2.0 * PI * k / BLADES + 0.9 * s * s; }

// The tool on the hub at fraction s of the way out and fraction u across the channel after
// blade k: it keeps 1 mm (half a blade) and its radius off both blades, leans 0.3 outwards
// off the hub's normal and tips away from the nearer blade.
void hub_point(int k, double s, double u, Vec* tip, Vec* axis)
{
    const double r = HUB_IN + s * (HUB_OUT - HUB_IN);
    const double gap = (1.0 + BALL_RADIUS) / r;
    const double phi = blade_angle(k, s) + gap + u * (2.0 * PI / BLADES - 2.0 * gap);
    const Vec out{std::cos(phi), std::sin(phi), 0.0}, side{-std::sin(phi), std::cos(phi), 0.0};
    const Vec normal = unit(Vec{0.0, 0.0, 1.0} + (-hub_slope(s)) * out);
    *axis = unit(normal + 0.3 * out + (0.6 * (0.5 - u)) * side);
    *tip = ball_tip(Vec{r * std::cos(phi), r * std::sin(phi), hub_z(s)}, normal, *axis);
}

// The same pose d mm further up the tool axis (which the program's Z is).
Pose lifted(Pose p, double d)
{
    p.z += d;
    return p;
}

// The hub finish of every channel: PASSES streamlines from blade to blade, zig-zag from inlet
// to outlet and back, STEPS blocks a streamline (about a millimetre each); between passes the
// tool moves on 1 mm over the hub, LINK_STEPS blocks to the channel's width (a straight block
// turning the table that far would dip into the hub), between channels it leaves to Z100, turns
// there and comes down again to 5 mm above the block's top. A and C turn in every cutting block. Two
// passes, at the foot of either blade, keep a run at today's pace of turning steps within
// minutes; 8 make the whole hub, four times as long.
constexpr int PASSES = 2, STEPS = 48, LINK_STEPS = 24;

std::string impeller_program()
{
    std::string nc = "%\nO1002\nT1 M6\nS15000 M3\nG90 G00 Z100.\n";
    double c = 0.0;
    for (int k = 0; k < BLADES; k++) {
        for (int j = 0; j < PASSES; j++) {
            const double u = double(j) / (PASSES - 1);
            for (int i = 0; i <= STEPS; i++) {
                const double s = double(j % 2 == 0 ? i : STEPS - i) / STEPS;
                Vec tip, axis;
                hub_point(k, s, u, &tip, &axis);
                const Pose p = table_pose(tip, axis, c);
                c = p.c;
                if (i == 0 && j == 0) {
                    block(nc, "G00", lifted(p, 100.0 - p.z));
                    block(nc, "G00", lifted(p, (5.0 - tip.z) / axis.z));
                    block(nc, "G01", p, " F600.");
                } else if (i == 0) {
                    block(nc, "G01", p, " F600.");
                } else {
                    block(nc, "G01", p, i == 1 ? " F1500." : "");
                }
                const int links = LINK_STEPS / (PASSES - 1);
                if (i == STEPS && j + 1 < PASSES)
                    for (int l = 0; l <= links; l++) {
                        hub_point(k, s, u + double(l) / links / (PASSES - 1), &tip, &axis);
                        const Pose q = table_pose(tip, axis, c);
                        c = q.c;
                        block(nc, "G01", lifted(q, 1.0));
                    }
            }
        }
        nc += "G00 Z100.\n";
    }
    return nc + "M30\n%\n";
}

// The free-form surface of the raster under a block centred on the table, lying 20 lower.
double tilted_surface(double x, double y) { return surface(x + 40.0, y + 40.0) - 20.0; }

Vec surface_normal(double x, double y)
{
    const double h = 0.01;
    const double dx = (tilted_surface(x + h, y) - tilted_surface(x - h, y)) / (2 * h);
    const double dy = (tilted_surface(x, y + h) - tilted_surface(x, y - h)) / (2 * h);
    return unit(Vec{-dx, -dy, 1.0});
}

// The raster of the 3-axis run with a ball 6 tilted by the table at A30 (C0): a zig-zag along
// X, 201 rows 0.4 mm apart, a point every millimetre, the ball touching the surface.
std::string tilted_program()
{
    const double a = 30.0 * PI / 180.0;
    const Vec axis{0.0, -std::sin(a), std::cos(a)};
    std::string nc = "%\nO1003\nT1 M6\nS12000 M3\nG90 G00 Z100.\nG00 A30. C0.\n";
    bool forward = true;
    for (int row = 0; row <= 200; row++) {
        const double y = -40.0 + row * 0.4;
        for (int i = 0; i <= 84; i++) {
            const double x = forward ? -42.0 + i : 42.0 - i;
            const Vec tip = ball_tip(Vec{x, y, tilted_surface(x, y)}, surface_normal(x, y), axis);
            const Pose p = table_pose(tip, axis, 0.0);
            if (row == 0 && i == 0) {
                block(nc, "G00", lifted(p, 100.0 - p.z));
                block(nc, "G00", lifted(p, (5.0 - tip.z) / axis.z));
                block(nc, "G01", p, " F800.");
            } else {
                block(nc, "G01", p, row == 0 && i == 1 ? " F2400." : "");
            }
        }
        forward = !forward;
    }
    return nc + "G00 Z100.\nM30\n%\n";
}

// The programs, as the command line names them.
struct Program {
    const char* word;       // "" for the raster
    const char* title;
    std::string (*generate)();
    double block[6];
    const char* tool;
    const char* machine;
    const char* move_pitch;
    double pitches[2];      // the work pitches of the tables; 0: none
};

constexpr const char* AC_TABLE = "NAME=BENCH AC TABLE\nROTARY TYPE = TABLE\nROTARY AXIS1 = A\n"
                                 "ROTARY AXIS2 = C\nTABLE POSITION = 0,0,0\nTABLE OFFSET = 0,0,0\n";

const Program PROGRAMS[] = {
    {"", "raster finish, 1/8\" ball, 80 x 80 x 20 mm", raster_program, {0, 0, 0, 80, 80, 20},
     "MAGAZINE 1 BALL 3.175, 12\nLENGTH 50\n", "NAME=BENCH\n", "AUTO 1.0", {0.1, 0.2}},
    {"arcs", "circular pocket, flat 6, 80 x 80 x 20 mm", arc_program, {0, 0, 0, 80, 80, 20},
     "MAGAZINE 1 FLAT 6, 20\nLENGTH 70\n", "NAME=BENCH\n", "1.0", {0.1, 0.2}},
    {"fiveaxis", "impeller hub finish, A and C turning, ball 6, 100 x 100 x 30 mm", impeller_program,
     {-50, -50, -30, 50, 50, 0}, "MAGAZINE 1 BALL 6, 30\nLENGTH 60\n", AC_TABLE, "1.0",
     {0.5, 0}},
    {"tilted", "raster finish at A30, ball 6, 80 x 80 x 20 mm", tilted_program,
     {-40, -40, -20, 40, 40, 0}, "MAGAZINE 1 BALL 6, 20\nLENGTH 50\n", AC_TABLE, "1.0",
     {0.5, 0}},
};

// What a run is made of, as the command line names it.
struct Variant {
    const Program* program = &PROGRAMS[0];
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

// The job of a run in `dir`: settings, definitions and program, as a user has them there
// (velmor-batch started in `dir` runs it). Returns the program's name.
std::string write_job(const fs::path& dir, int threads, double pitch, const Variant& var)
{
    const Program& prog = *var.program;
    put(dir / "velmor.ini", std::string("[Table]\nTOOL_TABLE=tool.ttl\nCONTROLLER_TABLE=mill.ctl\n"
                                        "MACHINE_TABLE=mill.mtl\n[Define]\nPITCH(WORK)=") +
                                std::to_string(pitch) + "\nPITCH(MOVE)=" + prog.move_pitch +
                                "\nMULTI THREAD=" + std::to_string(threads) + "\n" +
                                check_lines(var.checks));
    put(dir / "tool.ttl", std::string(held(var.checks) ? "ARBOR 40, 50, 60, 30\n" : "") + prog.tool);
    put(dir / "mill.ctl", "UNIT = 1/1000\nDECIMAL POINT = NORMAL\n");
    put(dir / "mill.mtl", prog.machine);
    const std::string name = *prog.word ? std::string(prog.word) + ".nc" : "raster.nc";
    put(dir / name, prog.generate());
    return name;
}

// One measurement in this process: prints "run save peak_kb lines_tested".
int measure(int threads, double pitch, bool with_work, const Variant& var)
{
    const fs::path dir = fs::temp_directory_path() / ("velmor_whole_run_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g_english_ui = 1;
    g_batch_quiet = 1;
    const std::string name = write_job(dir, threads, pitch, var);
    std::strcpy(g_cmd_ini_name, "velmor.ini");
    g_work_pitch = pitch;
    g_move_pitch = 0.0;
    cfg_read_definitions();
    g_cur_tool_no = 0;
    WorkModel& w = g_works[0];
    if (with_work) {
        w.slot_count = g_undo_count;
        if (work_create_box_identity(&w, var.program->block, pitch) != 1)
            return 1;
        g_cur_work = 0;
        g_work_defined = 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const RunOutcome r = run_nc_file((dir / name).c_str(), 1, 1);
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
        if (*var.program->word)
            args.push_back(var.program->word);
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
    std::printf("%s%s%s at %.1f mm; run without a work "
                "(interpretation, kinematics, judgement; fewer steps): %.2f s\n",
                var.program->title, *var.checks ? ", " : "", var.checks, pitch, base.run);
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

// Writes the job of a measurement into `dir` and prints how velmor-batch runs it there.
int write_only(const char* dir, int threads, double pitch, const Variant& var)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "%s: no folder\n", dir);
        return 1;
    }
    const std::string name = write_job(dir, threads, pitch, var);
    const double* b = var.program->block;
    std::printf("cd %s && velmor-batch %s -D \"(%g,%g,%g,%g,%g,%g)\" -X6\n", dir, name.c_str(), b[0],
                b[1], b[2], b[3], b[4], b[5]);
    return 0;
}

int main(int argc, char** argv)
{
    // The words after `from`: the variant, whether the run has a work and where to write the
    // job instead of running it.
    Variant var;
    bool with_work = true;
    const char* write_dir = nullptr;
    auto words = [&](int from) {
        for (int i = from; i < argc; i++) {
            if (std::strcmp(argv[i], "write") == 0 && i + 1 < argc) {
                write_dir = argv[++i];
                continue;
            }
            if (std::strcmp(argv[i], "nowork") == 0)
                with_work = false;
            else if (*check_lines(argv[i]))
                var.checks = argv[i];
            for (const Program& p : PROGRAMS)
                if (*p.word && std::strcmp(argv[i], p.word) == 0)
                    var.program = &p;
        }
    };
    if (argc >= 3 && std::atof(argv[1]) >= 1.0) {
        words(3);
        if (write_dir)
            return write_only(write_dir, std::atoi(argv[1]), std::atof(argv[2]), var);
        return measure(std::atoi(argv[1]), std::atof(argv[2]), with_work, var);
    }
    words(1);
    for (double pitch : var.program->pitches)
        if (pitch > 0.0 && !table(argv[0], pitch, var))
            return 1;
    return 0;
}
