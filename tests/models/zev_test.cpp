/*
 * Round-trips works through ZEV stock files, checks the bytes written against a layout spelled out
 * by hand, and feeds the loaders files that must be refused. The usual path is fixture_make_work,
 * zev_write, a load into a zeroed WorkModel whose slot_count is set to 1 first, then
 * expect_same_lines on the two works. Tests that patch bytes rely on fixed offsets: a 12-byte tag,
 * nine orientation and three origin doubles from 12, grid counts at 108, pitch at 120, grid corner
 * at 128 and line records from 152. The tests share one temporary directory, and those that change
 * the placement or current-work globals put the old values back.
 */
#include "models/zev.h"
#include "kin/kin_display.h"
#include "work/dexel.h"
#include "geom/geom.h"
#include "work/work.h"
#include "work_fixture.h"
#include "../support/temp_dir.h"
#include "../support/identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The directory is made on the first call and lives until the program ends, so the tests here
// share it. A name used twice is the same file, which write_bytes overwrites.
std::string zev_path(const char* name)
{
    static const TempDir dir("velmor_zev");
    return dir.file(name);
}

// VELMOR_TEST_DATA has to be defined by the build as the directory that holds models/.
std::string data_path(const char* name) { return std::string(VELMOR_TEST_DATA) + "/models/" + name; }

// A path that cannot be opened gives an empty vector, not an error, so a missing file shows up
// only as a mismatch in the caller's comparison.
std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Opening truncates an existing file, and the stream closes on return, so a loader called next
// sees the complete content.
void write_bytes(const std::string& path, const std::vector<uint8_t>& b)
{
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)b.data(), (std::streamsize)b.size());
}

// Little-endian byte builder, written from the file layout independently of the writer.
struct Bytes {
    std::vector<uint8_t> b;
    void raw(const char* s, size_t n) { for (size_t i = 0; i < n; ++i) b.push_back((uint8_t)s[i]); }
    // The shift works on an unsigned copy so that negative values have defined bits: -2 becomes FE
    // FF FF FF, and 40000 (0x9C40) becomes 40 9C 00 00.
    void i32(int32_t v) { uint32_t u = (uint32_t)v; for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(u >> 8 * i)); }
    // Copies the bit pattern of the double and emits it lowest byte first, whatever the machine's
    // own order: 0.25 gives six zero bytes, then D0 3F.
    void f64(double d) { uint64_t u; std::memcpy(&u, &d, 8); for (int i = 0; i < 8; ++i) b.push_back((uint8_t)(u >> 8 * i)); }
};

// Compares the three line families end by end with exact equality, since a reload must return the
// same doubles, not close ones. A failed ASSERT leaves only this helper, and the calling test
// carries on.
void expect_same_lines(const WorkModel& a, const WorkModel& b)
{
    // One family of both works side by side: its line count and the parallel arrays for counts,
    // depths, colours and ids. The count comes from the first work alone.
    struct Fam { const char* name; int32_t n; int32_t *ca, *cb; double *da, *db; uint8_t *ka, *kb; int32_t *ia, *ib; };
    WorkModel& x = const_cast<WorkModel&>(a);
    WorkModel& y = const_cast<WorkModel&>(b);
    const Fam fams[3] = {{"Z", x.z_line_count, x.z_counts, y.z_counts, x.z_depths, y.z_depths, x.z_colours, y.z_colours, x.z_ids, y.z_ids},
                         {"X", x.x_line_count, x.x_counts, y.x_counts, x.x_depths, y.x_depths, x.x_colours, y.x_colours, x.x_ids, y.x_ids},
                         {"Y", x.y_line_count, x.y_counts, y.y_counts, x.y_depths, y.y_depths, x.y_colours, y.y_colours, x.y_ids, y.y_ids}};
    // The grid sizes must agree before any line is looked up, because the loops below index the
    // second work with the first one's line counts.
    ASSERT_EQ(a.nx, b.nx);
    ASSERT_EQ(a.ny, b.ny);
    ASSERT_EQ(a.nz, b.nz);
    for (const Fam& f : fams)
        for (int32_t k = 0; k < f.n; ++k) {
            DexelLine la = dexel_line(k, WORK_STRIDE, f.ca, f.da, f.ka, f.ia);
            DexelLine lb = dexel_line(k, WORK_STRIDE, f.cb, f.db, f.kb, f.ib);
            // Stops at a differing count, as the loop over the ends would otherwise run past the
            // shorter line.
            ASSERT_EQ(la.count, lb.count) << f.name << " line " << k;
            for (int32_t j = 0; j < la.count; ++j) {
                EXPECT_EQ(la.depths[j], lb.depths[j]) << f.name << k;
                EXPECT_EQ(la.colours[j], lb.colours[j]) << f.name << k;
                EXPECT_EQ(la.ids[j], lb.ids[j]) << f.name << k;
            }
        }
}


} // namespace

