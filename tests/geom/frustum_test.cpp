#include "geom/frustum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The axis through c along a, made unit, into a solid's fields.
template <class Solid>
void set_axis(Solid* s, const double c[3], const double a[3])
{
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int i = 0; i < 3; i++) {
        s->c[i] = c[i];
        s->a[i] = a[i] / n;
    }
}

// A frustum about the axis through c along a, heights h0..h1, radius r0 + k (h - h0).
GeomFrustum frustum(const double c[3], const double a[3], double h0, double h1, double r0,
                    double k)
{
    GeomFrustum f{};
    set_axis(&f, c, a);
    f.h0 = h0;
    f.h1 = h1;
    f.r0 = r0;
    f.k = k;
    geom_frustum_bound(&f);
    return f;
}

const double ORIGIN[3] = {0, 0, 0}, UP[3] = {0, 0, 1};

} // namespace

TEST(GeomFrustum, BoundsOfAnUprightAndATiltedCylinder)
{
    const GeomFrustum up = frustum(ORIGIN, UP, 2, 10, 5, 0);
    EXPECT_DOUBLE_EQ(up.box_min[0], -5);
    EXPECT_DOUBLE_EQ(up.box_max[1], 5);
    EXPECT_DOUBLE_EQ(up.box_min[2], 2);
    EXPECT_DOUBLE_EQ(up.box_max[2], 10);
    const double across[3] = {1, 0, 0};
    const GeomFrustum side = frustum(ORIGIN, across, 0, 10, 5, 0);
    EXPECT_DOUBLE_EQ(side.box_min[0], 0);
    EXPECT_DOUBLE_EQ(side.box_max[0], 10);
    EXPECT_DOUBLE_EQ(side.box_min[2], -5);
}

// Segments against a cylinder of radius 5 from 0 to 30 and a cone from its point at 0 widening
// by 1 a unit of height to radius 5 (a 90-degree point): crossings, passes, ends and touches.
TEST(GeomFrustum, SegmentsMeetWhereTheyComeNearerThanTheRadius)
{
    const GeomFrustum cyl = frustum(ORIGIN, UP, 0, 30, 5, 0);
    const GeomFrustum cone = frustum(ORIGIN, UP, 0, 5, 0, 1);
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        const GeomFrustum* f;
        double p0[3], p1[3];
        bool meets;
    } cases[] = {
        {"an edge 0.3 inside the side, square to the axis", &cyl, {4.7 * s, 4.7 * s, -20}, {4.7 * s, 4.7 * s, 10}, true},
        {"the same 0.01 outside", &cyl, {5.01 * s, 5.01 * s, -20}, {5.01 * s, 5.01 * s, 10}, false},
        {"a line across, 4.99 from the axis", &cyl, {-20, 4.99, 15}, {20, 4.99, 15}, true},
        {"the same line stopping short", &cyl, {-20, 4.99, 15}, {-0.4, 4.99, 15}, false},
        {"a line below the end", &cyl, {-20, 0, -0.01}, {20, 0, -0.01}, false},
        {"a slanted line through the end face", &cyl, {0, 0, -1}, {4, 0, 1}, true},
        {"a point inside", &cyl, {1, 1, 1}, {1, 1, 1}, true},
        {"a line at the cone's side height 2, 1.9 off the axis", &cone, {-5, 1.9, 2}, {5, 1.9, 2}, true},
        {"the same 2.1 off it", &cone, {-5, 2.1, 2}, {5, 2.1, 2}, false},
        {"along the cone's side, 0.01 outside", &cone, {0.01 * s, 0, -0.01 * s}, {5.0 + 0.01 * s, 0, 5.0 - 0.01 * s}, false},
        {"along the cone's side, 0.01 inside", &cone, {-0.01 * s, 0, 0.01 * s}, {5.0 - 0.01 * s, 0, 5.0 + 0.01 * s}, true},
        {"square to the axis through its point", &cone, {-3, 0, 0}, {3, 0, 0}, true},
        {"just below its point", &cone, {-3, 0, -1e-6}, {3, 0, -1e-6}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geom_frustum_meets_segment(*c.f, c.p0, c.p1), c.meets) << c.name;
}

