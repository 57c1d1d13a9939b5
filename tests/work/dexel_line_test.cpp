/*
 * Checks how one line's depths, colours and ids are stored among its neighbours, and how the
 * interval editors change a sorted list of depths. The depths of a line come in pairs, the low and
 * high end of each solid stretch. The storage tests write through dexel_put_ray into a small
 * family and read back through the getters, so the count has to stay in step with where the values
 * lie. The editing tests run on loose buffers that carry a live count and room for one more pair.
 */
#include "work_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One family of 3 lines with stride 8, enough to see neighbours untouched.
struct Family {
    // A count of zero makes a line empty. Line k owns the slots from 8 * k, so the 24 entries
    // below are 3 lines of 8.
    int32_t counts[3] = {0, 0, 0};
    double depths[24] = {};
    uint8_t colours[24] = {};
    int32_t ids[24] = {};
};

std::vector<double> values(const Family& f, int k)
{
    return line_values(k, 8, f.counts, f.depths);
}

// A line copied out into buffers, as the editors see it.
struct Line {
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    // Live values only; the vectors are two entries longer, so their size() is not the line's
    // length.
    int32_t n;
    // The default colour 0x50 and id 7 differ from those the cuts stamp, which lets a test tell an
    // old end from a new one.
    Line(std::vector<double> v, uint8_t colour = 0x50, int32_t line_id = 7)
        : d(v), c(v.size(), colour), id(v.size(), line_id), n((int32_t)v.size())
    {
        // An edit strictly inside one stretch, or an added stretch that touches none, gives two
        // more ends: {0, 10} cut from 2 to 4 becomes {0, 2, 4, 10}. The editors get no capacity,
        // so all three buffers need this room beforehand.
        d.resize(v.size() + 2);
        c.resize(v.size() + 2);
        id.resize(v.size() + 2);
    }
    std::vector<double> vals() const { return std::vector<double>(d.begin(), d.begin() + n); }
};

} // namespace

TEST(DexelLine, InlineAndOverflowStorage)
{
    Family f;
    std::vector<double> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint8_t> col(10);
    std::vector<int32_t> ids(10);
    for (int i = 0; i < 10; i++) {
        // At most 9 << 4 = 0x90, so each value keeps its own colour within a byte.
        col[i] = (uint8_t)(i << 4);
        ids[i] = 100 + i;
    }
    const std::vector<double> neighbour = {-5, 5};
    const uint8_t nc[2] = {1, 1};
    const int32_t ni[2] = {9, 9};
    ASSERT_TRUE(dexel_put_ray(0, 8, f.counts, f.depths, f.colours, f.ids, neighbour.data(), nc, ni, 2));
    ASSERT_TRUE(dexel_put_ray(2, 8, f.counts, f.depths, f.colours, f.ids, neighbour.data(), nc, ni, 2));

    // 10 values: blocks.
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, ten.data(), col.data(), ids.data(), 10));
    EXPECT_EQ(f.counts[1], 10);
    EXPECT_EQ(values(f, 1), ten);
    const double* block = dexel_line_depths(1, 8, f.counts, f.depths);
    EXPECT_NE(block, f.depths + 8);

    double out[10];
    uint8_t out_c[10];
    int32_t out_i[10];
    // Starts at a value no line can have, so the check fails unless the getter writes the count.
    int32_t n = -1;
    dexel_get_ray(1, 8, f.counts, f.depths, f.colours, f.ids, out, out_c, out_i, &n);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(out[9], 9.0);
    EXPECT_EQ(out_c[3], 0x30);
    EXPECT_EQ(out_i[9], 109);
    dexel_get_ray_depths_ids(1, 8, f.counts, f.depths, f.ids, out, out_i, &n);
    EXPECT_EQ(out_i[0], 100);
    dexel_get_ray_depths_colours(1, 8, f.counts, f.depths, f.colours, out, out_c, &n);
    EXPECT_EQ(out_c[9], 0x90);

    // Colours are rewritten in place, in the block.
    std::vector<uint8_t> paint(10, 1);
    dexel_put_ray_colours(1, 8, f.counts, f.colours, paint.data());
    dexel_get_ray_colours(1, 8, f.counts, f.colours, out_c);
    EXPECT_EQ(out_c[5], 1);

    // 10 again: the same blocks are reused.
    ten[0] = -1;
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, ten.data(), col.data(), ids.data(), 10));
    EXPECT_EQ(dexel_line_depths(1, 8, f.counts, f.depths), block);
    EXPECT_EQ(values(f, 1)[0], -1.0);

    // 12: new blocks; 6: back inline; 0: empty. No leak (checked under ASan).
    std::vector<double> twelve(12, 3.0);
    std::vector<uint8_t> c12(12, 0);
    std::vector<int32_t> i12(12, 0);
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, twelve.data(), c12.data(), i12.data(), 12));
    EXPECT_EQ(values(f, 1), twelve);
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, ten.data(), col.data(), ids.data(), 6));
    EXPECT_EQ(f.counts[1], 6);
    EXPECT_EQ(values(f, 1), std::vector<double>(ten.begin(), ten.begin() + 6));
    EXPECT_EQ(f.ids[8 + 5], 105);
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, ten.data(), col.data(), ids.data(), 0));
    EXPECT_EQ(f.counts[1], 0);
    dexel_get_ray(1, 8, f.counts, f.depths, f.colours, f.ids, out, out_c, out_i, &n);
    EXPECT_EQ(n, 0);

    // A line shrinking from its own block back inline (values read from the block itself).
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, ten.data(), col.data(), ids.data(), 10));
    DexelLine own = dexel_line(1, 8, f.counts, f.depths, f.colours, f.ids);
    // The source pointers lie in the block that this write gives up, so the values must be copied
    // before the block is released. Skipping two of {-1, 1, 2, 3, 4, 5, ...} leaves 2 to 5. Family
    // has no destructor, so ending with 4 inline values also leaves no block behind.
    ASSERT_TRUE(dexel_put_ray(1, 8, f.counts, f.depths, f.colours, f.ids, own.depths + 2, own.colours + 2, own.ids + 2, 4));
    EXPECT_EQ(values(f, 1), (std::vector<double>{2, 3, 4, 5}));

    EXPECT_EQ(values(f, 0), neighbour);
    EXPECT_EQ(values(f, 2), neighbour);
}

