// Interpreter throughput: a 3-axis program of lines, arcs and drilling cycles, from the
// file to the last move, as a run driver reads it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "defs/ctl.h"
#include "nc/nc_fetch.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"

static std::string write_program()
{
    std::string path = (std::filesystem::temp_directory_path() / "velmor_bench_nc.nc").string();
    std::ofstream out(path, std::ios::binary);
    out << "G90 G54 G17\nG0 X0 Y0 Z5.\n";
    for (int i = 0; i < 2000; i++) {
        double x = (i % 100) * 1.5;
        out << "G1 X" << x << " Y" << (i % 37) * 0.25 << " Z-1. F500\n";
        // The arc starts where the G1 ended, with its centre 1 further along X. It is a true half
        // circle only when that Y is 0: for i = 36 the start is Y 9 and the radius 1, yet the end
        // lies about 9.06 from the centre.
        out << "G2 X" << x + 2.0 << " Y0 I1. J0\n";
        // Forty drilling cycles in all, at X 0 and X 75 by turns; G80 ends each before the next
        // G1.
        if (i % 50 == 0)
            out << "G83 X" << x << " Y5. Z-10. R1. Q1. F80\nG80\n";
    }
    out << "M30\n";
    // The stream closes as it goes out of scope, so the text is flushed before the caller opens
    // the file.
    return path;
}

static void BM_InterpretProgram(benchmark::State& state)
{
    std::string path = write_program();
    g_least_increment = 1000;
    std::memcpy(g_char_xyz, "XYZ", 3);
    std::memcpy(g_centre_letters, "IJK", 3);
    for (int i = 0; i < 3; i++)
        g_plane_codes[i] = 17 + i;
    g_initial_plane = 17;
    g_eor_char = ' ';
    g_r_tolerance = 1000000.0f;
    long moves = 0;
    for (auto _ : state) {
        // Opening and resetting inside the loop makes every iteration read the whole program
        // again, file access included.
        nc_open_input(path.c_str());
        nc_reset();
        while (g_nc_eof < 2 && g_nc_end == 0) {
            nc_step();
            // A step need not yield a move; only those that do are posted and counted.
            if (g_nc_move_ready) {
                nc_post_block();
                moves++;
            }
        }
        nc_close_input();
    }
    state.counters["moves"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}
BENCHMARK(BM_InterpretProgram)->Unit(benchmark::kMillisecond);
