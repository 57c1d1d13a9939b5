/*
 * Checks how a DMF height field becomes a dexel work. Each test fills a DmfFields, dmf_bytes lays
 * it out as file bytes, write_dmf stores them, and Loaded runs zev_load_file on the path and frees
 * the work when it goes out of scope. The tests then compare grid sizes, Z lines, ids and the
 * placement, or check that a refused file leaves the work empty. Tests that change the placement
 * or size limit globals put the old values back.
 */
#include "models/dmf.h"
#include "models/place.h"
#include "models/zev.h"
#include "kin/kin_display.h"
#include "work/dexel.h"
#include "work/work.h"
#include "../support/temp_dir.h"
#include "../support/identity.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string temp_path(const char* name)
{
    static const TempDir dir("velmor_dmf");
    return dir.file(name);
}

// A height-field file built field by field.
struct DmfFields {
    // Entries 0 to 8 are a 3 x 3 matrix and 9 to 11 an offset. With an identity matrix the grid's
    // lowest corner comes from d[9] and d[10], otherwise from d[3] and d[7].
    double d[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t nx = 2, ny = 2;
    double pitch = 1.0;
    // 0 stores heights as floats; another value stores whole numbers that are multiplied by it on
    // reading, so 20 at scale 0.5 is a height of 10.
    double scale = 0.0;
    // Sets what follows the heights: 0 nothing, 1 the colours, 2 the colours and then the ids.
    int32_t k = 0;
    int32_t single = 0;
    // Row by row with X fastest: cell (i, j) is at j * nx + i.
    std::vector<double> heights;  // floats, or integers when scale != 0
    std::vector<uint8_t> colours;
    std::vector<int32_t> ids;
    double base = 0.0;
};

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& b, double d)
{
    uint64_t v = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
}
// Heights and the base share this four-byte form, so both must be written with the same scale. A
// whole-number height loses its fraction in the cast.
void put_height(std::vector<uint8_t>& b, double h, double scale)
{
    put32(b, scale == 0.0 ? std::bit_cast<uint32_t>((float)h) : (uint32_t)(int32_t)h);
}

// The header takes 156 bytes: 16 blank, 96 for d, 12 for the counts, 24 for three doubles and 8
// for k and single. The vectors are written at their own length with no check against nx * ny, so
// a test can make counts and contents disagree.
std::vector<uint8_t> dmf_bytes(const DmfFields& s)
{
    std::vector<uint8_t> b(16, 0);
    for (double v : s.d)
        put64(b, v);
    put32(b, (uint32_t)s.nx);
    put32(b, (uint32_t)s.ny);
    put32(b, 0);
    put64(b, s.pitch);
    put64(b, 0.0);
    put64(b, s.scale);
    put32(b, (uint32_t)s.k);
    put32(b, (uint32_t)s.single);
    for (double h : s.heights)
        put_height(b, h, s.scale);
    if (s.k >= 1)
        b.insert(b.end(), s.colours.begin(), s.colours.end());
    if (s.k >= 2)
        for (int32_t id : s.ids)
            put32(b, (uint32_t)id);
    put32(b, 0);
    put32(b, 0);
    put_height(b, s.base, s.scale);
    return b;
}

std::string write_dmf(const char* name, const std::vector<uint8_t>& bytes)
{
    std::string p = temp_path(name);
    std::ofstream f(p, std::ios::binary);
    f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return p;
}


struct Loaded {
    WorkModel w{};
    int rc = 0;
    explicit Loaded(const std::string& path, const double placement[12] = kIdentity12)
    {
        w.slot_count = 1;
        rc = zev_load_file(&w, path.c_str(), placement, 1.0, 0);
    }
    ~Loaded()
    {
        if (w.nx > 0)
            work_free(&w);
    }
    std::vector<double> z_line(int i, int j)
    {
        const int k = j * w.nx + i;
        const double* v = dexel_line_depths(k, w.stride_z, w.z_counts, w.z_depths);
        return std::vector<double>(v, v + w.z_counts[k]);
    }
};