TEST(DexelLine, PutRayDirPicksFamilyAndIndex)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 3, 4, 5, 1), 1); // 4 x 5 x 6 grid
    const double v[2] = {0.5, 1.5};
    const uint8_t c[2] = {0, 0};
    const int32_t id[2] = {0, 0};
    ASSERT_TRUE(dexel_put_ray_dir(w.get(), 2, 1, 2, v, c, id, 2));
    EXPECT_EQ(z_line(w.get(), 1, 2), (std::vector<double>{0.5, 1.5}));
    ASSERT_TRUE(dexel_put_ray_dir(w.get(), 1, 3, 2, v, c, id, 2)); // Y line: index j*nz + i
    EXPECT_EQ(y_line(w.get(), 3, 2), (std::vector<double>{0.5, 1.5}));
    ASSERT_TRUE(dexel_put_ray_dir(w.get(), 0, 4, 5, v, c, id, 2)); // X line: index j*ny + i
    EXPECT_EQ(x_line(w.get(), 4, 5), (std::vector<double>{0.5, 1.5}));
}

// Each case checks the kept ends, the removed stretches and the added volume together. A remainder
// that lies in the same cell as the cut end is dropped too, while overlaps of 1e-9 or less leave
// the line as it was.
TEST(DexelEdit, ToolIntervalCases)
{
    struct Case {
        std::vector<double> line;
        double a, b;
        std::vector<double> kept;
        // Pairs of ends like the line itself, including any sliver dropped beside the cut.
        std::vector<double> removed;
        // Counts only material between a and b, not the sliver: cutting 2.2 to 2.6 out of {0, 2.8}
        // removes up to 2.8 but adds 0.4 * 2 = 0.8. For three pairs it is (0.5 + 1 + 1) * 2 = 5.
        double volume; // weight 2
        const char* what;
    };
    const Case cases[] = {
        {{0, 10}, 2, 4, {0, 2, 4, 10}, {2, 4}, 4, "split"},
        {{0, 2.8}, 2.2, 2.6, {0, 2.2}, {2.2, 2.8}, 0.8, "sliver above removed"},
        {{1.1, 5}, 1.2, 1.6, {1.6, 5}, {1.1, 1.6}, 0.8, "sliver below removed"},
        {{2, 4, 6, 8}, 0, 10, {}, {2, 4, 6, 8}, 8, "everything removed"},
        {{0, 2, 4, 6}, 2, 4, {0, 2, 4, 6}, {}, 0, "touching at the ends only"},
        {{0, 2, 4, 6}, 2 - 5e-10, 4 + 5e-10, {0, 2, 4, 6}, {}, 0, "entering by 1e-9 at most"},
        {{0, 2, 4, 6}, 2 - 2e-9, 4, {0, 2 - 2e-9, 4, 6}, {2 - 2e-9, 2}, 4e-9, "entering by 2e-9"},
        {{0, 10}, 5, 5 + 5e-10, {0, 10}, {}, 0, "an interval of 1e-9 at most"},
        {{0, 3, 5, 8}, 2, 6, {0, 2, 6, 8}, {2, 3, 5, 6}, 4, "trim above and below"},
        {{0, 3, 4, 5, 7, 9}, 2.5, 8, {0, 2.5, 8, 9}, {2.5, 3, 4, 5, 7, 8}, 5, "three pairs"},
        {{0, 10}, 2.2, 2.6, {0, 2.2, 2.6, 10}, {2.2, 2.6}, 0.8, "in one cell but ends far"},
        {{0, 10}, 2.5, 3.5, {0, 2.5, 3.5, 10}, {2.5, 3.5}, 2, "across a cell border"},
        {{5}, 1, 2, {}, {}, 0, "fewer than two values"},
    };
    const uint8_t ends[2] = {0x31, 0x42};
    const int32_t end_ids[2] = {11, 22};
    for (const Case& c : cases) {
        Line l(c.line);
        // Not zero, because the cut adds to the running total instead of setting it.
        double volume = 1.0;
        double removed[16];
        // Must be written even when nothing is removed, since it sets the length of the vector
        // compared below.
        int32_t removed_count = -1;
        dexel_cut_interval_tool(l.d.data(), l.c.data(), l.id.data(), &l.n, 1.0, 0.0, 2.0, &volume,
                                removed, &removed_count, c.a, c.b, ends, end_ids);
        EXPECT_EQ(l.vals(), c.kept) << c.what;
        EXPECT_EQ(std::vector<double>(removed, removed + removed_count), c.removed) << c.what;
        EXPECT_DOUBLE_EQ(volume, 1.0 + c.volume) << c.what;
    }

    // Stamping: low end (at a) takes entry 0, high end (at b) entry 1; old ends keep theirs.
    Line l({0, 10});
    double volume = 0;
    double removed[4];
    int32_t rc;
    dexel_cut_interval_tool(l.d.data(), l.c.data(), l.id.data(), &l.n, 1.0, 0.0, 1.0, &volume,
                            removed, &rc, 2, 4, ends, end_ids);
    EXPECT_EQ(l.c[0], 0x50);
    EXPECT_EQ(l.c[1], 0x31);
    EXPECT_EQ(l.id[1], 11);
    EXPECT_EQ(l.c[2], 0x42);
    EXPECT_EQ(l.id[2], 22);
    EXPECT_EQ(l.id[3], 7);
    // Trimmed from below: the new lower end is a high end.
    dexel_cut_interval_tool(l.d.data(), l.c.data(), l.id.data(), &l.n, 1.0, 0.0, 1.0, &volume,
                            removed, &rc, 3, 6, ends, end_ids);
    // The line was {0, 2, 4, 10}. The cut from 3 to 6 meets only air up to 4, so the first pair
    // stays and the second now starts at 6.
    EXPECT_EQ(l.vals(), (std::vector<double>{0, 2, 6, 10}));
    EXPECT_EQ(l.c[2], 0x42);
    EXPECT_EQ(l.id[3], 7);
    // Sliver with grid origin: the same cell test shifted by the origin.
    Line s({100, 102.8});
    // The remainder from 102.6 to 102.8 lies in the cell from 2 to 3 once the origin 100 is taken
    // off, so it goes and 102.2 becomes the top end.
    dexel_cut_interval_tool(s.d.data(), s.c.data(), s.id.data(), &s.n, 1.0, 100.0, 1.0, &volume,
                            removed, &rc, 102.2, 102.6, ends, end_ids);
    EXPECT_EQ(s.vals(), (std::vector<double>{100, 102.2}));
    EXPECT_EQ(s.c[1], 0x31);
}

