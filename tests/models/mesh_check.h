// Test helpers: checks on triangle surfaces (closure, orientation, volume) shared by the mesh
// tests.
#pragma once

#include "models/mesh.h"
#include "work/dexel.h"
#include "work/geom.h"
#include "work/work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

struct Tri {
    std::array<float, 3> n;
    std::array<std::array<float, 3>, 3> v;
};

// The triangles of a list-mode mesh (normals from the vertex order).
inline std::vector<Tri> tris_of_list(const MeshList& list)
{
    std::vector<Tri> out;
    for (size_t t = 0; t + 9 <= list.triangles.size(); t += 9) {
        Tri tri{};
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q)
                tri.v[k][q] = list.triangles[t + 3 * k + q];
        double e1[3], e2[3], n[3];
        for (int q = 0; q < 3; ++q)
            e1[q] = tri.v[1][q] - tri.v[0][q], e2[q] = tri.v[2][q] - tri.v[0][q];
        vec_cross(e1, e2, n);
        const double len = vec_length(n);
        for (int q = 0; q < 3; ++q)
            tri.n[q] = (float)(n[q] / len);
        out.push_back(tri);
    }
    return out;
}

inline double signed_volume(const std::vector<Tri>& tris)
{
    double v = 0;
    for (const Tri& t : tris) {
        double a[3] = {t.v[0][0], t.v[0][1], t.v[0][2]}, b[3] = {t.v[1][0], t.v[1][1], t.v[1][2]},
               c[3] = {t.v[2][0], t.v[2][1], t.v[2][2]}, bc[3];
        vec_cross(b, c, bc);
        v += vec_dot(a, bc) / 6.0;
    }
    return v;
}

inline double surface_area(const std::vector<Tri>& tris)
{
    double s = 0;
    for (const Tri& t : tris) {
        double e1[3], e2[3], n[3];
        for (int q = 0; q < 3; ++q)
            e1[q] = t.v[1][q] - t.v[0][q], e2[q] = t.v[2][q] - t.v[0][q];
        vec_cross(e1, e2, n);
        s += vec_length(n) / 2;
    }
    return s;
}

// Every directed edge is matched by the same edge in the other direction as often: the surface
// is closed and consistently oriented. An edge of a large outer rectangle meets the edges of the
// cell polygons beside it at their vertices (T-junctions), so each edge is first split at every
// vertex of the surface lying on it.
inline int unmatched_edges(const std::vector<Tri>& tris)
{
    using V = std::array<float, 3>;
    std::vector<V> verts;
    for (const Tri& t : tris)
        verts.insert(verts.end(), t.v.begin(), t.v.end());
    std::sort(verts.begin(), verts.end());
    verts.erase(std::unique(verts.begin(), verts.end()), verts.end());
    std::map<std::pair<V, V>, int> edges;
    auto add = [&](const V& a, const V& b) {
        if (a < b)
            ++edges[{a, b}];
        else
            --edges[{b, a}];
    };
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            const V& a = t.v[k];
            const V& b = t.v[(k + 1) % 3];
            // Vertices strictly inside the edge, ordered along it.
            const float xl = std::min(a[0], b[0]), xh = std::max(a[0], b[0]);
            std::vector<std::pair<double, V>> inner;
            double d[3] = {(double)b[0] - a[0], (double)b[1] - a[1], (double)b[2] - a[2]};
            const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            for (auto it = std::lower_bound(verts.begin(), verts.end(), V{xl, -1e30f, -1e30f});
                 it != verts.end() && (*it)[0] <= xh; ++it) {
                const V& p = *it;
                if (p == a || p == b)
                    continue;
                double q[3] = {(double)p[0] - a[0], (double)p[1] - a[1], (double)p[2] - a[2]};
                const double s = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / len2;
                if (s <= 0 || s >= 1)
                    continue;
                double off = 0;
                for (int c = 0; c < 3; ++c)
                    off += (q[c] - s * d[c]) * (q[c] - s * d[c]);
                if (off < 1e-10)
                    inner.push_back({s, p});
            }
            std::sort(inner.begin(), inner.end());
            V from = a;
            for (auto& [s, p] : inner) {
                add(from, p);
                from = p;
            }
            add(from, b);
        }
    int bad = 0;
    for (auto& e : edges)
        bad += e.second != 0;
    return bad;
}

// Normals agree with the vertex order (right hand) and have unit length.
inline void expect_normals_follow_vertices(const std::vector<Tri>& tris)
{
    for (const Tri& t : tris) {
        double e1[3], e2[3], c[3], n[3] = {t.n[0], t.n[1], t.n[2]};
        for (int q = 0; q < 3; ++q)
            e1[q] = t.v[1][q] - t.v[0][q], e2[q] = t.v[2][q] - t.v[0][q];
        vec_cross(e1, e2, c);
        EXPECT_GT(vec_dot(c, n), 0.0);
        EXPECT_NEAR(vec_length(n), 1.0, 1e-6);
    }
}

// Dexel volume of one family (0 X, 1 Y, 2 Z): the sum over its lines of interval length times
// the area the line stands for (the half pitch around it on both other axes, clipped to the
// grid box, so that the areas tile the grid's face exactly).
inline double dexel_volume(const WorkModel& w, int family)
{
    const int32_t n[3] = {w.nx, w.ny, w.nz};
    // Line index = slow * n(fast) + fast; X lines z*ny + y, Y lines x*nz + z, Z lines y*nx + x.
    const int fast = family == 0 ? 1 : family == 1 ? 2 : 0;
    const int slow = family == 0 ? 2 : family == 1 ? 0 : 1;
    const int32_t* counts = family == 0 ? w.x_counts : family == 1 ? w.y_counts : w.z_counts;
    const double* depths = family == 0 ? w.x_depths : family == 1 ? w.y_depths : w.z_depths;
    auto width = [&](int axis, int32_t i) { return (i == 0 || i == n[axis] - 1) ? w.pitch / 2 : w.pitch; };
    double v = 0;
    for (int32_t s = 0; s < n[slow]; ++s)
        for (int32_t f = 0; f < n[fast]; ++f) {
            const int32_t k = s * n[fast] + f;
            const double* d = dexel_line_depths(k, WORK_STRIDE, counts, depths);
            for (int32_t e = 0; e + 1 < counts[k]; e += 2)
                v += (d[e + 1] - d[e]) * width(fast, f) * width(slow, s);
        }
    return v;
}

// The surface places its boundaries at the exact crossings of the lines and cuts straight
// between them, so its volume differs from each family's dexel volume by a small part of one
// pitch over the surface: 5 % of area x pitch (measured: at most 1.5 %).
inline void expect_dexel_volume(const WorkModel& w, const std::vector<Tri>& tris)
{
    const double vol = signed_volume(tris);
    const double tol = 0.05 * surface_area(tris) * w.pitch;
    for (int family = 0; family < 3; ++family)
        EXPECT_NEAR(vol, dexel_volume(w, family), tol) << "family " << family;
}

