// Cell routines of the surface mesh: edge records and the segments of a face.
#include "models/mesh.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr uint32_t set_of(std::initializer_list<int> states)
{
    uint32_t m = 0;
    for (int s : states)
        m |= 1u << s;
    return m;
}

bool in(int s, uint32_t set) { return (set >> s) & 1u; }

// Material just above an edge's lo end / just below its hi end.
constexpr uint32_t kMaterialLo = set_of({1, 2, 3, 4, 7, 8});
constexpr uint32_t kMaterialHi = set_of({1, 2, 3, 4, 5, 6});
// A value at the lo / hi end of the edge.
constexpr uint32_t kValueLo = set_of({2, 4, 8, 10});
constexpr uint32_t kValueHi = set_of({3, 4, 6, 11});

MeshEdge edge_of(int state, double a, uint8_t ca)
{
    return MeshEdge{state, 1, {a, a}, {ca, ca}};
}

MeshEdge edge_of(int state, double a, uint8_t ca, double b, uint8_t cb)
{
    return MeshEdge{state, 2, {a, b}, {ca, cb}};
}

uint8_t lo_colour(const MeshEdge& e) { return e.c[0]; }
uint8_t hi_colour(const MeshEdge& e) { return e.c[e.count > 1 ? 1 : 0]; }

// The edge of a cell along `axis` with the offsets d on the other axes.
const MeshEdge& edge_at(const MeshEdge edges[3][2][2], int axis, const int d[3])
{
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    return p < q ? edges[axis][d[p]][d[q]] : edges[axis][d[q]][d[p]];
}

// Where the material status changes on the boundary of a face, walked counter-clockwise in
// (u, v); `t` is the coordinate along the axis of edge `k` (a corner counts as the end of the
// edge before it).
struct Crossing {
    int k;
    double t;
    uint8_t colour;
    bool entry;  // material begins here
};

} // namespace

MeshEdge mesh_ray_interval_end(const double iv[2], const uint8_t col[2], double lo, double hi)
{
    const double s = iv[0], e = iv[1];
    if (e < lo || s > hi)
        return MeshEdge{0, 0, {0, 0}, {0, 0}};
    if (e == lo)
        return edge_of(10, lo, col[1]);
    if (s == hi)
        return edge_of(11, hi, col[0]);
    if (s < lo) {
        if (e > hi)
            return MeshEdge{1, 0, {0, 0}, {0, 0}};
        return e == hi ? edge_of(3, hi, col[1]) : edge_of(7, e, col[1]);
    }
    if (s == lo) {
        if (e > hi)
            return edge_of(2, lo, col[0]);
        return e == hi ? edge_of(4, lo, col[0], hi, col[1]) : edge_of(8, lo, col[0], e, col[1]);
    }
    if (e > hi)
        return edge_of(5, s, col[0]);
    if (s == e)  // a single point of material inside the edge bounds nothing
        return MeshEdge{0, 0, {0, 0}, {0, 0}};
    return e == hi ? edge_of(6, s, col[0], hi, col[1]) : edge_of(9, s, col[0], e, col[1]);
}

MeshEdge mesh_ray_interval_ends(int32_t count, const double* d, const uint8_t* col, double lo, double hi)
{
    MeshEdge r{0, 0, {0, 0}, {0, 0}};
    double first[2] = {0, 0};
    uint8_t first_col[2] = {0, 0};
    // The first interval not ending below lo: the ends ascend, so the first value at or above
    // lo is that interval's end (odd index) or, when it lies in a gap, its start (even index).
    const int32_t p = (int32_t)(std::lower_bound(d, d + count, lo) - d);
    for (int32_t k = p - p % 2; k + 1 < count; k += 2) {
        if (d[k] > hi)
            break;
        if (r.state == 0 || r.state == 10) {
            MeshEdge next = mesh_ray_interval_end(&d[k], &col[k], lo, hi);
            if (r.state == 10 && next.state == 11)
                return MeshEdge{1, 0, {0, 0}, {0, 0}};
            if (next.state == 0)
                continue;
            r = next;
            first[0] = d[k], first_col[0] = col[k];
            continue;
        }
        // A later interval only moves the last exit: the gap between them is ignored.
        first[1] = d[k + 1], first_col[1] = col[k + 1];
        r = mesh_ray_interval_end(first, first_col, lo, hi);
    }
    return r;
}

