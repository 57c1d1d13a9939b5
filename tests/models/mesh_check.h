// Test helpers: checks on triangle surfaces (closure, orientation, volume) shared by the mesh
// tests.
#pragma once

#include "models/mesh.h"
#include "work/dexel.h"
#include "geom/geom.h"
#include "work/work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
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

// A fingerprint of bytes (FNV-1a, 64 bits), chained through h: holds a file or a list byte for
// byte where a test cannot keep the bytes themselves.
inline uint64_t fingerprint(const void* data, size_t size, uint64_t h = 14695981039346656037ull)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

inline std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The triangles of a binary STL file (swapped: every 32-bit field big-endian). Checks the head,
// the count and the attribute bytes.
inline std::vector<Tri> read_stl_binary(const std::string& path, bool swapped = false)
{
    auto le32 = [](const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; };
    auto be32 = [](const uint8_t* p) { return p[3] | p[2] << 8 | p[1] << 16 | (uint32_t)p[0] << 24; };
    std::vector<uint8_t> b = read_file_bytes(path);
    EXPECT_GE(b.size(), 84u);
    if (b.size() < 84)
        return {};
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(b[i], ' ');
    uint32_t count = swapped ? be32(&b[80]) : le32(&b[80]);
    EXPECT_EQ((b.size() - 84) % 50, 0u);
    EXPECT_EQ(count, (b.size() - 84) / 50);
    std::vector<Tri> tris;
    for (size_t off = 84; off + 50 <= b.size(); off += 50) {
        Tri t;
        float f[12];
        for (int k = 0; k < 12; ++k) {
            uint32_t u = swapped ? be32(&b[off + 4 * k]) : le32(&b[off + 4 * k]);
            std::memcpy(&f[k], &u, 4);
        }
        t.n = {f[0], f[1], f[2]};
        for (int k = 0; k < 3; ++k)
            t.v[k] = {f[3 + 3 * k], f[4 + 3 * k], f[5 + 3 * k]};
        EXPECT_EQ(b[off + 48], 0);
        EXPECT_EQ(b[off + 49], 0);
        tris.push_back(t);
    }
    return tris;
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

// How often each edge of a surface is used in either direction, keyed by its two points in
// ascending order: first the uses from the lower point, then those from the higher. An edge of a
// large outer rectangle meets the edges of the cell polygons beside it at their vertices
// (T-junctions), so each edge is first split at every vertex of the surface lying on it. Such
// edges run along a grid axis and the vertices on them share their other two coordinates
// exactly, so only those are split: a tolerance would also split the tiny edges where a cut
// passes a grid corner within a few micrometres.
inline std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, std::pair<int, int>>
edge_uses(const std::vector<Tri>& tris)
{
    using V = std::array<float, 3>;
    // Per axis: the positions along it of the vertices on each axis-parallel line (keyed by the
    // other two coordinates), sorted.
    std::map<std::pair<float, float>, std::vector<float>> on_line[3];
    for (const Tri& t : tris)
        for (const V& p : t.v)
            for (int a = 0; a < 3; ++a)
                on_line[a][{p[(a + 1) % 3], p[(a + 2) % 3]}].push_back(p[a]);
    for (auto& lines : on_line)
        for (auto& [key, pos] : lines) {
            std::sort(pos.begin(), pos.end());
            pos.erase(std::unique(pos.begin(), pos.end()), pos.end());
        }
    std::map<std::pair<V, V>, std::pair<int, int>> edges;
    auto add = [&](const V& a, const V& b) {
        if (a < b)
            ++edges[{a, b}].first;
        else
            ++edges[{b, a}].second;
    };
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            const V& a = t.v[k];
            const V& b = t.v[(k + 1) % 3];
            int axis = -1, differing = 0;
            for (int q = 0; q < 3; ++q)
                if (a[q] != b[q])
                    axis = q, ++differing;
            if (differing != 1) {
                add(a, b);
                continue;
            }
            const std::vector<float>& pos = on_line[axis].at({a[(axis + 1) % 3], a[(axis + 2) % 3]});
            const float lo = std::min(a[axis], b[axis]), hi = std::max(a[axis], b[axis]);
            std::vector<float> inner(std::upper_bound(pos.begin(), pos.end(), lo),
                                     std::lower_bound(pos.begin(), pos.end(), hi));
            if (a[axis] > b[axis])
                std::reverse(inner.begin(), inner.end());
            V from = a;
            for (float x : inner) {
                V p = a;
                p[axis] = x;
                add(from, p);
                from = p;
            }
            add(from, b);
        }
    return edges;
}

// Every directed edge is matched by the same edge in the other direction as often: the surface
// is closed and consistently oriented.
inline int unmatched_edges(const std::vector<Tri>& tris)
{
    int bad = 0;
    for (const auto& e : edge_uses(tris))
        bad += e.second.first != e.second.second;
    return bad;
}

// Edges used by more than two triangles: where two pieces of the surface touch along an edge,
// or a piece lies on another turned the other way (a fin of no thickness). A closed manifold
// has none.
inline int overused_edges(const std::vector<Tri>& tris)
{
    int bad = 0;
    for (const auto& e : edge_uses(tris))
        bad += e.second.first + e.second.second > 2;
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