// A triangle whose edges all lie outside a tilted cylinder but whose face cuts it, and the same
// face beside it; an edge crossing; a triangle lying on the cylinder's side (a touch) after the
// frustum is made 1e-9 smaller.
TEST(GeomFrustum, TrianglesMeetByTheirFacesToo)
{
    const double c[3] = {10, 20, 30}, a[3] = {1, 2, 2};  // a (1, 2, 2) / 3
    const GeomFrustum f = frustum(c, a, 0, 30, 5, 0);
    // A large triangle square to the axis at height 15 holds the section there.
    const double m[3] = {15.0, 30.0, 40.0};  // the axis point at height 15
    const double u[3] = {2.0 / 3, -1.0 / 3 * 2, 1.0 / 3}, w[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3};
    double big[9], off[9];
    const double corners[3][2] = {{-50, -50}, {100, -50}, {-50, 100}};
    for (int v = 0; v < 3; v++)
        for (int i = 0; i < 3; i++) {
            big[3 * v + i] = m[i] + corners[v][0] * u[i] + corners[v][1] * w[i];
            off[3 * v + i] = big[3 * v + i] + 200.0 * u[i];
        }
    EXPECT_TRUE(geom_frustum_meets_triangle(f, big));
    EXPECT_FALSE(geom_frustum_meets_triangle(f, off));
    // A face parallel to the axis, 4.99 from it, its edges far out: it cuts a thin strip.
    const GeomFrustum up = frustum(ORIGIN, UP, 0, 30, 5, 0);
    const double wall[9] = {-100, 4.99, -100, 100, 4.99, -100, 0, 4.99, 200};
    const double clear[9] = {-100, 5.0, -100, 100, 5.0, -100, 0, 5.0, 200};
    EXPECT_TRUE(geom_frustum_meets_triangle(up, wall));
    EXPECT_TRUE(geom_frustum_meets_triangle(up, clear));  // closed: a touch meets it
    GeomFrustum smaller = up;
    ASSERT_TRUE(geom_frustum_shrink(&smaller, 1e-9));
    EXPECT_FALSE(geom_frustum_meets_triangle(smaller, clear));
    EXPECT_TRUE(geom_frustum_meets_triangle(smaller, wall));
    // The end face resting on a triangle: a touch, gone from the smaller one.
    const double floor[9] = {-100, -100, 0, 100, -100, 0, 0, 100, 0};
    EXPECT_TRUE(geom_frustum_meets_triangle(up, floor));
    EXPECT_FALSE(geom_frustum_meets_triangle(smaller, floor));
}

// Shrinking: the side comes in square to itself, the ends come in, a point rises to where the
// smaller side has its point, and what has no room left is gone.
TEST(GeomFrustum, ShrinkingKeepsThePointOfACone)
{
    GeomFrustum cone = frustum(ORIGIN, UP, 0, 5, 0, 1);  // 90-degree point
    ASSERT_TRUE(geom_frustum_shrink(&cone, 0.001));
    EXPECT_NEAR(cone.h0, 0.001 * std::sqrt(2.0), 1e-15);
    EXPECT_EQ(cone.r0, 0.0);
    EXPECT_DOUBLE_EQ(cone.h1, 4.999);
    GeomFrustum cyl = frustum(ORIGIN, UP, 0, 30, 5, 0);
    ASSERT_TRUE(geom_frustum_shrink(&cyl, 0.001));
    EXPECT_DOUBLE_EQ(cyl.r0, 4.999);
    EXPECT_DOUBLE_EQ(cyl.h0, 0.001);
    GeomFrustum narrowing = frustum(ORIGIN, UP, 0, 10, 1, -0.5);  // to its point at 2
    ASSERT_TRUE(geom_frustum_shrink(&narrowing, 0.01));
    EXPECT_NEAR(narrowing.r0 + narrowing.k * (narrowing.h1 - narrowing.h0), 0.0, 1e-12);
    GeomFrustum thin = frustum(ORIGIN, UP, 0, 10, 0.0005, 0);
    EXPECT_FALSE(geom_frustum_shrink(&thin, 0.001));
    GeomFrustum flat = frustum(ORIGIN, UP, 0, 0.001, 5, 0);
    EXPECT_FALSE(geom_frustum_shrink(&flat, 0.001));
}

