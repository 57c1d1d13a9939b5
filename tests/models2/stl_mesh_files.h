// Test helpers: small meshes written as ASCII or binary STL files.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/temp_dir.h"

using Tri = std::array<double, 9>;

// The directory object is built on the first call and shared by later ones, so the same name gives
// the same path again and a second write replaces the first file.
inline std::string models2_temp(const char* name)
{
    static const TempDir dir("velmor_models2");
    return dir.file(name);
}

// Two triangles of the quad a-b-c-d (counter-clockwise seen from outside).
inline void add_quad(std::vector<Tri>& m, const double a[3], const double b[3], const double c[3],
                     const double d[3])
{
    // Both triangles start at a and share the diagonal a-c, which keeps the winding of the quad in
    // each.
    m.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    m.push_back({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
}

// A closed axis-aligned box.
inline std::vector<Tri> box_mesh(const double lo[3], const double hi[3])
{
    std::vector<Tri> m;
    auto p = [&](int i, int j, int k, double out[3]) {
        out[0] = i ? hi[0] : lo[0], out[1] = j ? hi[1] : lo[1], out[2] = k ? hi[2] : lo[2];
    };
    double v[8][3];
    // The bits of c pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, so v[5] is (hi, lo,
    // hi). The faces below rely on this numbering for their outward winding.
    for (int c = 0; c < 8; ++c)
        p(c & 1, (c >> 1) & 1, (c >> 2) & 1, v[c]);
    add_quad(m, v[0], v[2], v[3], v[1]);  // bottom
    add_quad(m, v[4], v[5], v[7], v[6]);  // top
    add_quad(m, v[0], v[1], v[5], v[4]);  // y low
    add_quad(m, v[2], v[6], v[7], v[3]);  // y high
    add_quad(m, v[0], v[4], v[6], v[2]);  // x low
    add_quad(m, v[1], v[3], v[7], v[5]);  // x high
    return m;
}

// A horizontal square [x0, x1] x [y0, y1] at height z.
inline void add_plate(std::vector<Tri>& m, double x0, double x1, double y0, double y1, double z)
{
    // The corners run counter-clockwise seen from +Z; a plate is a single open sheet of two
    // triangles.
    const double a[3] = {x0, y0, z}, b[3] = {x1, y0, z}, c[3] = {x1, y1, z}, d[3] = {x0, y1, z};
    add_quad(m, a, b, c, d);
}

inline std::string write_ascii_stl(const char* name, const std::vector<Tri>& m)
{
    std::string path = models2_temp(name);
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "solid test\n");
    for (const Tri& t : m) {
        std::fprintf(f, "  facet normal 0 0 0\n    outer loop\n");
        // Nine significant digits keep a coordinate such as 99999.9999 intact, where a float would
        // round it to 100000.
        for (int v = 0; v < 3; ++v)
            std::fprintf(f, "      vertex %.9g %.9g %.9g\n", t[3 * v], t[3 * v + 1], t[3 * v + 2]);
        std::fprintf(f, "    endloop\n  endfacet\n");
    }
    std::fprintf(f, "endsolid test\n");
    // Closing flushes the text, so the caller can read the file as soon as it has the path.
    std::fclose(f);
    return path;
}

inline std::string write_binary_stl(const char* name, const std::vector<Tri>& m)
{
    std::string path = models2_temp(name);
    std::ofstream f(path, std::ios::binary);
    char head[80];
    // A blank header cannot begin with "solid", the word that opens an ASCII file.
    std::memset(head, ' ', sizeof head);
    f.write(head, 80);
    uint32_t n = (uint32_t)m.size();
    f.write((const char*)&n, 4);
    for (const Tri& t : m) {
        // The first three floats are the normal, left at zero; the nine coordinates follow from
        // index 3.
        float rec[12] = {0, 0, 0};
        for (int i = 0; i < 9; ++i)
            rec[3 + i] = (float)t[i];
        f.write((const char*)rec, sizeof rec);
        // Written apart from the floats to give 50 bytes per facet without padding: a box of 12
        // takes 84 + 600 = 684 bytes.
        uint16_t attr = 0;
        f.write((const char*)&attr, 2);
    }
    return path;
}
