// Cell routines of the surface mesh: edge records, corner cases and the segments of a face.
#include "models/mesh.h"

#include <initializer_list>

namespace {

bool in(int s, std::initializer_list<int> set)
{
    for (int x : set)
        if (s == x)
            return true;
    return false;
}

bool starts_lo(int s) { return in(s, {2, 4, 8}); }
bool ends_hi(int s) { return in(s, {3, 4, 6}); }
bool entry_first(int s) { return in(s, {2, 4, 5, 6, 8, 9}); }   // B
bool exit_last(int s) { return in(s, {3, 4, 6, 7, 8, 9}); }     // L
bool empty_lo(int s) { return in(s, {0, 5, 6, 9, 11}); }        // A
bool empty_hi(int s) { return in(s, {0, 7, 8, 9, 10}); }
bool material_lo(int s) { return in(s, {1, 2, 3, 4, 7, 8}); }
bool material_hi(int s) { return in(s, {1, 2, 3, 4, 5, 6}); }

MeshEdge edge_of(int state, double a, uint8_t ca)
{
    return MeshEdge{state, 1, {a, a}, {ca, ca}};
}

MeshEdge edge_of(int state, double a, uint8_t ca, double b, uint8_t cb)
{
    return MeshEdge{state, 2, {a, b}, {ca, cb}};
}

double first_value(const MeshEdge& e) { return e.v[0]; }
double last_value(const MeshEdge& e) { return e.v[e.count > 1 ? 1 : 0]; }
uint8_t first_colour(const MeshEdge& e) { return e.c[0]; }
uint8_t last_colour(const MeshEdge& e) { return e.c[e.count > 1 ? 1 : 0]; }

// How an edge meets a corner K that is its low (at_lo) or high end.
struct CornerView {
    bool value;     // it has a value at K
    bool touch;     // it merely touches K
    bool empty;     // no material at K
    uint8_t colour; // its byte at K
};

CornerView corner_view(const MeshEdge& e, bool at_lo)
{
    CornerView c{};
    c.value = at_lo ? in(e.state, {2, 4, 8, 10}) : in(e.state, {3, 4, 6, 11});
    c.touch = e.state == (at_lo ? 10 : 11);
    c.empty = e.state == 0 || e.state == (at_lo ? 11 : 10);
    c.colour = at_lo ? first_colour(e) : last_colour(e);
    return c;
}

// Whether an edge gains a crossing at K from the two other edges there; its byte in *colour.
bool gains(const CornerView& a, const CornerView& b, uint8_t* colour)
{
    if (a.touch || (a.value && b.empty)) {
        *colour = a.colour;
        return true;
    }
    if (b.touch || (b.value && a.empty)) {
        *colour = b.colour;
        return true;
    }
    return false;
}

// The two other edges at corner (dx, dy, dz) of a cell, seen from the edge along `axis`.
void others_at(const MeshEdge edges[3][2][2], int axis, const int d[3], CornerView out[2])
{
    int n = 0;
    for (int b = 0; b < 3; ++b) {
        if (b == axis)
            continue;
        const int p = (b + 1) % 3, q = (b + 2) % 3;
        const int a1 = p < q ? d[p] : d[q], a2 = p < q ? d[q] : d[p];
        out[n++] = corner_view(edges[b][a1][a2], d[b] == 0);
    }
}

// The edge of a cell along `axis` with the offsets d on the other axes.
const MeshEdge& edge_at(const MeshEdge edges[3][2][2], int axis, const int d[3])
{
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
    return p < q ? edges[axis][d[p]][d[q]] : edges[axis][d[q]][d[p]];
}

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
    return e == hi ? edge_of(6, s, col[0], hi, col[1]) : edge_of(9, s, col[0], e, col[1]);
}