// Writes the same work under both letters and compares each file with bytes assembled by hand, so
// an error that writer and reader have in common cannot hide behind a successful round trip.
TEST(ZevWrite, SmallWorkMatchesLayoutByteForByte)
{
    // 2x2x2 grid; one Z line with ten ends (overflow storage), colours and ids on every end.
    WorkModel w;
    const double g[3] = {-1.0, 0.5, 2.0};
    ASSERT_TRUE(fixture_make_work(&w, 2, 2, 2, 0.25, g, {}));
    // Five stretches of material between 2.0 and 2.25, the full height of a two-plane grid with
    // pitch 0.25. The colours and ids differ from end to end, so a swapped or shifted entry is
    // noticed.
    const double ten[10] = {2.0, 2.02, 2.04, 2.06, 2.08, 2.1, 2.12, 2.14, 2.16, 2.25};
    const uint8_t ten_c[10] = {0x11, 0x20, 0x31, 0x40, 0x51, 0x60, 0x71, 0x80, 0x91, 0xA0};
    const int32_t ten_i[10] = {1, -2, 3, 40000, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(dexel_put_ray(3, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids, ten, ten_c, ten_i, 10));
    const double none_d[1] = {0};
    const uint8_t none_c[1] = {0};
    const int32_t none_i[1] = {0};
    ASSERT_TRUE(dexel_put_ray(1, WORK_STRIDE, w.x_counts, w.x_depths, w.x_colours, w.x_ids, none_d, none_c, none_i, 0));

    // The fourth argument of zev_write asks for a placement relative to the given origin. With a
    // zero origin the numbers stay the same and only the letter changes, from M to N.
    for (char letter : {'M', 'N'}) {
        std::string path = zev_path(letter == 'M' ? "small_m.ZEV" : "small_n.zev");
        ASSERT_EQ(zev_write(&w, path.c_str(), 0, letter == 'N', 0, kIdentity9, kZero3), ZEV_WRITE_OK);
        Bytes e;
        // The tag is padded with spaces to 12 bytes, which puts the placement at offset 12.
        e.raw(letter == 'M' ? "V1.0M       " : "V1.0N       ", 12);
        for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0})
            e.f64(v);
        // These 44 bytes follow the 12 of the tag and 96 of the placement, so the first line
        // record starts at 152.
        e.i32(2), e.i32(2), e.i32(2), e.f64(0.25), e.f64(-1.0), e.f64(0.5), e.f64(2.0);
        // A record groups its values by kind: the count, then all depths, all colours, all ids.
        // Two ends take 4 + 16 + 2 + 8 = 30 bytes.
        auto full_line = [&](double lo, double hi) { e.i32(2), e.f64(lo), e.f64(hi), e.b.push_back(0), e.b.push_back(0), e.i32(0), e.i32(0); };
        for (int k = 0; k < 3; ++k)   // Z lines 0..2
            full_line(2.0, 2.25);
        e.i32(10);                     // Z line 3
        for (double v : ten) e.f64(v);
        e.b.insert(e.b.end(), ten_c, ten_c + 10);
        for (int32_t v : ten_i) e.i32(v);
        // The file order is Z, Y, X, unlike the Z, X, Y order of the tables in expect_same_lines.
        for (int k = 0; k < 4; ++k)   // Y lines
            full_line(0.5, 0.75);
        full_line(-1.0, -0.75);        // X line 0
        e.i32(0);                      // X line 1, empty
        full_line(-1.0, -0.75), full_line(-1.0, -0.75);
        // The whole file is 590 bytes: 152 of header, 224 for Z (three records of 30 and one of 4
        // + 10 * 13), 120 for Y and 94 for X (three of 30 and an empty one of 4).
        EXPECT_EQ(file_bytes(path), e.b) << letter;
        EXPECT_EQ(zev_get_file_kind(path.c_str()), letter == 'M' ? 1 : 3);

        // The reload must also bring back the two unusual lines, the one with ten ends and the
        // empty one.
        WorkModel r{};
        r.slot_count = 1;
        ASSERT_EQ(zev_read_placed(&r, path.c_str(), 0), 1);
        expect_same_lines(w, r);
        fixture_free(&r);
    }
    fixture_free(&w);
}