void mesh_cell_face_polygons(int f, const double lo[3], const double hi[3], const bool flags[6], bool outer,
                             const MeshEdge edges[3][2][2], std::vector<MeshSegment>* segments)
{
    const int a = f / 2, side = f % 2;
    const int u = f < 2 ? 1 : f < 4 ? 2 : 0;
    const int v = f < 2 ? 2 : f < 4 ? 0 : 1;
    // E1..E4 as 0..3: E1 along u at v low, E2 along v at u high, E3 along u at v high, E4 along
    // v at u low. The walk takes E1 and E2 upwards, E3 and E4 downwards.
    int d[3] = {0, 0, 0};
    d[a] = side;
    const MeshEdge* E[4];
    d[v] = 0, E[0] = &edge_at(edges, u, d);
    d[u] = 1, E[1] = &edge_at(edges, v, d);
    d[v] = 1, E[2] = &edge_at(edges, u, d);
    d[u] = 0, E[3] = &edge_at(edges, v, d);
    const double edge_lo[4] = {lo[u], lo[v], lo[u], lo[v]}, edge_hi[4] = {hi[u], hi[v], hi[u], hi[v]};
    auto upwards = [](int k) { return k < 2; };
    auto material_at_start = [&](int k) {
        return upwards(k) ? in(E[k]->state, kMaterialLo) : in(E[k]->state, kMaterialHi);
    };
    auto material_at_end = [&](int k) {
        return upwards(k) ? in(E[k]->state, kMaterialHi) : in(E[k]->state, kMaterialLo);
    };

    // The colour byte of corner (du, dv) of the face: the byte of the line across the face that
    // ends there, else of a face edge that ends there.
    auto corner_colour = [&](int du, int dv) -> uint8_t {
        int c[3];
        c[a] = side, c[u] = du, c[v] = dv;
        const MeshEdge& across = edge_at(edges, a, c);
        if (side ? in(across.state, kValueHi) : in(across.state, kValueLo))
            return side ? hi_colour(across) : lo_colour(across);
        const MeshEdge& eu = *E[dv ? 2 : 0];
        if (du ? in(eu.state, kValueHi) : in(eu.state, kValueLo))
            return du ? hi_colour(eu) : lo_colour(eu);
        const MeshEdge& ev = *E[du ? 1 : 3];
        if (dv ? in(ev.state, kValueHi) : in(ev.state, kValueLo))
            return dv ? hi_colour(ev) : lo_colour(ev);
        return 0;
    };
    // The corner at the end of the walk along edge k, as (du, dv).
    const int end_du[4] = {1, 1, 0, 0}, end_dv[4] = {0, 1, 1, 0};

    // The crossings in walk order: those inside each edge, then the corner at its end when the
    // status differs on the two sides of it. Since each edge's record is the same in every cell
    // that shares it, both cells of a face find the same crossings.
    Crossing x[12];
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        const MeshEdge& e = *E[k];
        Crossing inside[2];
        int m = 0;
        if (in(e.state, set_of({5, 6, 9})))
            inside[m++] = Crossing{k, e.v[0], e.c[0], true};
        if (in(e.state, set_of({7, 8, 9}))) {
            const int i = e.count > 1 ? 1 : 0;
            inside[m++] = Crossing{k, e.v[i], e.c[i], false};
        }
        if (upwards(k)) {
            for (int i = 0; i < m; ++i)
                x[n++] = inside[i];
        } else {
            for (int i = m - 1; i >= 0; --i)
                x[n++] = Crossing{k, inside[i].t, inside[i].colour, !inside[i].entry};
        }
        const int next = (k + 1) % 4;
        if (material_at_end(k) != material_at_start(next))
            x[n++] = Crossing{k, upwards(k) ? edge_hi[k] : edge_lo[k], corner_colour(end_du[k], end_dv[k]),
                              material_at_start(next)};
    }
    const bool own_face = outer && !flags[f];
    if (n == 0 && !own_face)
        return;

    const bool odd = side == 1;
    auto point = [&](int k, double t, double out[3]) {
        out[a] = side ? hi[a] : lo[a];
        out[u] = k == 0 || k == 2 ? t : k == 1 ? hi[u] : lo[u];
        out[v] = k == 1 || k == 3 ? t : k == 0 ? lo[v] : hi[v];
    };
    auto push = [&](int k1, double t1, uint8_t c1, int k2, double t2, uint8_t c2, int group) {
        MeshSegment s;
        point(k1, t1, s.p[0]);
        point(k2, t2, s.p[1]);
        s.c[0] = c1, s.c[1] = c2;
        s.group = group;
        segments->push_back(s);
    };

    // On an outer face of the grid that no rectangle covers, the parts of the edges in material
    // bound the face's own polygon, clockwise in (u, v) on the low faces (outward is -axis).
    if (own_face) {
        for (int k = 0; k < 4; ++k) {
            const MeshEdge& e = *E[k];
            const double elo = edge_lo[k], ehi = edge_hi[k];
            // The corners of the edge, lo then hi, as (du, dv).
            const int lo_du = k == 1 ? 1 : 0, lo_dv = k == 2 ? 1 : 0;
            const int hi_du = k == 3 ? 0 : 1, hi_dv = k == 0 ? 0 : 1;
            double t1 = 0, t2 = 0;
            uint8_t c1 = 0, c2 = 0;
            if (e.state == 1) {
                t1 = elo, t2 = ehi, c1 = corner_colour(lo_du, lo_dv), c2 = corner_colour(hi_du, hi_dv);
            } else if (in(e.state, set_of({2, 5}))) {
                t1 = e.v[0], t2 = ehi, c1 = e.c[0], c2 = corner_colour(hi_du, hi_dv);
            } else if (in(e.state, set_of({3, 7}))) {
                t1 = elo, t2 = e.v[0], c1 = corner_colour(lo_du, lo_dv), c2 = e.c[0];
            } else if (in(e.state, set_of({4, 6, 8, 9}))) {
                t1 = e.v[0], t2 = e.v[1], c1 = e.c[0], c2 = e.c[1];
            } else {
                continue;  // no material, or a touch at one point
            }
            bool ascending = k == 2 || k == 3;
            if (odd)
                ascending = !ascending;
            if (ascending)
                push(k, t1, c1, k, t2, c2, f);
            else
                push(k, t2, c2, k, t1, c1, f);
        }
    }

    // Segments across the face: each exit joined to the entry after it, so that across a face
    // with two pieces of material on opposite corners the gap between them is bridged. On faces
    // 0, 2 and 4 a segment runs from the entry to the exit, on faces 1, 3 and 5 the other way
    // (the face's own polygon runs along them, the surface against them).
    for (int i = 0; i < n; ++i) {
        if (x[i].entry)
            continue;
        const Crossing& from = x[i];
        const Crossing& to = x[(i + 1) % n];
        if (!odd)
            push(to.k, to.t, to.colour, from.k, from.t, from.colour, f + 10);
        else
            push(from.k, from.t, from.colour, to.k, to.t, to.colour, f + 10);
    }
}
