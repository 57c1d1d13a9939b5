// Headless runs for the simulation tests: a fresh folder per test that is also the current
// folder (the report files land there), the settings, tool table, controller and machine
// definitions written as text and read by their readers, a box work, and an NC program run to
// its end by the headless run driver.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mtl.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/ttl.h"
#include "nc/nc_index.h"
#include "nc/nc_state.h"
#include "shell/run_window.h"
#include "work/create.h"
#include "work/dexel.h"
#include "work/dexel_cut_pool.h"
#include "work/work.h"

namespace fs = std::filesystem;

// An ASCII STL box from lo to hi, two triangles a face, the faces turned outwards.
inline std::string box_stl(const double lo[3], const double hi[3])
{
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::string s = "solid part\n";
    char line[120];
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            s += "facet normal 0 0 0\nouter loop\n";
            for (int c : t) {
                std::snprintf(line, sizeof line, "vertex %g %g %g\n", c & 1 ? hi[0] : lo[0],
                              c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]);
                s += line;
            }
            s += "endloop\nendfacet\n";
        }
    }
    return s + "endsolid part\n";
}

// Whether the tests run under AddressSanitizer or ThreadSanitizer. The tables that cut large
// stocks at fine pitches, or turn the tool in thousands of sub-steps, take minutes there; the
// optimised run holds their results, and the sanitizers see the same cutting code through the
// smaller tests beside them.
inline bool under_sanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// The shipped checks and move pitch, as the settings of a new installation give them.
inline constexpr char SHIPPED_CHECKS[] =
    "PITCH(MOVE)=1.0\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n";

// A fingerprint of bytes (FNV-1a over 64 bits, from the basis the stored fingerprints were
// taken with): holds a file byte for byte where a test cannot keep the bytes themselves.
inline uint64_t bytes_fingerprint(const std::string& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct SimDefs {
    std::string define;     // lines of section Define
    std::string ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\n";
    std::string ctl = "UNIT = 1/1000\nDECIMAL POINT = NORMAL\n";
    std::string mtl = "NAME=TEST\n";
};

class SimRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> n{0};
        // Called again inside a test (one run per case): the folder of the run before goes.
        if (!dir_.empty()) {
            fs::current_path(saved_cwd_);
            fs::remove_all(dir_);
        } else {
            saved_cwd_ = fs::current_path();
        }
        dir_ = fs::temp_directory_path() / ("velmor_sim_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", dir_.c_str());
        g_english_ui = 1;
        g_batch_quiet = 1;
    }
    void TearDown() override
    {
        work_free(&g_works[0]);
        g_works[0].nx = 0;
        g_work_defined = 0;
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }
    void put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    std::string get(const std::string& rel) const
    {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& rel) const { return fs::exists(dir_ / rel); }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

    // Reads the definitions in start-up order.
    void load(const SimDefs& d)
    {
        put("velmor.ini", "[Define]\n" + d.define);
        put("test.ttl", d.ttl);
        put("test.ctl", d.ctl);
        put("test.mtl", d.mtl);
        std::strcpy(g_cmd_ini_name, "velmor.ini");
        g_work_pitch = 0.0;
        g_move_pitch = 0.0;
        ini_read_settings();
        std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", path("test.ttl").c_str());
        std::snprintf(g_ctl_path, sizeof g_ctl_path, "%s", path("test.ctl").c_str());
        std::snprintf(g_mtl_path, sizeof g_mtl_path, "%s", path("test.mtl").c_str());
        g_tool_table_read = 0;
        ttl_read();
        ctl_read();
        mtl_read(1);
        ttl_read();
        nc_index_forget();
        g_cur_tool_no = 0;
        for (double& p : g_prog_pos)
            p = 0.0;
    }
    // A box work (work frame = machine frame) with the given corners, pitch and undo slots.
    void box(double x0, double y0, double z0, double x1, double y1, double z1, double pitch = 1.0,
             int slots = 1)
    {
        work_free(&g_works[0]);
        g_works[0] = WorkModel{};
        g_works[0].slot_count = slots;
        const double c[6] = {x0, y0, z0, x1, y1, z1};
        ASSERT_EQ(work_create_box_identity(&g_works[0], c, pitch), 1);
        g_cur_work = 0;
        g_work_defined = 1;
    }
    // Material volume of the work from its Z lines.
    double volume() const
    {
        const WorkModel& w = g_works[0];
        double v = 0.0;
        for (int32_t i = 0; i < w.z_line_count; i++) {
            const double* d = dexel_line_depths(i, w.stride_z, w.z_counts, w.z_depths);
            for (int32_t k = 0; k + 1 < w.z_counts[i]; k += 2)
                v += d[k + 1] - d[k];
        }
        return v * w.pitch_sq;
    }
    // The Z line at grid point (x, y) (the pitch is 1 and the grid starts at 0).
    static DexelLine z_line(int x, int y)
    {
        WorkModel& w = g_works[0];
        return dexel_line(y * w.nx + x, w.stride_z, w.z_counts, w.z_depths, w.z_colours, w.z_ids);
    }
    // Top of the material on the Z line at grid point (x, y); -1e9 when the line is empty.
    double top(int x, int y) const
    {
        const DexelLine l = z_line(x, y);
        return l.count > 0 ? l.depths[l.count - 1] : -1e9;
    }
    // The NC line that made that top (0 when none did; negative inside a sub-program).
    int32_t top_id(int x, int y) const
    {
        const DexelLine l = z_line(x, y);
        return l.count > 0 ? l.ids[l.count - 1] : 0;
    }
    RunOutcome run(const std::string& nc, int logged = 1)
    {
        put("main.nc", nc);
        return run_nc_file(path("main.nc").c_str(), 1, logged);
    }
    // The run log without its time stamps (each entry's stamp up to the full-width colon).
    std::string log_text() const
    {
        std::string all = get("velmor.log"), out;
        size_t pos = 0;
        while (pos < all.size()) {
            size_t nl = all.find('\n', pos);
            std::string line = all.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos + 1);
            size_t colon = line.find("\x81\x46");
            out += colon == std::string::npos ? line : line.substr(colon + 2);
            if (nl == std::string::npos)
                break;
            pos = nl + 1;
        }
        return out;
    }
    // A run that ended without a finding, and one that ended with the rapid alarm at a line.
    void expect_clean(const RunOutcome& r)
    {
        EXPECT_EQ(r.kind, RUN_END_FINISHED) << "alarm " << r.alarm_code;
        EXPECT_EQ(log_text(), path("main.nc") + "\n");
    }
    void expect_rapid_alarm(const RunOutcome& r, int line)
    {
        EXPECT_EQ(r.kind, RUN_END_ALARM);
        EXPECT_EQ(log_text(), path("main.nc") + "(" + std::to_string(line) +
                                  ") - The tool was dameged. (G00 interference)\n");
    }
    fs::path dir_;
    fs::path saved_cwd_;
};

// Runs with cutting teams as large as "MULTI THREAD" asks, whatever the machine running the
// test gives.
class SimTeamTest : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        g_team_cpus = DEXEL_TEAM_MAX;
    }
    void TearDown() override
    {
        g_team_cpus = 0;
        SimRunTest::TearDown();
    }
};