TEST(DexelEdit, PlainAndDepthCuts)
{
    Line l({0, 10});
    // Different colours show that the old ends move with their depths: 0x22 goes from entry 1 to
    // entry 3 as the new pair is put in.
    l.c[0] = 0x11;
    l.c[1] = 0x22;
    dexel_cut_interval_plain(l.d.data(), l.c.data(), l.id.data(), &l.n, 2, 4);
    EXPECT_EQ(l.vals(), (std::vector<double>{0, 2, 4, 10}));
    EXPECT_EQ(l.c[0], 0x11);
    EXPECT_EQ(l.c[1], 0);
    EXPECT_EQ(l.id[1], 0);
    EXPECT_EQ(l.c[2], 0);
    EXPECT_EQ(l.id[2], 0);
    EXPECT_EQ(l.c[3], 0x22);
    EXPECT_EQ(l.id[3], 7);
    // No sliver rule in the plain cut.
    Line t({0, 2.8});
    dexel_cut_interval_plain(t.d.data(), t.c.data(), t.id.data(), &t.n, 2.2, 2.6);
    EXPECT_EQ(t.vals(), (std::vector<double>{0, 2.2, 2.6, 2.8}));

    struct Case {
        std::vector<double> line;
        double a, b;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {{0, 10}, 2, 4, {0, 2, 4, 10}},
        {{0, 3, 5, 8}, 2, 6, {0, 2, 6, 8}},
        {{0, 3, 5, 8}, -1, 9, {}},
        {{0, 3, 5, 8}, 3, 5, {0, 3, 5, 8}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.line;
        d.resize(d.size() + 2);
        int32_t n = (int32_t)c.line.size();
        dexel_cut_interval_depths(d.data(), &n, c.a, c.b);
        EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), c.kept);
    }
}