namespace {

// A zone about the axis through c along a, heights h0..h1, its arc about the point rc from the
// axis at height hc with half-axes ra across and ha along the axis.
GeomZone zone(const double c[3], const double a[3], double h0, double h1, double hc, double rc,
              double ra, double ha)
{
    GeomZone z{{}, {}, h0, h1, hc, rc, ra, ha, {}, {}};
    set_axis(&z, c, a);
    geom_zone_bound(&z);
    return z;
}

// How far x lies outside the zone (negative: inside), by its definition: across the axis and
// along it scaled by ra/ha, beyond ra from the disc of radius rc, or beyond its heights. It
// changes by at most max(1, ra/ha) a unit of x's travel.
double outside(const GeomZone& z, const double x[3])
{
    double w[3];
    for (int i = 0; i < 3; i++)
        w[i] = x[i] - z.c[i];
    const double h = w[0] * z.a[0] + w[1] * z.a[1] + w[2] * z.a[2];
    double rho2 = 0.0;
    for (int i = 0; i < 3; i++)
        rho2 += (w[i] - h * z.a[i]) * (w[i] - h * z.a[i]);
    const double across = std::max(0.0, std::sqrt(rho2) - z.rc), along = (h - z.hc) * z.ra / z.ha;
    return std::max({std::sqrt(across * across + along * along) - z.ra, z.h0 - h, h - z.h1});
}

double lipschitz(const GeomZone& z)
{
    return std::max(1.0, z.ra / z.ha);
}

// A ball of radius 5 from its tip at the origin up to its equator, and a bull nose's corner
// (radius 2 about a circle of radius 3), both upright.
const GeomZone BALL = zone(ORIGIN, UP, 0, 5, 5, 0, 5, 5);
const GeomZone CORNER = zone(ORIGIN, UP, 0, 2, 2, 3, 2, 2);

// A small random generator of its own: the same cases on every machine.
struct Lcg {
    unsigned long long s;
    double next(double lo, double hi)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
    }
};

// A random zone: a sphere, a torus or a spheroid's zone about a random axis.
GeomZone random_zone(Lcg& g, int kind)
{
    double c[3], a[3];
    for (int i = 0; i < 3; i++) {
        c[i] = g.next(-5, 5);
        a[i] = g.next(-1, 1);
    }
    if (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]) < 0.1)
        a[2] = 1.0;
    const double ra = g.next(0.5, 6), ha = kind == 2 ? g.next(0.5, 6) : ra;
    const double rc = kind == 1 ? g.next(0.1, 5) : 0.0, hc = g.next(-3, 3);
    double h0 = g.next(hc - ha, hc + ha), h1 = g.next(hc - ha, hc + ha);
    if (h0 > h1)
        std::swap(h0, h1);
    return zone(c, a, h0, h1, hc, rc, ra, ha);
}

} // namespace

// The top edge of a box 0.1 mm and 0.01 mm inside a ball's side 12.9 degrees below its equator,
// and inside a corner's torus, meets them; 0.01 mm outside, not. The outline's points would cut
// chords 0.13 mm inside the ball there.
TEST(GeomZone, EdgesJustInsideASphereOrATorusMeetIt)
{
    const double a = 12.9 * 3.14159265358979323846 / 180.0;
    struct Case {
        const GeomZone* z;
        double rc, r, depth;
        bool meets;
    } cases[] = {{&BALL, 0, 5, 0.1, true},   {&BALL, 0, 5, 0.01, true},
                 {&BALL, 0, 5, -0.01, false}, {&CORNER, 3, 2, 0.08, true},
                 {&CORNER, 3, 2, 0.01, true}, {&CORNER, 3, 2, -0.01, false}};
    for (const Case& c : cases) {
        const double d = c.r - c.depth;
        const double x = c.rc + d * std::cos(a), z = c.r - d * std::sin(a);
        const double p0[3] = {x, -20, z}, p1[3] = {x, 20, z};
        EXPECT_EQ(geom_zone_meets_segment(*c.z, p0, p1), c.meets) << c.rc << " " << c.depth;
        // The box's top face beyond the edge: it meets the zone by the same edge.
        const double top[9] = {x, -20, z, x + 30, -20, z, x, 20, z};
        EXPECT_EQ(geom_zone_meets_triangle(*c.z, top), c.meets) << c.rc << " " << c.depth;
    }
}