// Checks the letter and the twelve placement values without writing a file. Vectors multiply the
// matrix from the left as rows, which decides the signs expected below.
TEST(ZevWrite, RotatedRelocatedSaveStoresTheTurnedPlacement)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 2, 2, 2, 1.0, g, {}));
    const double orient[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // 90 degrees about Z
    // Set after the fixture has built an identity placement, so work_update_placed has to run
    // again to bring the derived placement in line with the new orientation and origin.
    std::memcpy(w.orient, orient, sizeof orient);
    w.origin[0] = 10, w.origin[1] = 20, w.origin[2] = 30;
    work_update_placed(&w);
    // Save matrix: the inverse turn; save origin (4, 5, 6).
    double save[9];
    geom_mat3_invert(orient, save);
    const double o[3] = {4, 5, 6};
    double placement[12];
    EXPECT_EQ(zev_placement_letter(&w, 1, 1, save, o, placement), 'W');
    // Orientation x inverse = identity; the relative origin (6, 15, 24) turned back by the
    // quarter turn (x -> -y, y -> x) gives (15, -6, 24).
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(placement[i], kIdentity9[i]) << i;
    EXPECT_EQ(placement[9], 15.0);
    EXPECT_EQ(placement[10], -6.0);
    EXPECT_EQ(placement[11], 24.0);
    // Without rotate: own orientation, origin minus the given origin.
    EXPECT_EQ(zev_placement_letter(&w, 1, 0, save, o, placement), 'W');
    // Entry 1 is the 1 of the work's own orientation, which shows that the save matrix was not
    // applied. The origin is 10 - 4 = 6 and 20 - 5 = 15.
    EXPECT_EQ(placement[1], 1.0);
    EXPECT_EQ(placement[9], 6.0);
    EXPECT_EQ(placement[10], 15.0);
    // A zero origin turns the letter from W to N, and the work's origin is stored unchanged.
    EXPECT_EQ(zev_placement_letter(&w, 1, 0, save, kZero3, placement), 'N');
    EXPECT_EQ(placement[9], 10.0);
    // With the relative flag off, the given origin has no effect even though the rotate flag is
    // set: the letter is M and the origin stays 10.
    EXPECT_EQ(zev_placement_letter(&w, 0, 1, save, o, placement), 'M');
    EXPECT_EQ(placement[9], 10.0);
    fixture_free(&w);
}

