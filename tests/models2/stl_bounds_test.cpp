// The box an STL stock's grid is sized from: every vertex after the STL read settings' scale
// and mirror, for ASCII and binary files alike.
#include "models/place.h"
#include "models/stl_cast.h"
#include "stl_mesh_files.h"

#include <gtest/gtest.h>

TEST(StlReadBounds, TheBoxOfTheMeshAsItIsCast)
{
    // These coordinates are exact in 32-bit floats, so the ASCII and binary files must give the
    // same box and the checks can compare for equality.
    const double lo[3] = {-1, 2, 0.5}, hi[3] = {4, 3, 6};
    const std::vector<Tri> mesh = box_mesh(lo, hi);
    const std::string files[2] = {write_ascii_stl("bounds.stl", mesh), write_binary_stl("bounds_b.stl", mesh)};
    const StlReadOptions saved = g_stl_read_options;
    struct Case {
        const char* what;
        StlReadOptions options;
        double min[3], max[3];
    };
    // In the second row X -1 becomes (-1 - 1) * 2 + 1 = -3, and Z 0.5 becomes 2 * 10 - 0.5 = 19.5.
    // A mirror swaps the ends, so the lowest Z is now the image of 6, which is 14.
    const Case cases[] = {
        {"as read", {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {-1, 2, 0.5}, {4, 3, 6}},
        {"X scaled 2 about 1, Z mirrored about 10",
         {{1, 0, 0}, {2, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 10}}, {-3, 2, 14}, {7, 3, 19.5}},
        {"Y mirrored about 0, all scaled 0.5 about 0",
         {{1, 1, 1}, {0.5, 0.5, 0.5}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {-0.5, -1.5, 0.25}, {2, -1, 3}},
    };
    for (const Case& c : cases) {
        g_stl_read_options = c.options;
        for (const std::string& f : files) {
            double mn[3], mx[3];
            // The return value counts triangles, 12 for a box. The highest corner is passed before
            // the lowest.
            EXPECT_EQ(stl_read_bounds(stl_get_type(f.c_str()), f.c_str(), mx, mn), 12) << c.what << f;
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(mn[i], c.min[i]) << c.what << " " << f << " axis " << i;
                EXPECT_EQ(mx[i], c.max[i]) << c.what << " " << f << " axis " << i;
            }
        }
    }
    g_stl_read_options = saved;
    // No file: the seeds.
    double mn[3], mx[3];
    const std::string missing = models2_temp("no_such.stl");
    // With nothing read the lowest corner stays above the highest, so a caller must test the count
    // before using the box.
    EXPECT_EQ(stl_read_bounds(stl_get_type(missing.c_str()), missing.c_str(), mx, mn), 0);
    EXPECT_EQ(mn[0], 9999999.0);
    EXPECT_EQ(mx[2], -9999999.0);
}