// Large triangles whose edges lie far outside: a face square to the axis at a height within the
// zone and above it, a slanted face 0.01 inside and outside the sphere, and the corner's flat
// bottom resting on a floor (a touch, gone once the zone is made 1e-9 smaller).
TEST(GeomZone, TrianglesMeetItByTheirFaces)
{
    const double level[9] = {-100, -100, 4, 100, -100, 4, 0, 100, 4};
    const double above[9] = {-100, -100, 5.5, 100, -100, 5.5, 0, 100, 5.5};
    EXPECT_TRUE(geom_zone_meets_triangle(BALL, level));
    EXPECT_FALSE(geom_zone_meets_triangle(BALL, above));
    EXPECT_FALSE(geom_zone_meets_triangle(CORNER, level));  // above the corner's top at 2
    const double s = std::sqrt(0.5);
    for (const double depth : {0.01, -0.01}) {
        // The plane square to (1, 0, -1) at 5 - depth from the ball's centre (0, 0, 5).
        const double k = (5.0 - depth) * s;
        const double o[3] = {k, 0, 5 - k};
        const double slant[9] = {o[0] - 100 * s, -100, o[2] - 100 * s,
                                 o[0] + 100 * s, -100, o[2] + 100 * s, o[0], 100, o[2]};
        EXPECT_EQ(geom_zone_meets_triangle(BALL, slant), depth > 0) << depth;
    }
    const double floor[9] = {-100, -100, 0, 100, -100, 0, 0, 100, 0};
    EXPECT_TRUE(geom_zone_meets_triangle(CORNER, floor));
    GeomZone smaller = CORNER;
    ASSERT_TRUE(geom_zone_shrink(&smaller, 1e-9));
    EXPECT_FALSE(geom_zone_meets_triangle(smaller, floor));
    const double into_floor[9] = {-100, -100, 1e-6, 100, -100, 1e-6, 0, 100, 1e-6};
    EXPECT_TRUE(geom_zone_meets_triangle(smaller, into_floor));
}

// Shrinking brings the arc in by e and the ends in by e, held within the arc's heights.
TEST(GeomZone, ShrinkingBringsTheArcAndTheEndsIn)
{
    GeomZone ball = BALL;
    ASSERT_TRUE(geom_zone_shrink(&ball, 0.001));
    EXPECT_DOUBLE_EQ(ball.ra, 4.999);
    EXPECT_DOUBLE_EQ(ball.ha, 4.999);
    EXPECT_NEAR(ball.h0, 0.001, 1e-15);
    EXPECT_DOUBLE_EQ(ball.h1, 4.999);
    EXPECT_NEAR(ball.box_max[0], 4.999, 1e-6);
    GeomZone thin = zone(ORIGIN, UP, 1, 1.001, 5, 0, 5, 5);
    EXPECT_FALSE(geom_zone_shrink(&thin, 0.001));
}

// Segments and triangles about random zones of spheres, tori and spheroids against the zone's
// definition sampled along them: every case the samples decide (a sample inside, or every
// sample farther outside than the zone can come between samples) agrees.
TEST(GeomZone, AgreesWithSamplingAlongSegmentsAndTriangles)
{
    Lcg g{12345};
    int decided[2] = {0, 0};
    for (int n = 0; n < 2000; n++) {
        const GeomZone z = random_zone(g, n % 3);
        double p0[3], p1[3];
        for (int i = 0; i < 3; i++) {
            p0[i] = g.next(z.box_min[i] - 3, z.box_max[i] + 3);
            p1[i] = g.next(z.box_min[i] - 3, z.box_max[i] + 3);
        }
        const int samples = 2000;
        double least = INFINITY, len2 = 0.0;
        for (int i = 0; i < 3; i++)
            len2 += (p1[i] - p0[i]) * (p1[i] - p0[i]);
        for (int k = 0; k <= samples; k++) {
            const double t = static_cast<double>(k) / samples;
            const double x[3] = {p0[0] + t * (p1[0] - p0[0]), p0[1] + t * (p1[1] - p0[1]),
                                 p0[2] + t * (p1[2] - p0[2])};
            least = std::min(least, outside(z, x));
        }
        const double gap = lipschitz(z) * std::sqrt(len2) / samples;
        if (least < -1e-9 || least > gap + 1e-9) {
            const bool meets = least < 0.0;
            decided[meets]++;
            ASSERT_EQ(geom_zone_meets_segment(z, p0, p1), meets) << "segment " << n;
        }
    }
    EXPECT_GT(decided[0], 500);
    EXPECT_GT(decided[1], 500);
    int faces[2] = {0, 0}, by_face = 0;
    for (int n = 0; n < 400; n++) {
        const GeomZone z = random_zone(g, n % 3);
        // Small triangles about the zone, and large ones whose edges mostly pass outside it:
        // their middles within the zone's box.
        const double size = n % 2 ? 3.0 : 30.0;
        double tri[9], mid[3];
        for (int i = 0; i < 3; i++)
            mid[i] = g.next(z.box_min[i], z.box_max[i]);
        for (int k = 0; k < 6; k++)
            tri[k] = g.next(-size, size);
        for (int k = 0; k < 3; k++) {
            tri[6 + k] = -tri[k] - tri[3 + k];
            for (int v = 0; v < 3; v++)
                tri[3 * v + k] += mid[k];
        }
        const int steps = 200;
        double least = INFINITY, edge = 0.0;
        for (int v = 0; v < 3; v++) {
            double e2 = 0.0;
            for (int i = 0; i < 3; i++) {
                const double d = tri[3 * ((v + 1) % 3) + i] - tri[3 * v + i];
                e2 += d * d;
            }
            edge = std::max(edge, std::sqrt(e2));
        }
        for (int i = 0; i <= steps; i++)
            for (int j = 0; i + j <= steps; j++) {
                const double b1 = static_cast<double>(i) / steps, b2 = static_cast<double>(j) / steps;
                double x[3];
                for (int k = 0; k < 3; k++)
                    x[k] = tri[k] + b1 * (tri[3 + k] - tri[k]) + b2 * (tri[6 + k] - tri[k]);
                least = std::min(least, outside(z, x));
            }
        const double gap = lipschitz(z) * edge / steps;
        if (least < -1e-9 || least > gap + 1e-9) {
            const bool meets = least < 0.0;
            faces[meets]++;
            ASSERT_EQ(geom_zone_meets_triangle(z, tri), meets) << "triangle " << n;
            bool edges = false;
            for (int v = 0; v < 3; v++)
                edges = edges || geom_zone_meets_segment(z, tri + 3 * v, tri + 3 * ((v + 1) % 3));
            by_face += meets && !edges;
        }
    }
    EXPECT_GT(faces[0], 50);
    EXPECT_GT(faces[1], 50);
    EXPECT_GT(by_face, 100);
}