// Uses a work with curved cuts, whose line ends are square-root results and not round numbers, to
// show that depths, colours and ids survive saving bit for bit.
TEST(ZevRead, CutWorkReloadsToIdenticalLines)
{
    WorkModel w;
    const double g[3] = {-5.0, 0.0, 10.0};
    // The upper corner has to match the grid passed below: 24 steps of 0.5 from -5 reach 7, 18
    // steps reach 9 and 16 steps from 10 reach 18. The balls are spread by this box.
    const double lo[3] = {-5.0, 0.0, 10.0}, hi[3] = {7.0, 9.0, 18.0};
    ASSERT_TRUE(fixture_make_work(&w, 25, 19, 17, 0.5, g, fixture_random_balls(7, 12, lo, hi)));
    std::string path = zev_path("cut.ZEV");
    ASSERT_EQ(zev_write(&w, path.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    WorkModel r{};
    r.slot_count = 1;
    ASSERT_EQ(zev_read_placed(&r, path.c_str(), 0), 1);
    expect_same_lines(w, r);
    EXPECT_EQ(r.pitch, 0.5);
    EXPECT_EQ(r.placed, 0);
    // The last index is one less than the number of grid planes: 25 - 1 = 24 along x and 17 - 1 =
    // 16 along z.
    EXPECT_EQ(r.range_last[0], 24);
    EXPECT_EQ(r.range_last[2], 16);
    // Written again, the reloaded work gives the same bytes.
    std::string again = zev_path("cut_again.ZEV");
    ASSERT_EQ(zev_write(&r, again.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    EXPECT_EQ(file_bytes(path), file_bytes(again));
    fixture_free(&r);
    fixture_free(&w);
}

// Reads a stored W file whose values go beyond the grid, and checks what the loader clamps, which
// faces it flags as open and how it derives the placed material box.
TEST(ZevRead, HandWrittenFileWithPlacementClampAndOverflow)
{
    std::string path = data_path("placed_w.zev");
    ASSERT_EQ(zev_get_file_kind(path.c_str()), 2);
    WorkModel r{};
    r.slot_count = 1;
    ASSERT_EQ(zev_read_placed(&r, path.c_str(), 0), 1);
    EXPECT_EQ(r.nx, 2);
    EXPECT_EQ(r.nz, 3);
    EXPECT_EQ(r.orient[1], 1.0);
    EXPECT_EQ(r.origin[0], 10.0);
    EXPECT_EQ(r.placed, 1);
    // Z line 3: ten ends, read into blocks of exactly ten.
    DexelLine l3 = dexel_line(3, WORK_STRIDE, r.z_counts, r.z_depths, r.z_colours, r.z_ids);
    ASSERT_EQ(l3.count, 10);
    EXPECT_EQ(l3.depths[9], 3.9);
    EXPECT_EQ(l3.colours[9], 0x19);
    EXPECT_EQ(l3.ids[9], 10);
    // Z line 2 started below the grid: raised to 3.0. X line 2 ended above: lowered to 1.5.
    DexelLine l2 = dexel_line(2, WORK_STRIDE, r.z_counts, r.z_depths, r.z_colours, r.z_ids);
    EXPECT_EQ(l2.depths[0], 3.0);
    DexelLine x2 = dexel_line(2, WORK_STRIDE, r.x_counts, r.x_depths, r.x_colours, r.x_ids);
    EXPECT_EQ(x2.depths[1], 1.5);
    // Open flags: Z high (lines stop at 3.5 and 3.9 below 4.0), Y low and high (2.1 .. 2.4);
    // Z low stays clear (the raised value counts as reaching the grid).
    EXPECT_EQ(r.face_flags[4], 0);
    EXPECT_EQ(r.face_flags[5], 1);
    EXPECT_EQ(r.face_flags[2], 1);
    EXPECT_EQ(r.face_flags[3], 1);
    EXPECT_EQ(r.face_flags[0], 0);
    EXPECT_EQ(r.face_flags[1], 0);
    // Material box from unclamped values (z 2.5..4.0, x 1.0..1.75, y 2.0..2.5), then placed:
    // x -> y, y -> -x, plus (10, 20, 30).
    EXPECT_DOUBLE_EQ(r.mat_min[0], 10.0 - 2.5);
    EXPECT_DOUBLE_EQ(r.mat_max[0], 10.0 - 2.0);
    EXPECT_DOUBLE_EQ(r.mat_min[1], 20.0 + 1.0);
    EXPECT_DOUBLE_EQ(r.mat_max[1], 20.0 + 1.75);
    EXPECT_DOUBLE_EQ(r.mat_min[2], 30.0 + 2.5);
    fixture_free(&r);
}

// With the last argument 1, the loader combines the stored placement with the g_work_place_*
// globals. Stored and current turn are both quarter turns, so a wrong order of steps shows in the
// origin.
TEST(ZevRead, PlaceCombinesWithTheCurrentPlacement)
{
    std::string path = data_path("placed_w.zev");
    // The globals outlive the test, and later loads with place set read them, so their values are
    // kept here.
    double saved_m[9], saved_o[3];
    uint32_t saved_r = g_work_place_rotated;
    std::memcpy(saved_m, g_work_place_matrix, sizeof saved_m);
    std::memcpy(saved_o, g_work_place_offset, sizeof saved_o);
    const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(g_work_place_matrix, turn, sizeof turn);
    g_work_place_rotated = 1;
    g_work_place_offset[0] = 1, g_work_place_offset[1] = 2, g_work_place_offset[2] = 3;
    WorkModel r{};
    r.slot_count = 1;
    int rc = zev_read_placed(&r, path.c_str(), 1);
    // Restored before the first ASSERT, which would leave the test on failure and let the changed
    // globals reach later tests.
    std::memcpy(g_work_place_matrix, saved_m, sizeof saved_m);
    std::memcpy(g_work_place_offset, saved_o, sizeof saved_o);
    g_work_place_rotated = saved_r;
    ASSERT_EQ(rc, 1);
    // stored x current = two quarter turns; current x stored origin (10, 20, 30) = (-20, 10, 30).
    const double half[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.orient[i], half[i]) << i;
    // The offset is added after the turn, so it is not rotated itself: the origin becomes (-19,
    // 12, 33).
    EXPECT_EQ(r.origin[0], -20.0 + 1);
    EXPECT_EQ(r.origin[1], 10.0 + 2);
    EXPECT_EQ(r.origin[2], 30.0 + 3);
    fixture_free(&r);
}

// The older form has no placement block, so the work must come out unplaced while its grid and
// lines load as usual.
TEST(ZevRead, LegacyFileLoadsWithIdentityPlacement)
{
    WorkModel r{};
    r.slot_count = 1;
    ASSERT_EQ(zev_load_file_identity(&r, data_path("legacy.zev").c_str(), 1.0, 0), 1);
    EXPECT_EQ(r.placed, 0);
    EXPECT_EQ(r.nz, 3);
    EXPECT_EQ(r.grid_min[2], 3.0);
    DexelLine l3 = dexel_line(3, WORK_STRIDE, r.z_counts, r.z_depths, r.z_colours, r.z_ids);
    EXPECT_EQ(l3.count, 10);
    fixture_free(&r);
    // Another suffix is not a stock file for this loader.
    WorkModel s{};
    EXPECT_EQ(zev_load_file_identity(&s, "/nonexistent/x.abc", 1.0, 0), ZEV_DAMAGED);
    EXPECT_EQ(s.nx, 0);
}

// Each case alters a good file in one way. Both loaders must report ZEV_DAMAGED and leave the
// model without a grid or line arrays.
TEST(ZevRead, DamagedFilesAreRefusedWithNothingKept)
{
    std::vector<uint8_t> good = file_bytes(data_path("placed_w.zev"));
    // Overwrites four bytes at a fixed offset, low byte first, in a fresh copy, so the cases do
    // not build on each other.
    auto patched = [&](size_t off, int32_t v) {
        std::vector<uint8_t> b = good;
        const uint8_t le[4] = {(uint8_t)v, (uint8_t)((uint32_t)v >> 8), (uint8_t)((uint32_t)v >> 16), (uint8_t)((uint32_t)v >> 24)};
        std::memcpy(b.data() + off, le, 4);
        return b;
    };
    auto patched_f64 = [&](size_t off, double d) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + off, &d, 8);
        return b;
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // Offsets 108, 112 and 116 are the grid counts, 120 the pitch and 12 the first orientation
    // value. At 152 is the count of the first Z line and at 156 its first depth. Ends come in
    // pairs, which is why a count of 3 is damage, and huge counts must be refused before their
    // products size an allocation.
    std::vector<Case> cases = {
        {"nx -1", patched(108, -1)},
        {"nx 0", patched(108, 0)},
        {"ny 1", patched(112, 1)},
        {"nz huge", patched(116, 2000000000)},
        {"every count huge", [&] {
             std::vector<uint8_t> b = good;
             for (size_t off : {108, 112, 116})
                 std::memcpy(b.data() + off, "\xff\xff\xff\x7f", 4);
             return b;
         }()},
        {"pitch 0", patched_f64(120, 0.0)},
        {"pitch NaN", patched_f64(120, std::nan(""))},
        {"placement inf", patched_f64(12, INFINITY)},
        {"odd count", patched(152, 3)},
        {"negative count", patched(152, -2)},
        {"count past the end", patched(152, 1000000)},
        {"descending values", patched_f64(156, 5.0)},
    };
    // An orientation that cannot be inverted, as a saved one is read (values below 1e-9 read 0).
    auto oriented = [&](std::initializer_list<double> m) {
        // Replaces the nine orientation doubles behind the tag and leaves the stored origin at
        // offset 84 as it was.
        std::vector<uint8_t> b = good;
        std::copy(m.begin(), m.end(), reinterpret_cast<double*>(b.data() + 12));
        return b;
    };
    cases.push_back({"orientation all zeros", oriented({0, 0, 0, 0, 0, 0, 0, 0, 0})});
    cases.push_back({"orientation with a row of zeros", oriented({0, 1, 0, -1, 0, 0, 0, 0, 0})});
    cases.push_back({"orientation with two equal rows", oriented({0, 1, 0, 0, 1, 0, 0, 0, 1})});
    // These values could be inverted as they stand, but each is below 1e-9 and reads as 0, which
    // leaves the same singular matrix as the all-zero case.
    cases.push_back({"orientation read as zeros", oriented({1e-10, 0, 0, 0, 1e-10, 0, 0, 0, 1e-10})});
    // Lengths run from an empty file upwards in steps of 7, so the cuts fall in the tag, the
    // header and at varying places within line records. Each of them lacks at least one byte.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + (long)cut)});
    // The content must end where its own counts say: bytes added at the end or put in anywhere
    // leave the counts reading a different stock, or bytes over.
    auto inserted = [&](size_t at, const std::string& bytes) {
        std::vector<uint8_t> b = good;
        b.insert(b.begin() + (long)at, bytes.begin(), bytes.end());
        return b;
    };
    // Built with an explicit length because a string literal would end at its first zero byte.
    // Read as a line record, these four bytes are a count of 0, a well-formed empty line.
    const std::string zeros(4, '\0');
    cases.push_back({"one byte added", inserted(good.size(), "x")});
    cases.push_back({"JUNKJUNK added", inserted(good.size(), "JUNKJUNK")});
    cases.push_back({"an empty line record added", inserted(good.size(), zeros)});
    cases.push_back({"four zero bytes put in the middle", inserted(good.size() / 2, zeros)});
    // Here the zeros pass as an empty first line and push every later record back by one, so the
    // counts use up the lines before the content ends.
    cases.push_back({"four zero bytes put before the lines", inserted(152, zeros)});
    cases.push_back({"four zero bytes put before the last line", inserted(good.size() - 4, zeros)});
    for (const Case& c : cases) {
        std::string path = zev_path("damaged.zev");
        write_bytes(path, c.bytes);
        WorkModel r{};
        r.slot_count = 1;
        // The size goes into the message because the truncated cases share one name.
        EXPECT_EQ(zev_read_placed(&r, path.c_str(), 0), ZEV_DAMAGED) << c.name << " " << c.bytes.size();
        EXPECT_EQ(r.nx, 0) << c.name;
        EXPECT_EQ(r.z_counts, nullptr) << c.name;
        WorkModel s{};
        s.slot_count = 1;
        EXPECT_EQ(zev_load_file_identity(&s, path.c_str(), 1.0, 0), ZEV_DAMAGED) << c.name;
        EXPECT_EQ(s.nx, 0);
    }
    WorkModel r{};
    EXPECT_EQ(zev_read_placed(&r, "/nonexistent/none.zev", 0), ZEV_DAMAGED);
    EXPECT_EQ(r.nx, 0);
    // The older form without a placement ends where its counts say too.
    std::vector<uint8_t> legacy = file_bytes(data_path("legacy.zev"));
    legacy.push_back(0);
    std::string path = zev_path("legacy_added.zev");
    write_bytes(path, legacy);
    WorkModel s{};
    s.slot_count = 1;
    EXPECT_EQ(zev_load_file_identity(&s, path.c_str(), 1.0, 0), ZEV_DAMAGED);
    EXPECT_EQ(s.nx, 0);
}

// A stock whose grid or placement reaches 99999.9999 from the origin is refused for its range,
// as a box or an STL stock that far is, before anything is held.
TEST(ZevRead, StocksReachingBeyondTheRangeAreRefused)
{
    // Starts from a file that loads, so any refusal below comes from the one patched value.
    const std::vector<uint8_t> good = file_bytes(data_path("placed_w.zev"));
    auto patched = [&](size_t off, double d) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + off, &d, 8);
        return b;
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; int rc; };
    // Offsets 128, 136 and 144 hold the grid corner, and 12 + 72, 12 + 80 and 12 + 88 the origin.
    // The corner at -100000.2 still passes: it lies outside the limit itself, but with the pitch
    // of 0.5 the next grid plane is at -99999.7, inside it.
    const Case cases[] = {
        {"corner x 200000", patched(128, 200000.0), WORK_OUT_OF_RANGE},
        {"corner y -200000", patched(136, -200000.0), WORK_OUT_OF_RANGE},
        {"corner z 1e300", patched(144, 1e300), WORK_OUT_OF_RANGE},
        {"pitch 200000", patched(120, 200000.0), WORK_OUT_OF_RANGE},
        {"corner z -100000.2, a pitch below the material's start", patched(144, -100000.2), 1},
        {"origin x 200000", patched(12 + 72, 200000.0), WORK_OUT_OF_RANGE},
        {"origin z -1e300", patched(12 + 88, -1e300), WORK_OUT_OF_RANGE},
        {"orientation 1e300", patched(12, 1e300), WORK_OUT_OF_RANGE},
        {"corner x 90000", patched(128, 90000.0), 1},
        {"origin y -90000", patched(12 + 80, -90000.0), 1},
    };
    for (const Case& c : cases) {
        const std::string path = zev_path("far.zev");
        write_bytes(path, c.bytes);
        // With place 1 the g_work_place_* globals enter the result as well, so the expected codes
        // hold only while those keep the placement within range.
        for (int place : {0, 1}) {
            WorkModel r{};
            r.slot_count = 1;
            EXPECT_EQ(zev_read_placed(&r, path.c_str(), place), c.rc) << c.name << " " << place;
            // A refused load must leave neither a grid nor line arrays, so only a successful one
            // is freed.
            EXPECT_EQ(r.nx > 0, c.rc == 1) << c.name;
            EXPECT_EQ(r.z_counts == nullptr, c.rc != 1) << c.name;
            if (r.nx > 0) work_free(&r);
        }
        WorkModel s{};
        s.slot_count = 1;
        EXPECT_EQ(zev_load_file_identity(&s, path.c_str(), 1.0, 0), c.rc) << c.name;
        if (s.nx > 0) work_free(&s);
    }
    // The older form without a placement: its corner follows the 12 bytes.
    std::vector<uint8_t> legacy = file_bytes(data_path("legacy.zev"));
    const double far = 200000.0;
    // Without the placement the three counts (12 bytes) and the pitch (8 bytes) come right after
    // the tag, so the x of the corner is at 32.
    std::memcpy(legacy.data() + 12 + 20, &far, 8);
    const std::string path = zev_path("legacy_far.zev");
    write_bytes(path, legacy);
    WorkModel s{};
    s.slot_count = 1;
    EXPECT_EQ(zev_load_file_identity(&s, path.c_str(), 1.0, 0), WORK_OUT_OF_RANGE);
    EXPECT_EQ(s.nx, 0);
}

// A placement that scales or mirrors, as "STL MATRIX" gives one, is the program's own: it is
// written and read back as it was.
TEST(ZevRead, ScaledAndMirroredPlacementsReadBack)
{
    // Doubled x, mirrored x, x times 1000, and a quarter turn shrunk to a thousandth. The last has
    // a determinant of only 1e-9, yet its entries are well above the 1e-9 below which a value
    // reads as 0, so it must not be taken for a singular matrix.
    const double orients[][9] = {{2, 0, 0, 0, 1, 0, 0, 0, 1},
                                 {-1, 0, 0, 0, 1, 0, 0, 0, 1},
                                 {1000, 0, 0, 0, 1, 0, 0, 0, 1},
                                 {0, 0.001, 0, -0.001, 0, 0, 0, 0, 0.001}};
    for (const auto& orient : orients) {
        WorkModel w;
        const double g[3] = {0, 0, 0};
        ASSERT_TRUE(fixture_make_work(&w, 3, 3, 3, 1.0, g, {}));
        std::memcpy(w.orient, orient, sizeof w.orient);
        work_update_placed(&w);
        const std::string path = zev_path("scaled.zev");
        ASSERT_EQ(zev_write(&w, path.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
        fixture_free(&w);
        for (int placed : {0, 1}) {
            WorkModel r{};
            r.slot_count = 1;
            // Both loaders have to return the stored matrix, including zev_load_file_identity,
            // which does not reset the orientation of such a file to identity.
            EXPECT_EQ(placed ? zev_read_placed(&r, path.c_str(), 0) : zev_load_file_identity(&r, path.c_str(), 1.0, 0), 1)
                << orient[0] << " " << placed;
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(r.orient[i], orient[i]) << i;
            if (r.nx > 0)
                fixture_free(&r);
        }
    }
}

// A name with the wrong suffix and a save that fails have separate return codes, and neither may
// create a file or touch an existing one.
TEST(ZevWrite, FailedOrForeignSavesWriteNothing)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 3, 3, 3, 1.0, g, {}));
    std::string dmez = zev_path("x.DMEZ");
    EXPECT_EQ(zev_write(&w, dmez.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_NOT_A_STOCK_NAME);
    EXPECT_FALSE(fs::exists(dmez));
    EXPECT_EQ(zev_write(&w, "/nonexistent-dir/x.ZEV", 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_FAILED);
    EXPECT_EQ(zev_write(&w, "/nonexistent-dir/x.STL", 1, 0, 0, kIdentity9, kZero3), ZEV_WRITE_FAILED);
    // A failed save leaves the file that was there.
    std::string keep = zev_path("keep.ZEV");
    write_bytes(keep, {1, 2, 3});
    // A zeroed model has no grid, so there is nothing to save and the target's three bytes must
    // survive.
    WorkModel empty{};
    EXPECT_EQ(zev_write(&empty, keep.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_FAILED);
    EXPECT_EQ(file_bytes(keep), (std::vector<uint8_t>{1, 2, 3}));
    // A placement relative to a given origin that no reader would take back is not written: the
    // work at 90000 saved relative to -90000 would be stored at 180000.
    w.origin[0] = 90000;
    const double far[3] = {-90000, 0, 0};
    EXPECT_EQ(zev_write(&w, keep.c_str(), 0, 1, 0, kIdentity9, far), ZEV_WRITE_FAILED);
    EXPECT_EQ(file_bytes(keep), (std::vector<uint8_t>{1, 2, 3}));
    // The stored origin would be 90000 + 9000 = 99000, below the limit of 99999.9999, so the same
    // call now succeeds and replaces the three bytes.
    const double near[3] = {-9000, 0, 0};
    EXPECT_EQ(zev_write(&w, keep.c_str(), 0, 1, 0, kIdentity9, near), ZEV_WRITE_OK);
    fixture_free(&w);
}

// zev_load_current_work takes no model: it fills the entry of g_works chosen by g_cur_work and
// reports through g_work_defined whether a work is there.
TEST(ZevRead, LoadingIntoTheTableOfWorksReplacesTheCurrentWork)
{
    const int32_t saved_cur = g_cur_work;
    g_cur_work = 3;
    ASSERT_EQ(zev_load_current_work(data_path("placed_w.zev").c_str(), 1.0, 0), 1);
    EXPECT_EQ(g_work_defined, 1);
    EXPECT_EQ(g_works[3].nz, 3);
    EXPECT_EQ(g_works[3].orient[1], 1.0);  // kind 2 ('W') keeps its stored placement
    // Loading again replaces it; a damaged file leaves no work.
    ASSERT_EQ(zev_load_current_work(data_path("legacy.zev").c_str(), 1.0, 0), 1);
    EXPECT_EQ(g_works[3].placed, 0);
    std::string bad = zev_path("bad.zev");
    // Five bytes are less than the 12-byte tag. The load fails, and the legacy work loaded before
    // it must be gone too.
    write_bytes(bad, {'V', '1', '.', '0', 'M'});
    EXPECT_EQ(zev_load_current_work(bad.c_str(), 1.0, 0), ZEV_DAMAGED);
    EXPECT_EQ(g_work_defined, 0);
    EXPECT_EQ(g_works[3].nx, 0);
    g_cur_work = saved_cur;
}

// A save takes the name given: a file whose name differs only in case is another file and stays.
TEST(ZevWrite, SaveTakesTheNameGivenBesideAFileOfAnotherCase)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 2, 2, 2, 1.0, g, {}));
    // Cleared and made anew, because the count of entries at the end holds only if the directory
    // starts empty.
    fs::path dir = fs::path(zev_path("case_dir"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_bytes((dir / "STOCK.ZEV").string(), {9, 9});
    std::string given = (dir / "stock.zev").string();
    ASSERT_EQ(zev_write(&w, given.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    // A 2x2x2 grid has four lines in each of three families, each with two ends: 152 + 12 * 30 =
    // 512 bytes. The two names can exist side by side only on a file system that tells case apart.
    EXPECT_EQ(fs::file_size(dir / "stock.zev"), 152u + 12 * (4 + 26));
    EXPECT_EQ(file_bytes((dir / "STOCK.ZEV").string()), (std::vector<uint8_t>{9, 9}));
    // Nothing else is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fixture_free(&w);
}

// Checks first against a temporary planted by hand, then with two threads saving to the same name.
TEST(ZevWrite, SavesToOneNameNeverShareATemporary)
{
    // A save in progress elsewhere holds its temporary beside the target: this save neither
    // writes into it nor renames it away.
    WorkModel a, b;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&a, 2, 2, 2, 1.0, g, {}));
    ASSERT_TRUE(fixture_make_work(&b, 3, 2, 2, 1.0, g, {}));
    // A directory of its own, so that files from other tests do not disturb the entry count in the
    // loop.
    const TempDir dir("velmor_zev_same_name");
    const std::string target = dir.file("SAME.ZEV");
    write_bytes(target + ".part", {1, 2, 3});
    ASSERT_EQ(zev_write(&a, target.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    EXPECT_EQ(file_bytes(target + ".part"), (std::vector<uint8_t>{1, 2, 3}));
    const std::vector<uint8_t> image_a = file_bytes(target);
    ASSERT_EQ(zev_write(&b, target.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    const std::vector<uint8_t> image_b = file_bytes(target);
    // The works differ in nx, so even the sizes differ: 12 lines give 512 bytes, 16 lines give
    // 632. A mixture of both images would match neither.
    ASSERT_NE(image_a, image_b);
    // The planted file has to go, as each round below expects the target to be the only entry.
    fs::remove(target + ".part");

    // Two saves at once: both complete, and the file is one whole image or the other.
    for (int round = 0; round < 20; round++) {
        int ra = 0, rb = 0;
        std::thread ta([&] { ra = zev_write(&a, target.c_str(), 0, 0, 0, kIdentity9, kZero3); });
        std::thread tb([&] { rb = zev_write(&b, target.c_str(), 0, 0, 0, kIdentity9, kZero3); });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, ZEV_WRITE_OK) << round;
        EXPECT_EQ(rb, ZEV_WRITE_OK) << round;
        const std::vector<uint8_t> got = file_bytes(target);
        // Either save may finish last, so both images are accepted, but only as a whole.
        EXPECT_TRUE(got == image_a || got == image_b) << round;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << round;
    }
    fixture_free(&a);
    fixture_free(&b);
}
