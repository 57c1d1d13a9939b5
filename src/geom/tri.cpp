/*
 * Answers geometric questions about triangles and meshes, and also smooths height tables and
 * classifies rotation matrices. The crossing tests go from a precomputed plane to the point where
 * a segment meets it, then hand that point to the angle tests of stl_point; triangles that face an
 * axis take the cheaper projected route. The projected point tests come in a tolerant form and an
 * exact form whose answers agree between neighbouring triangles. No state is kept between calls,
 * and only dexel_tolerance_pass rewrites data in place.
 */
#include "geom/tri.h"

#include "geom/stl_point.h"
#include "geom/geom.h"

#include <algorithm>
#include <cmath>

void geom_triangle_bounds(const void* /*ctx*/, const double tri[9], double min[3], double max[3])
{
    for (int i = 0; i < 3; i++) {
        min[i] = 1e12;
        max[i] = -1e12;
    }
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++) {
            min[i] = std::min(min[i], tri[3 * k + i]);
            max[i] = std::max(max[i], tri[3 * k + i]);
        }
}

// The triangle needs a non-zero area, as the cross product of two sides is divided by its length.
void geom_triangle_plane(const double tri[9], double plane[4])
{
    double e1[3], e2[3], n[3];
    vec_sub(tri + 3, tri, e1);
    vec_sub(tri + 6, tri, e2);
    vec_cross(e1, e2, n);
    double l = vec_length(n);
    for (int i = 0; i < 3; i++)
        n[i] /= l;
    double d = -vec_dot(n, tri);
    // Both windings of a triangle must give one plane, so normal and distance change sign
    // together. For (0,0,5), (0,1,5), (1,0,5) the cross product points to -z with d = 5, and the
    // result is 0, 0, 1, -5.
    if (n[0] < 0.0 || (n[0] == 0.0 && n[1] < 0.0) || (n[0] == 0.0 && n[1] == 0.0 && n[2] < 0.0)) {
        for (int i = 0; i < 3; i++)
            n[i] = -n[i];
        d = -d;
    }
    for (int i = 0; i < 3; i++)
        plane[i] = n[i];
    plane[3] = d;
}

int32_t geom_segment_hits_triangle(const double plane[4], const double tri[9], const double p0[3],
                                   const double p1[3], double hit[3])
{
    double e[3];
    vec_sub(p1, p0, e);
    double den = vec_dot(plane, e);
    // A segment parallel to the plane counts as a miss even when it lies in it.
    if (den == 0.0)
        return 0;
    // From z = 0 to z = 10 against the plane 0, 0, 1, -5 this gives 5 / 10 = 0.5. Once t is in
    // range hit is written, even if the point then proves to be outside the triangle.
    double t = -(vec_dot(plane, p0) + plane[3]) / den;
    if (t < 0.0 || t > 1.0)
        return 0;
    for (int i = 0; i < 3; i++)
        hit[i] = p0[i] + t * e[i];
    return stl_point_in_facet(tri, hit) >= 1 ? 1 : 0;
}

int32_t geom_segment_hits_axis_triangle(const double plane[4], const double tri[9], int32_t k,
                                        int32_t i, int32_t j, const double p0[3],
                                        const double p1[3], double hit[3])
{
    double e[3];
    vec_sub(p1, p0, e);
    double den = plane[k] * e[k];
    if (den == 0.0)
        return 0;
    double t = -(plane[k] * p0[k] + plane[3]) / den;
    if (t < 0.0 || t > 1.0)
        return 0;
    for (int n = 0; n < 3; n++)
        hit[n] = p0[n] + t * e[n];
    return geom_inplane_test(tri, hit, i, j) >= 1 ? 1 : 0;
}