// Adding is a union: stretches that overlap or just touch the new one merge with it. Adding 0.5 to
// 4.5 starts inside 0..1 and ends inside 4..5, so these and the pairs between become 0..5.
TEST(DexelEdit, AddInterval)
{
    struct Case {
        std::vector<double> line;
        double a, b;
        std::vector<double> result;
    };
    const Case cases[] = {
        {{0, 3, 5, 8}, 3, 5, {0, 8}},
        {{0, 1, 5, 8}, 3, 4, {0, 1, 3, 4, 5, 8}},
        {{}, 1, 2, {1, 2}},
        {{5, 6}, 1, 2, {1, 2, 5, 6}},
        {{5, 6}, 7, 8, {5, 6, 7, 8}},
        {{5, 6}, 6, 8, {5, 8}},
        {{5, 6}, 1, 5, {1, 6}},
        {{4, 5, 6, 7}, 1, 2, {1, 2, 4, 5, 6, 7}},
        {{4, 5, 6, 7}, 8, 9, {4, 5, 6, 7, 8, 9}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0.5, 4.5, {0, 5, 6, 7}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 1.5, 1.8, {0, 1, 1.5, 1.8, 2, 3, 4, 5, 6, 7}},
        {{0, 1, 2, 3}, 2, 2, {0, 1, 2, 3}},   // empty interval: nothing changes
        {{0, 1, 2, 3}, -1, 10, {-1, 10}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.line;
        d.resize(d.size() + 2);
        int32_t n = (int32_t)c.line.size();
        dexel_add_interval_depths(d.data(), &n, c.a, c.b);
        EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), c.result) << c.a << " " << c.b;
    }

    // A line far longer than any fixed working copy.
    std::vector<double> longline;
    // Stretch i runs from 2i to 2i + 1, so the 30000 stretches give 60000 values with gaps of 1.
    for (int i = 0; i < 30000; i++) {
        longline.push_back(2 * i);
        longline.push_back(2 * i + 1);
    }
    std::vector<double> d = longline;
    d.resize(d.size() + 2);
    int32_t n = (int32_t)longline.size();
    // 1 touches the top of stretch 0 and 40000 the bottom of stretch 20000, so the joined stretch
    // ends at 40001. With the 9,999 left, that is 10000 pairs or 20000 values.
    dexel_add_interval_depths(d.data(), &n, 1, 40000);
    EXPECT_EQ(n, 20000); // pairs 0..20000 joined, 9,999 left behind
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 40001.0);
    EXPECT_EQ(d[n - 1], 59999.0);
}