MeshEdge mesh_ray_interval_ends(int32_t count, const double* d, const uint8_t* col, double lo, double hi)
{
    MeshEdge r{0, 0, {0, 0}, {0, 0}};
    double first[2] = {0, 0};
    uint8_t first_col[2] = {0, 0};
    for (int32_t k = 0; k + 1 < count; k += 2) {
        if (d[k + 1] < lo)
            continue;
        if (d[k] > hi)
            break;
        if (r.state == 0 || r.state == 10) {
            MeshEdge next = mesh_ray_interval_end(&d[k], &col[k], lo, hi);
            if (r.state == 10 && next.state == 11)
                return MeshEdge{1, 0, {0, 0}, {0, 0}};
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

void mesh_cell_case(MeshEdge edges[3][2][2], const double lo[3], const double hi[3])
{
    MeshEdge orig[3][2][2];
    for (int a = 0; a < 3; ++a)
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q)
                orig[a][p][q] = edges[a][p][q];
    for (int axis = 0; axis < 3; ++axis)
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q) {
                MeshEdge& e = edges[axis][p][q];
                if (!in(e.state, {1, 2, 3, 5, 7}))
                    continue;
                int d[3];
                const int u = (axis + 1) % 3 < (axis + 2) % 3 ? (axis + 1) % 3 : (axis + 2) % 3;
                const int w = 3 - axis - u;
                d[u] = p, d[w] = q;
                CornerView o[2];
                uint8_t c = 0;
                // Near corner first: 1 -> 2, 3 -> 4, 7 -> 8.
                d[axis] = 0;
                others_at(orig, axis, d, o);
                if (in(e.state, {1, 3, 7}) && gains(o[0], o[1], &c)) {
                    if (e.state == 1)
                        e = edge_of(2, lo[axis], c);
                    else
                        e = edge_of(e.state == 3 ? 4 : 8, lo[axis], c, e.v[0], e.c[0]);
                }
                d[axis] = 1;
                others_at(orig, axis, d, o);
                if (in(e.state, {1, 2, 5}) && gains(o[0], o[1], &c)) {
                    if (e.state == 1)
                        e = edge_of(3, hi[axis], c);
                    else
                        e = edge_of(e.state == 2 ? 4 : 6, e.v[0], e.c[0], hi[axis], c);
                }
            }
}

void mesh_cell_face_polygons(int f, const double lo[3], const double hi[3], const bool flags[6], bool outer,
                             const MeshEdge edges[3][2][2], std::vector<MeshSegment>* segments)
{
    const int a = f / 2, side = f % 2;
    const int u = f < 2 ? 1 : f < 4 ? 2 : 0;
    const int v = f < 2 ? 2 : f < 4 ? 0 : 1;
    // E1..E4 as 0..3: E1 along u at v low, E2 along v at u high, E3 along u at v high, E4 along
    // v at u low.
    int d[3] = {0, 0, 0};
    d[a] = side;
    const MeshEdge* E[4];
    d[v] = 0, E[0] = &edge_at(edges, u, d);
    d[u] = 1, E[1] = &edge_at(edges, v, d);
    d[v] = 1, E[2] = &edge_at(edges, u, d);
    d[u] = 0, E[3] = &edge_at(edges, v, d);
    // A face whose edges hold no crossing has no boundary on it.
    if (E[0]->count == 0 && E[1]->count == 0 && E[2]->count == 0 && E[3]->count == 0)
        return;
    const int S1 = E[0]->state, S2 = E[1]->state, S3 = E[2]->state, S4 = E[3]->state;
    const int S[4] = {S1, S2, S3, S4};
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
    if (outer && !flags[f]) {
        for (int k = 0; k < 4; ++k) {
            const MeshEdge& e = *E[k];
            const double elo = k == 0 || k == 2 ? lo[u] : lo[v], ehi = k == 0 || k == 2 ? hi[u] : hi[v];
            double t1 = 0, t2 = 0;
            uint8_t c1 = 0, c2 = 0;
            if (e.state == 1) {
                t1 = elo, t2 = ehi;
            } else if (in(e.state, {2, 5})) {
                t1 = e.v[0], t2 = ehi, c1 = c2 = e.c[0];
            } else if (in(e.state, {3, 7})) {
                t1 = elo, t2 = e.v[0], c1 = c2 = e.c[0];
            } else if (in(e.state, {4, 6, 8, 9})) {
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

    // A piece of material inside one edge with none on the face's other edges: the surface
    // passes along the edge, counter-clockwise in (u, v) on faces 0, 2, 4.
    for (int k = 0; k < 4; ++k) {
        const MeshEdge& e = *E[k];
        if (e.state != 9 || S[(k + 1) % 4] != 0 || S[(k + 2) % 4] != 0 || S[(k + 3) % 4] != 0)
            continue;
        const bool ascending = (k == 0 || k == 1) != odd;
        if (ascending)
            push(k, e.v[0], e.c[0], k, e.v[1], e.c[1], f + 10);
        else
            push(k, e.v[1], e.c[1], k, e.v[0], e.c[0], f + 10);
    }

    // Segments across the face, from the exit of an edge to the entry of a later one.
    const int mat16[7] = {1, 2, 3, 4, 5, 6, 11};
    auto in16 = [&](int s) {
        for (int x : mat16)
            if (s == x)
                return true;
        return false;
    };
    for (int k = 0; k < 4; ++k) {
        bool inside = false, corner = false;
        switch (k) {
        case 0:
            inside = in(S1, {7, 8, 9}) || (S1 == 10 && material_lo(S4));
            corner = ends_hi(S1) && empty_lo(S2);
            break;
        case 1:
            inside = in(S2, {7, 8, 9}) || (S2 == 10 && material_hi(S1));
            corner = ends_hi(S2) && empty_hi(S3);
            break;
        case 2:
            inside = in(S3, {5, 6, 9}) || (S3 == 11 && material_hi(S2));
            corner = starts_lo(S3) && empty_hi(S4);
            break;
        default:
            inside = in(S4, {5, 6, 9}) || (S4 == 11 && material_lo(S3));
            corner = starts_lo(S4) && empty_lo(S1);
            break;
        }
        if (!inside && !corner)
            continue;
        int target = -1;
        if (inside) {
            switch (k) {
            case 0:
                target = entry_first(S2) || (S2 == 11 && in16(S3))                      ? 1
                         : exit_last(S3) || (S3 == 10 && !in(S4, {0, 7, 8, 9, 10}))     ? 2
                         : exit_last(S4) || (S4 == 10 && S1 != 9)                       ? 3
                                                                                         : -1;
                break;
            case 1:
                target = exit_last(S3) || (S3 == 10 && !in(S4, {0, 7, 8, 9, 10})) ? 2
                         : exit_last(S4) || (S4 == 10 && !empty_lo(S1))           ? 3
                         : entry_first(S1) || (S1 == 11 && S2 != 9)               ? 0
                                                                                   : -1;
                break;
            case 2:
                target = exit_last(S4) || (S4 == 10 && !empty_lo(S1))      ? 3
                         : entry_first(S1) || (S1 == 11 && !empty_lo(S2))  ? 0
                         : entry_first(S2) || (S2 == 11 && S3 != 9)        ? 1
                                                                            : -1;
                break;
            default:
                target = entry_first(S1) || (S1 == 11 && !empty_lo(S2))  ? 0
                         : entry_first(S2) || (S2 == 11 && in16(S3))       ? 1
                         : exit_last(S3) || (S3 == 10 && S4 != 9)          ? 2
                                                                            : -1;
                break;
            }
        } else {
            switch (k) {
            case 0:
                target = in(S2, {5, 6, 9, 11}) ? 1
                         : S2 != 0             ? -1
                         : exit_last(S3) || (S3 == 10 && !in(S4, {7, 8, 9})) ? 2
                         : exit_last(S4)                                     ? 3
                                                                             : -1;
                break;
            case 1:
                target = in(S3, {7, 8, 9, 10}) ? 2
                         : S3 != 0             ? -1
                         : exit_last(S4) || (S4 == 10 && !in(S1, {5, 6, 9})) ? 3
                         : entry_first(S1)                                   ? 0
                                                                             : -1;
                break;
            case 2:
                target = in(S4, {7, 8, 9, 10}) ? 3
                         : S4 != 0             ? -1
                         : entry_first(S1) || (S1 == 11 && !in(S2, {5, 6, 9})) ? 0
                         : entry_first(S2)                                     ? 1
                                                                               : -1;
                break;
            default:
                target = in(S1, {5, 6, 9, 11}) ? 0
                         : S1 != 0             ? -1
                         : entry_first(S2) || (S2 == 11 && !in(S3, {7, 8, 9})) ? 1
                         : exit_last(S3)                                       ? 2
                                                                               : -1;
                break;
            }
        }
        if (target < 0)
            continue;
        const MeshEdge& x = *E[k];
        const MeshEdge& t = *E[target];
        const bool exit_is_last = k == 0 || k == 1;
        const double xv = exit_is_last ? last_value(x) : first_value(x);
        const uint8_t xc = exit_is_last ? last_colour(x) : first_colour(x);
        const bool entry_is_first = target == 0 || target == 1;
        const double tv = entry_is_first ? first_value(t) : last_value(t);
        const uint8_t tc = entry_is_first ? first_colour(t) : last_colour(t);
        if (!odd)
            push(target, tv, tc, k, xv, xc, f + 10);
        else
            push(k, xv, xc, target, tv, tc, f + 10);
    }
}