// Only the edges of b are tried against the face of a. When only edges of a pierce b the result is
// 0, so a symmetric answer needs a second call with the triangles swapped.
int32_t geom_triangles_intersect(const double tri_a[9], const StlFacetRec* rec_a,
                                 const double tri_b[9])
{
    static const int32_t in_plane[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (int edge = 0; edge < 3; edge++) {
        const double* p0 = tri_b + 3 * edge;
        const double* p1 = tri_b + 3 * ((edge + 1) % 3);
        double hit[3];
        int32_t crossed;
        if (rec_a->plane_class < 3) {
            // Classes 0, 1 and 2 are also the axis number of the normal: equal x means a normal
            // along x, and the inside test runs in y and z.
            int32_t k = (int32_t)rec_a->plane_class;
            crossed = geom_segment_hits_axis_triangle(rec_a->plane, tri_a, k, in_plane[k][0],
                                                      in_plane[k][1], p0, p1, hit);
        } else {
            crossed = geom_segment_hits_triangle(rec_a->plane, tri_a, p0, p1, hit);
        }
        if (crossed)
            return 1;
    }
    return 0;
}

int32_t geom_point_in_tri_proj(const double tri[9], int32_t a, int32_t b, const double q[3])
{
    int r = geom_inplane_test(tri, q, a, b);
    return r == 21 ? 3 : r;
}

namespace {

bool strictly_between(double v, double e0, double e1)
{
    return (e0 < v && v < e1) || (e1 < v && v < e0);
}

// q exactly on the slanted edge v0-v1 (both coordinates strictly between the ends, zero turn).
// The turn is taken from the lower end of the edge, so the two triangles sharing the edge
// compute the same bits and agree on every point of it.
bool on_slanted_edge(const double* v0, const double* v1, int32_t a, int32_t b, const double q[3])
{
    if (!strictly_between(q[a], v0[a], v1[a]) || !strictly_between(q[b], v0[b], v1[b]))
        return false;
    const bool v0_first = v0[a] < v1[a] || (v0[a] == v1[a] && v0[b] < v1[b]);
    const double* lo = v0_first ? v0 : v1;
    const double* hi = v0_first ? v1 : v0;
    return (hi[a] - lo[a]) * (q[b] - lo[b]) - (hi[b] - lo[b]) * (q[a] - lo[a]) == 0.0;
}

} // namespace

int32_t geom_point_in_tri_proj_ex(const double tri[9], int32_t a, int32_t b, const double q[3])
{
    // The comparison is exact, without the 0.01 tolerance of geom_inplane_test, and taking the
    // vertices out first also keeps l above zero in the divisions below.
    for (int k = 0; k < 3; k++)
        if (tri[3 * k + a] == q[a] && tri[3 * k + b] == q[b])
            return 1 + k;
    for (int k = 0; k < 3; k++) {
        const double* v0 = tri + 3 * k;
        const double* v1 = tri + 3 * ((k + 1) % 3);
        if ((v0[a] == q[a] && v1[a] == q[a] && strictly_between(q[b], v0[b], v1[b])) ||
            (v0[b] == q[b] && v1[b] == q[b] && strictly_between(q[a], v0[a], v1[a])))
            return 4 + k;
    }
    // On an edge the angle sum is half a turn for either triangle sharing it, so edge points
    // are settled first: exactly collinear, or directions to the two ends opposite to the last
    // bit. Both tests read only the edge's ends and q, so neighbours agree.
    double e[3][2];
    for (int k = 0; k < 3; k++) {
        double u = tri[3 * k + a] - q[a];
        double v = tri[3 * k + b] - q[b];
        double l = std::sqrt(u * u + v * v);
        e[k][0] = u / l;
        e[k][1] = v / l;
    }
    for (int k = 0; k < 3; k++) {
        const double* p = e[k];
        const double* r = e[(k + 1) % 3];
        if (on_slanted_edge(tri + 3 * k, tri + 3 * ((k + 1) % 3), a, b, q) ||
            std::clamp(p[0] * r[0] + p[1] * r[1], -1.0, 1.0) == -1.0)
            return 4 + k;
    }
    return geom_inplane_angle_sum(tri, q, a, b) > 6.0 ? 7 : 0;
}

// Cells are changed in place, so the column pass works on the results of the row pass. With level
// 0 on the low side, -2, 0, -4 becomes -2, -3, -4; two neighbouring cells at the level block each
// other and stay as they are in that pass. The ends of a line are skipped for lack of a second
// neighbour.
void dexel_tolerance_pass(int32_t side, int32_t n, int32_t m, int32_t stride, double* table,
                          double level)
{
    const int64_t sub = side < 1 ? 0 : 1;
    auto cell = [&](int64_t row, int64_t col) -> double& {
        return table[(row * n + col) * (int64_t)stride + sub];
    };
    auto spike = [&](double here, double before, double after) {
        if (std::fabs(here - level) > 1e-4)
            return false;
        if (side < 1)
            return before < level - 0.1 && after < level - 0.1;
        return before > level + 0.1 && after > level + 0.1;
    };
    for (int64_t row = 0; row < m; row++)
        for (int64_t col = 1; col + 1 < n; col++) {
            double& v = cell(row, col);
            double before = cell(row, col - 1), after = cell(row, col + 1);
            if (spike(v, before, after))
                v = (before + after) / 2.0;
        }
    for (int64_t col = 0; col < n; col++)
        for (int64_t row = 1; row + 1 < m; row++) {
            double& v = cell(row, col);
            double before = cell(row - 1, col), after = cell(row + 1, col);
            if (spike(v, before, after))
                v = (before + after) / 2.0;
        }
}

int32_t geom_orientation_code(const double m[9])
{
    // Each group: key entry and its value, then four rows of (entry, value, entry, value, code).
    struct Row {
        int i;
        double vi;
        int j;
        double vj;
        int32_t code;
    };
    struct Group {
        int key;
        double value;
        Row rows[4];
    };
    static const Group groups[6] = {
        {8, 1, {{0, 1, 4, 1, 1}, {1, 1, 3, -1, 2}, {0, -1, 4, -1, 3}, {1, -1, 3, 1, 4}}},
        {8, -1, {{0, 1, 4, -1, 5}, {1, 1, 3, 1, 6}, {0, -1, 4, 1, 7}, {1, -1, 3, -1, 8}}},
        {7, 1, {{0, 1, 5, -1, 11}, {2, -1, 3, -1, 12}, {0, -1, 5, 1, 13}, {2, 1, 3, 1, 14}}},
        {7, -1, {{0, 1, 5, 1, 15}, {2, 1, 3, -1, 16}, {0, -1, 5, -1, 17}, {2, -1, 3, 1, 18}}},
        {6, 1, {{2, -1, 4, 1, 21}, {1, 1, 5, 1, 22}, {2, 1, 4, -1, 23}, {1, -1, 5, -1, 24}}},
        {6, -1, {{2, 1, 4, 1, 25}, {1, 1, 5, -1, 26}, {2, -1, 4, -1, 27}, {1, -1, 5, 1, 28}}},
    };
    // Callers take code 1 for "no rotation" and skip the matrix, so it needs every entry;
    // a unit diagonal with other entries set falls through to the rows after it.
    const bool identity = m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 && m[5] == 0.0 &&
                          m[6] == 0.0 && m[7] == 0.0;
    for (const Group& g : groups) {
        if (m[g.key] != g.value)
            continue;
        // A matrix with m[1] = 1, m[3] = -1 and m[8] = 1 matches the second row of the first group
        // and gives 2.
        for (const Row& r : g.rows)
            if (m[r.i] == r.vi && m[r.j] == r.vj && (r.code != 1 || identity))
                return r.code;
        // In a rotation matrix a 1 or -1 in the last row leaves that row's other entries zero, so
        // no later group can match.
        break;
    }
    if (m[0] == 1.0)
        return 101;
    if (m[4] == 1.0)
        return 103;
    return 0;
}

// Finds whether a vertex, an edge or the face is nearest and measures to the nearest point on it.
// The order matters: each edge test comes after both of its end vertices are ruled out, and the
// face is what remains.
double geom_point_triangle_dist2(const double tri[9], const double p[3])
{
    const double* a = tri;
    const double* b = tri + 3;
    const double* c = tri + 6;
    double ab[3], ac[3], ap[3];
    for (int k = 0; k < 3; k++) {
        ab[k] = b[k] - a[k];
        ac[k] = c[k] - a[k];
        ap[k] = p[k] - a[k];
    }
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    auto dist2 = [&](const double* q) {
        const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        return dot(d, d);
    };
    auto along = [&](const double* o, const double* e, double t) {
        const double q[3] = {o[0] + t * e[0], o[1] + t * e[1], o[2] + t * e[2]};
        return dist2(q);
    };
    // The regions of the triangle's plane by its vertices, edges and face.
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return dist2(a);
    double bp[3];
    for (int k = 0; k < 3; k++)
        bp[k] = p[k] - b[k];
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return dist2(b);
    // vc, vb and va are the unscaled weights of c, b and a; one at or below zero puts the foot of
    // the perpendicular on or beyond the opposite edge.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return along(a, ab, d1 / (d1 - d3));
    double cp[3];
    for (int k = 0; k < 3; k++)
        cp[k] = p[k] - c[k];
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return dist2(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const double bc[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        return along(b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // The sum is the squared length of the cross product of ab and ac. For a = (0,0,0), b =
    // (4,0,0), c = (0,4,0) and p = (1,1,3) the weights va, vb, vc are 128, 64, 64, so v = w =
    // 0.25, the foot is (1,1,0) and the result is 9.
    const double denom = 1.0 / (va + vb + vc);
    const double v = vb * denom, w = vc * denom;
    const double q[3] = {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                         a[2] + ab[2] * v + ac[2] * w};
    return dist2(q);
}

double geom_triangle_solid_angle(const double tri[9], const double p[3])
{
    double r[3][3], len[3];
    for (int v = 0; v < 3; v++) {
        for (int k = 0; k < 3; k++)
            r[v][k] = tri[3 * v + k] - p[k];
        len[v] = std::sqrt(r[v][0] * r[v][0] + r[v][1] * r[v][1] + r[v][2] * r[v][2]);
    }
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double* a = r[0];
    const double* b = r[1];
    const double* c = r[2];
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double den = len[0] * len[1] * len[2] + dot(a, b) * len[2] + dot(a, c) * len[1] +
                       dot(b, c) * len[0];
    // atan2 keeps the quadrant when den is negative, which a plain quotient would lose. With p at
    // the origin and the vertices one unit along the three axes, det and den are both 1 and the
    // result is pi/2, an eighth of the full 4 pi.
    return 2.0 * std::atan2(det, den);
}

// For a point outside, the angles of near and far faces have opposite signs and cancel. That needs
// all triangles wound consistently; fabs then removes the difference between an outward and an
// inward winding. An empty mesh gives 0.
double geom_mesh_winding(const double* tris, size_t count, const double p[3])
{
    double wind = 0.0;
    for (size_t f = 0; f < count; f++)
        wind += geom_triangle_solid_angle(tris + 9 * f, p);
    return std::fabs(wind);
}