// Lines and large triangles in the plane touching a random zone's arc at a random point, moved
// 0.01 or 1e-6 out of the zone (the plane then holds the zone off: they miss) or into it (they
// pass through that point: they meet).
TEST(GeomZone, PlanesJustOffTheArcMissAndJustInsideMeet)
{
    Lcg g{777};
    for (int n = 0; n < 3000; n++) {
        const GeomZone z = random_zone(g, n % 3);
        if (z.h1 - z.h0 < 0.1)
            continue;
        // A point of the arc between the heights, and the arc's outward normal there.
        const double h = g.next(z.h0 + 0.02, z.h1 - 0.02), q = (h - z.hc) / z.ha;
        const double cos_t = std::sqrt(std::max(0.0, 1.0 - q * q));
        const double rho = z.rc + z.ra * cos_t;
        double side[3] = {g.next(-1, 1), g.next(-1, 1), g.next(-1, 1)};  // across the axis
        const double sa = side[0] * z.a[0] + side[1] * z.a[1] + side[2] * z.a[2];
        for (int i = 0; i < 3; i++)
            side[i] -= sa * z.a[i];
        const double sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
        if (sl < 0.1)
            continue;
        double nr = cos_t / z.ra, na = q / z.ha;
        const double nl = std::hypot(nr, na);
        nr /= nl;
        na /= nl;
        double p[3], normal[3];
        for (int i = 0; i < 3; i++) {
            normal[i] = nr * side[i] / sl + na * z.a[i];
            p[i] = z.c[i] + h * z.a[i] + rho * side[i] / sl;
        }
        // Two directions in the touching plane.
        double t1[3] = {g.next(-1, 1), g.next(-1, 1), g.next(-1, 1)};
        const double tn = t1[0] * normal[0] + t1[1] * normal[1] + t1[2] * normal[2];
        for (int i = 0; i < 3; i++)
            t1[i] -= tn * normal[i];
        const double t2[3] = {normal[1] * t1[2] - normal[2] * t1[1],
                              normal[2] * t1[0] - normal[0] * t1[2],
                              normal[0] * t1[1] - normal[1] * t1[0]};
        const double back = g.next(0, 10), ahead = g.next(0, 10);
        for (const double off : {0.01, -0.01, 1e-6, -1e-6}) {
            double o[3], a0[3], a1[3], tri[9];
            for (int i = 0; i < 3; i++) {
                o[i] = p[i] + off * normal[i];
                a0[i] = o[i] - back * t1[i];
                a1[i] = o[i] + ahead * t1[i];
                tri[i] = o[i] + 40 * t1[i];
                tri[3 + i] = o[i] - 20 * t1[i] + 40 * t2[i];
                tri[6 + i] = o[i] - 20 * t1[i] - 40 * t2[i];
            }
            ASSERT_EQ(geom_zone_meets_segment(z, a0, a1), off < 0) << n << " " << off;
            ASSERT_EQ(geom_zone_meets_triangle(z, tri), off < 0) << n << " " << off;
        }
    }
}