TEST(DmfRead, IntegerHeightsScaledOverTheBase)
{
    DmfFields s;
    s.d[9] = 3.0, s.d[10] = -2.0;
    s.scale = 0.5, s.k = 2;
    s.heights = {10, 20, 20, 10};
    s.colours = {9, 9, 9, 9};
    s.ids = {11, 12, 13, 14};
    s.base = 0;
    Loaded l(write_dmf("scaled.DMF", dmf_bytes(s)));
    ASSERT_EQ(l.rc, 1);
    EXPECT_EQ(l.w.nx, 2);
    EXPECT_EQ(l.w.ny, 2);
    EXPECT_EQ(l.w.nz, 11);  // ceil(10 / 1) + 1
    EXPECT_EQ(l.w.grid_min[0], 3.0);
    EXPECT_EQ(l.w.grid_min[1], -2.0);
    EXPECT_EQ(l.w.grid_min[2], 0.0);
    EXPECT_EQ(l.z_line(0, 0), (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(l.z_line(1, 0), (std::vector<double>{0.0, 10.0}));
    // Per-cell colours are not used; the ids go to the top.
    DexelLine line = dexel_line(1, l.w.stride_z, l.w.z_counts, l.w.z_depths, l.w.z_colours, l.w.z_ids);
    EXPECT_EQ(line.colours[0], 0);
    EXPECT_EQ(line.colours[1], 0);
    EXPECT_EQ(line.ids[0], 0);
    EXPECT_EQ(line.ids[1], 12);
    // Material ends on the last cell's grid point, not a pitch beyond it: 3 + (2 - 1) * 1 = 4 in X
    // and -2 + 1 = -1 in Y.
    EXPECT_EQ(l.w.mat_min[0], 3.0);
    EXPECT_EQ(l.w.mat_max[0], 4.0);
    EXPECT_EQ(l.w.mat_max[1], -1.0);
    EXPECT_EQ(l.w.mat_max[2], 10.0);
    const uint8_t open[6] = {1, 1, 1, 1, 0, 1};
    EXPECT_EQ(std::memcmp(l.w.face_flags, open, 6), 0);
    // The X family is derived: the X line at y index 0 and z = 7 holds the taller column only.
    const int kx = 7 * l.w.ny + 0;
    // The scaled columns in this row are 5 and 10 high, so z = 7 meets only the one at x = 3 + 1 =
    // 4.
    ASSERT_EQ(l.w.x_counts[kx], 2);
    const double* xv = dexel_line_depths(kx, l.w.stride_x, l.w.x_counts, l.w.x_depths);
    EXPECT_EQ(xv[1], 4.0);
    EXPECT_EQ(l.w.placed, 0);
}

TEST(DmfRead, SingleValueForAllCells)
{
    DmfFields s;
    s.nx = 3, s.ny = 2;
    s.k = 2, s.single = 1;
    s.heights = {3.25};
    s.colours = {0x31};
    s.ids = {77};
    s.base = 1.0;
    Loaded l(write_dmf("single.dmf", dmf_bytes(s)));
    ASSERT_EQ(l.rc, 1);
    EXPECT_EQ(l.w.nz, 4);  // ceil(2.25) + 1
    for (int k = 0; k < 6; ++k) {
        DexelLine line = dexel_line(k, l.w.stride_z, l.w.z_counts, l.w.z_depths, l.w.z_colours, l.w.z_ids);
        ASSERT_EQ(line.count, 2);
        EXPECT_EQ(line.depths[0], 1.0);
        EXPECT_EQ(line.depths[1], 3.25);
        EXPECT_EQ(line.colours[0], 0);
        EXPECT_EQ(line.colours[1], 0x31);
        EXPECT_EQ(line.ids[0], 0);
        EXPECT_EQ(line.ids[1], 77);
    }
}

TEST(DmfRead, SunkCellEmptiesItsLineEqualCellKeepsAZeroInterval)
{
    DmfFields s;
    // Against the base of 1.0, the cell at 0.5 lies below and gives no interval, the one at 1.0
    // gives an interval of no length, and 2.0 and 4.0 give real columns.
    s.heights = {0.5, 2.0, 4.0, 1.0};
    s.base = 1.0;
    s.d[0] = 0.5;  // not the identity: grid minimum from d3, d7
    s.d[3] = -7.0, s.d[7] = 8.0;
    Loaded l(write_dmf("sunk.DMF", dmf_bytes(s)));
    ASSERT_EQ(l.rc, 1);
    EXPECT_EQ(l.w.grid_min[0], -7.0);
    EXPECT_EQ(l.w.grid_min[1], 8.0);
    EXPECT_TRUE(l.z_line(0, 0).empty());
    EXPECT_EQ(l.z_line(1, 1), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(l.z_line(0, 1), (std::vector<double>{1.0, 4.0}));
}

TEST(DmfRead, FlatStockGetsTwoLevels)
{
    DmfFields s;
    s.heights = {2.0, 2.0, 2.0, 2.0};
    s.base = 2.0;
    Loaded l(write_dmf("flat.DMF", dmf_bytes(s)));
    ASSERT_EQ(l.rc, 1);
    // ceil(0 / 1) + 1 would be 1, but the grid must hold at least two levels.
    EXPECT_EQ(l.w.nz, 2);
}

TEST(DmfRead, PlacementGivenOrCurrent)
{
    DmfFields s;
    s.heights = {1, 1, 1, 1};
    const std::string path = write_dmf("placed.DMF", dmf_bytes(s));
    // Two entries are slightly off to test the cleaning: -0.99999999 must become -1 and 5e-10 must
    // become 0.
    const double given[12] = {0, 1, 0, -0.99999999, 0, 0, 0, 0, 1, 5e-10, 2, 3};
    {
        Loaded l(path, given);
        ASSERT_EQ(l.rc, 1);
        const double cleaned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        // Compared byte by byte, so the cleaned zeros must be +0; a -0 would fail here although it
        // equals 0.
        EXPECT_EQ(std::memcmp(l.w.orient, cleaned, sizeof cleaned), 0);
        EXPECT_EQ(l.w.origin[0], 0.0);
        EXPECT_EQ(l.w.origin[2], 3.0);
        EXPECT_EQ(l.w.placed, 1);
        EXPECT_EQ(l.w.inv_orient[1], -1.0);  // transpose of a rotation
    }
    const int32_t saved_mode = g_work_coord_mode;
    double saved_m[9], saved_o[3];
    std::memcpy(saved_m, g_work_place_matrix, sizeof saved_m);
    std::memcpy(saved_o, g_work_place_offset, sizeof saved_o);
    // In this mode the current placement wins: the same given matrix and offset are passed again
    // and must leave no trace in the work.
    g_work_coord_mode = 1;
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(g_work_place_matrix, m, sizeof m);
    g_work_place_offset[0] = 10, g_work_place_offset[1] = 20, g_work_place_offset[2] = 30;
    {
        Loaded l(path, given);
        ASSERT_EQ(l.rc, 1);
        EXPECT_EQ(l.w.orient[1], 0.0);
        EXPECT_EQ(l.w.origin[1], 20.0);
    }
    g_work_coord_mode = saved_mode;
    std::memcpy(g_work_place_matrix, saved_m, sizeof saved_m);
    std::memcpy(g_work_place_offset, saved_o, sizeof saved_o);
}

TEST(DmfRead, DamagedFilesAreRefusedWithNoWork)
{
    DmfFields good;
    good.k = 2;
    good.heights = {1, 2, 3, 4};
    good.colours = {0, 0, 0, 0};
    good.ids = {1, 2, 3, 4};
    // The sound file is 204 bytes: 156 of header, 16 of heights, 4 of colours, 16 of ids, 8 blank
    // and 4 for the base. The cuts and insertions below are placed by these bounds.
    const std::vector<uint8_t> sound = dmf_bytes(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        DmfFields s = good;
        change(s);
        cases.push_back({what, dmf_bytes(s)});
    };
    // The vectors shrink with nx, so the length still fits the counts and only the count of 1 is
    // left as a reason for refusal.
    with("nx 1", [](DmfFields& s) { s.nx = 1, s.heights = {1, 2}, s.colours = {0, 0}, s.ids = {1, 2}; });
    with("ny negative", [](DmfFields& s) { s.ny = -2; });
    with("pitch 0", [](DmfFields& s) { s.pitch = 0.0; });
    with("pitch NaN", [](DmfFields& s) { s.pitch = std::nan(""); });
    with("scale infinite", [](DmfFields& s) { s.scale = INFINITY; });
    with("height NaN", [](DmfFields& s) { s.heights[2] = std::nan(""); });
    with("cells beyond 32 bits", [](DmfFields& s) { s.nx = 70000, s.ny = 70000; });
    // Counts near 2^31 whose layout of heights, colours and ids would overflow 64 bits.
    with("both counts near 2^31", [](DmfFields& s) { s.nx = 0x7f000000, s.ny = 0x7f000000; });
    with("columns beyond 32 bits", [](DmfFields& s) { s.heights = {1e9, 2, 3, 4}, s.pitch = 1e-3; });
    // The cuts leave nothing, end inside d, one byte short of the header, after the first height,
    // one byte short of the ids' end (191) and one byte short of the whole file (203).
    for (size_t cut : {0ul, 100ul, 155ul, 160ul, sound.size() - 13, sound.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(sound.begin(), sound.begin() + (long)cut)});
    // The layout must end where the counts say: bytes added or put in leave bytes over, or
    // shift the base away from where it is read.
    for (size_t at : {sound.size(), sound.size() - 4, size_t(160), size_t(156)}) {
        for (const char* what : {"four zero bytes put in", "JUNKJUNK put in"}) {
            const std::string bytes = what[0] == 'f' ? std::string(4, '\0') : "JUNKJUNK";
            std::vector<uint8_t> b = sound;
            b.insert(b.begin() + (long)at, bytes.begin(), bytes.end());
            cases.push_back({what, b});
        }
    }
    for (const Case& c : cases) {
        Loaded l(write_dmf("bad.DMF", c.bytes));
        EXPECT_EQ(l.rc, ZEV_DAMAGED) << c.what << " " << c.bytes.size();
        EXPECT_EQ(l.w.nx, 0) << c.what;
        EXPECT_EQ(l.w.z_counts, nullptr) << c.what;
    }
    Loaded missing(temp_path("missing.DMF"));
    EXPECT_EQ(missing.rc, ZEV_DAMAGED);
    // The unchanged bytes must still load, or the refusals above could come from a mistake in good
    // itself.
    Loaded l(write_dmf("good.DMF", sound));
    EXPECT_EQ(l.rc, 1);
}

// A height field reaching 99999.9999 from the origin is refused for its range, as a box or a
// stock file that far is, before anything is held: a stock that is taken saves into a file that
// reads back.
TEST(DmfRead, GridsBeyondTheRangeAreRefusedWithNoWork)
{
    DmfFields good;
    good.heights = {1, 2, 3, 4};
    const double far_origin[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 200000, 0, 0};
    struct Case {
        const char* what;
        void (*change)(DmfFields&);
        const double* placement;
        int rc;
    };
    // Each row but the last pushes a corner, an extent, a height or the placement past the range.
    // Seven cells reach (7 - 1) * 20000 = 120000 and need 7 * 2 = 14 heights. The last row ends at
    // 99000 + 1, within the range, and must load.
    const Case cases[] = {
        {"lowest X 200000", [](DmfFields& s) { s.d[9] = 200000; }, kIdentity12, WORK_OUT_OF_RANGE},
        {"lowest X 1e300", [](DmfFields& s) { s.d[9] = 1e300; }, kIdentity12, WORK_OUT_OF_RANGE},
        {"lowest Y -200000 of a turned field", [](DmfFields& s) { s.d[0] = 0, s.d[7] = -200000; }, kIdentity12,
         WORK_OUT_OF_RANGE},
        {"7 cells of 20000", [](DmfFields& s) { s.nx = 7, s.pitch = 20000, s.heights.resize(14, 1.0); }, kIdentity12,
         WORK_OUT_OF_RANGE},
        {"a column 200000 high", [](DmfFields& s) { s.heights[1] = 200000; }, kIdentity12, WORK_OUT_OF_RANGE},
        {"placed at 200000", [](DmfFields&) {}, far_origin, WORK_OUT_OF_RANGE},
        {"lowest X 99000", [](DmfFields& s) { s.d[9] = 99000; }, kIdentity12, 1},
    };
    for (const Case& c : cases) {
        DmfFields s = good;
        c.change(s);
        Loaded l(write_dmf("far.DMF", dmf_bytes(s)), c.placement);
        EXPECT_EQ(l.rc, c.rc) << c.what;
        EXPECT_EQ(l.w.nx > 0, c.rc == 1) << c.what;
        EXPECT_EQ(l.w.z_counts == nullptr, c.rc != 1) << c.what;
    }
}

TEST(DmfRead, AGridAboveTheSizeLimitIsRefusedWithNoWork)
{
    DmfFields s;
    s.heights = {1, 2, 3, 4};
    const std::string path = write_dmf("limit.DMF", dmf_bytes(s));
    const int64_t saved = g_work_size_limit;
    // Four cells with five levels make a tiny grid, so the limit is lowered to make it too large.
    // It is restored before the checks, so a failing check cannot leave it low.
    g_work_size_limit = 1000;
    Loaded l(path);
    g_work_size_limit = saved;
    EXPECT_EQ(l.rc, WORK_ALLOC_TOO_LARGE);
    EXPECT_EQ(l.w.nx, 0);
    EXPECT_EQ(l.w.z_counts, nullptr);
    EXPECT_EQ(l.w.block_changed, nullptr);
}

} // namespace
