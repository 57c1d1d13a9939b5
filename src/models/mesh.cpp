#include "models/mesh.h"

#include "defs/lang.h"
#include "models/mesh_runs.h"
#include "models/stl_write.h"
#include "work/dexel.h"
#include "work/dexel_cut_pool.h"
#include "plat/cpu.h"
#include "plat/enc.h"
#include "geom/geom.h"
#include "work/work.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

struct Family {
    int32_t lines;
    int32_t stride;
    const int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

Family family_of(const WorkModel* w, int axis)
{
    if (axis == 0)
        return {w->x_line_count, w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids};
    if (axis == 1)
        return {w->y_line_count, w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids};
    return {w->z_line_count, w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids};
}

// Index of the line along `axis` through grid indices idx (its own axis ignored): X lines
// z * ny + y, Y lines x * nz + z, Z lines y * nx + x.
int32_t line_index(const WorkModel* w, int axis, const int32_t idx[3])
{
    if (axis == 0)
        return idx[2] * w->ny + idx[1];
    if (axis == 1)
        return idx[0] * w->nz + idx[2];
    return idx[1] * w->nx + idx[0];
}

const double* coords_of(const WorkModel* w, int axis)
{
    return axis == 0 ? w->coord_x : axis == 1 ? w->coord_y : w->coord_z;
}

int32_t count_of(const WorkModel* w, int axis) { return axis == 0 ? w->nx : axis == 1 ? w->ny : w->nz; }

// In-plane axes of face f: faces 0, 1 (Y, Z); 2, 3 (Z, X); 4, 5 (X, Y).
int face_u(int f) { return f < 2 ? 1 : f < 4 ? 2 : 0; }
int face_v(int f) { return f < 2 ? 2 : f < 4 ? 0 : 1; }

// Edge record of a line against the cell's extent [lo, hi].
MeshEdge edge_record(const DexelLine& l, double lo, double hi)
{
    // Most edges of a walk lie wholly in air beyond the line's ends or wholly inside its first
    // interval; both records are known without the search.
    if (l.count <= 0 || l.depths[l.count - 1] < lo || l.depths[0] > hi)
        return MeshEdge{0, 0, {0, 0}, {0, 0}};
    if (l.depths[0] < lo && l.depths[1] > hi)
        return MeshEdge{1, 0, {0, 0}, {0, 0}};
    if (l.count == 2)
        return mesh_ray_interval_end(l.depths, l.colours, lo, hi);
    return mesh_ray_interval_ends(l.count, l.depths, l.colours, lo, hi);
}

// Edge record of a line read cell by cell upwards: *from holds the first interval that did not
// end below the previous cell, so each cell reads only the intervals about it.
MeshEdge edge_record_from(const DexelLine& l, int32_t* from, double lo, double hi)
{
    while (*from + 1 < l.count && l.depths[*from + 1] < lo)
        *from += 2;
    const DexelLine rest{l.count - *from, l.depths + *from, l.colours + *from, l.ids + *from};
    return edge_record(rest, lo, hi);
}

// Cover markers of one outer face over the face cells of the walk's region: 1 covered by a
// rectangle, 2 not covered.
struct FaceCover {
    int32_t u0 = 0, v0 = 0, nu = 0, nv = 0;
    std::vector<uint8_t> mark;
};

struct Walk {
    const WorkModel* w;
    Family fam[3];
    MeshPolygonSink sink;
    void* ctx;
    const MeshExtents* ext;  // per family
    bool by_colour;
    FaceCover* cover;       // six faces
    int64_t open_loops = 0;
    int64_t material_cells = 0;
    std::vector<double> pts;
    std::vector<uint8_t> cols;
};

// The line along `axis` through grid indices idx.
DexelLine line_at(const Walk* wk, int axis, const int32_t idx[3])
{
    const Family& f = wk->fam[axis];
    const int32_t k = line_index(wk->w, axis, idx);
    if (f.counts[k] <= 0)
        return DexelLine{0, nullptr, nullptr, nullptr};
    return dexel_line(k, f.stride, f.counts, f.depths, f.colours, f.ids);
}

// Edge record of the line along `axis` through idx against [lo, hi]. The line's extents rule
// out at once the many lines whose material lies wholly beyond the edge.
MeshEdge edge_record_at(const Walk* wk, int axis, const int32_t idx[3], double lo, double hi)
{
    const size_t k = (size_t)line_index(wk->w, axis, idx);
    const MeshExtents& e = wk->ext[axis];
    if (e.last[k] < lo || e.first[k] > hi)
        return MeshEdge{0, 0, {0, 0}, {0, 0}};
    return edge_record(line_at(wk, axis, idx), lo, hi);
}

void emit(Walk* wk, const double normal[3], bool outer)
{
    MeshPolygon p;
    p.count = (int)(wk->cols.size());
    p.points = reinterpret_cast<const double(*)[3]>(wk->pts.data());
    p.colours = wk->cols.data();
    p.normal[0] = normal[0], p.normal[1] = normal[1], p.normal[2] = normal[2];
    p.outer = outer;
    wk->sink(wk->ctx, p);
}

// Whether an edge holds material along its whole length, ends included.
bool edge_full(const MeshEdge& e) { return e.state >= 1 && e.state <= 4; }

// One outer face: greedy rectangles over the face cells of the region, row by row. A face cell
// is covered only when its four edges in the face plane lie in material along their whole
// length: then no trace of the surface crosses it, and the cells beside it close their own
// polygons against the rectangle's sides. With `by_colour` a cell also needs the four lines
// ending on its corners to end on the face with one colour byte, and a rectangle holds one
// colour.
void mesh_emit_triangles(Walk* wk, int f, const MeshRegion& r)
{
    const WorkModel* w = wk->w;
    const int a = f / 2, u = face_u(f), v = face_v(f);
    const int32_t last = count_of(w, a) - 1;
    if ((f % 2 == 0 && r.lo[a] != 0) || (f % 2 == 1 && r.hi[a] != last))
        return;
    const double* cu = coords_of(w, u);
    const double* cv = coords_of(w, v);
    const int32_t plane_index = f % 2 ? last : 0;
    const double plane = coords_of(w, a)[plane_index];
    const int32_t u0 = r.lo[u], nu = r.hi[u] - r.lo[u], v0 = r.lo[v], nv = r.hi[v] - r.lo[v];
    if (nu <= 0 || nv <= 0)
        return;
    // Which edges of the face's cells lie wholly in material: along u (nu x (nv + 1)) and along
    // v ((nu + 1) x nv).
    std::vector<uint8_t> full_u((size_t)nu * (nv + 1)), full_v((size_t)(nu + 1) * nv);
    for (int32_t j = 0; j <= nv; ++j)
        for (int32_t i = 0; i <= nu; ++i) {
            int32_t idx[3];
            idx[a] = plane_index, idx[u] = u0 + i, idx[v] = v0 + j;
            if (i < nu)
                full_u[(size_t)j * nu + i] = edge_full(edge_record(line_at(wk, u, idx), cu[u0 + i], cu[u0 + i + 1]));
            if (j < nv)
                full_v[(size_t)j * (nu + 1) + i] =
                    edge_full(edge_record(line_at(wk, v, idx), cv[v0 + j], cv[v0 + j + 1]));
        }
    const std::vector<double>& end = f % 2 ? wk->ext[a].last : wk->ext[a].first;
    const std::vector<uint8_t>& end_c = f % 2 ? wk->ext[a].last_c : wk->ext[a].first_c;
    auto corner_line = [&](int32_t i, int32_t j) {
        int32_t idx[3];
        idx[a] = plane_index, idx[u] = u0 + i, idx[v] = v0 + j;
        return (size_t)line_index(w, a, idx);
    };
    // The cell's colour (the byte of its first corner), -1 when the cell does not qualify.
    auto colour_of = [&](int32_t i, int32_t j) -> int {
        if (!full_u[(size_t)j * nu + i] || !full_u[(size_t)(j + 1) * nu + i] ||
            !full_v[(size_t)j * (nu + 1) + i] || !full_v[(size_t)j * (nu + 1) + i + 1])
            return -1;
        const size_t k0 = corner_line(i, j);
        if (!wk->by_colour)
            return end_c[k0];
        for (int q = 0; q < 4; ++q) {
            const size_t k = corner_line(i + q % 2, j + q / 2);
            if (end[k] != plane || end_c[k] != end_c[k0])
                return -1;
        }
        return end_c[k0];
    };
    FaceCover& cover = wk->cover[f];
    cover.u0 = u0, cover.v0 = v0, cover.nu = nu, cover.nv = nv;
    cover.mark.assign((size_t)nu * nv, 0);
    auto at = [&](int32_t i, int32_t j) -> uint8_t& { return cover.mark[(size_t)j * nu + i]; };
    // Whether an unvisited cell joins a rectangle of colour c.
    auto joins = [&](int32_t i, int32_t j, int c) {
        if (at(i, j) != 0)
            return false;
        const int own = colour_of(i, j);
        if (own < 0) {
            at(i, j) = 2;
            return false;
        }
        return !wk->by_colour || own == c;
    };
    double normal[3] = {0, 0, 0};
    normal[a] = f % 2 ? 1.0 : -1.0;
    for (int32_t j = 0; j < nv; ++j)
        for (int32_t i = 0; i < nu; ++i) {
            if (at(i, j) != 0)
                continue;
            const int colour = colour_of(i, j);
            if (colour < 0) {
                at(i, j) = 2;
                continue;
            }
            int32_t ie = i;
            while (ie + 1 < nu && joins(ie + 1, j, colour))
                ++ie;
            int32_t je = j;
            for (bool grow = true; grow && je + 1 < nv;) {
                for (int32_t k = i; k <= ie && grow; ++k)
                    grow = joins(k, je + 1, colour);
                if (grow)
                    ++je;
            }
            for (int32_t jj = j; jj <= je; ++jj)
                for (int32_t k = i; k <= ie; ++k)
                    at(k, jj) = 1;
            // Counter-clockwise in (u, v) faces +axis; the low face is walked the other way.
            const double uu[4] = {cu[u0 + i], cu[u0 + ie + 1], cu[u0 + ie + 1], cu[u0 + i]};
            const double vv[4] = {cv[v0 + j], cv[v0 + j], cv[v0 + je + 1], cv[v0 + je + 1]};
            wk->pts.clear();
            wk->cols.assign(4, (uint8_t)colour);
            for (int q = 0; q < 4; ++q) {
                const int s = f % 2 ? q : (4 - q) % 4;
                double p[3];
                p[a] = plane, p[u] = uu[s], p[v] = vv[s];
                wk->pts.insert(wk->pts.end(), p, p + 3);
            }
            emit(wk, normal, true);
        }
}

bool same_point(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void newell_normal(const std::vector<double>& pts, double n[3])
{
    n[0] = n[1] = n[2] = 0;
    const size_t c = pts.size() / 3;
    for (size_t i = 0; i < c; ++i) {
        const double* p = &pts[3 * i];
        const double* q = &pts[3 * ((i + 1) % c)];
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (int q = 0; q < 3; ++q)
            n[q] /= len;
}

// Joins the chosen segments into closed loops by exact point equality and hands each to
// `loop` as its segments in order (indices into segs). Every point of a cell's segments starts
// as many segments as end there, so a chain can only stop where it began; a chain that does not
// close would be a fault of the segments and is counted and skipped.
template <class Loop>
void join_loops(Walk* wk, const std::vector<MeshSegment>& segs, const std::vector<int>& pick, Loop&& loop)
{
    std::vector<char> taken(pick.size(), 0);
    // Two segments running both ways between two points (a sliver of material on an edge seen
    // from both faces) cancel.
    for (size_t s = 0; s < pick.size(); ++s)
        for (size_t t = s + 1; t < pick.size() && !taken[s]; ++t) {
            const MeshSegment& a = segs[(size_t)pick[s]];
            const MeshSegment& b = segs[(size_t)pick[t]];
            if (!taken[t] && same_point(a.p[0], b.p[1]) && same_point(a.p[1], b.p[0]))
                taken[s] = taken[t] = 1;
        }
    std::vector<int> chain;
    for (size_t s0 = 0; s0 < pick.size(); ++s0) {
        if (taken[s0])
            continue;
        taken[s0] = 1;
        const MeshSegment& first = segs[(size_t)pick[s0]];
        chain.assign(1, pick[s0]);
        bool closed = false;
        for (;;) {
            const double* end = segs[(size_t)chain.back()].p[1];
            if (same_point(end, first.p[0])) {
                closed = true;
                break;
            }
            size_t next = pick.size();
            for (size_t s = 0; s < pick.size() && next == pick.size(); ++s)
                if (!taken[s] && same_point(segs[(size_t)pick[s]].p[0], end))
                    next = s;
            if (next == pick.size())
                break;
            taken[next] = 1;
            chain.push_back(pick[next]);
        }
        if (!closed) {
            ++wk->open_loops;
            continue;
        }
        loop(chain);
    }
}

// The points of a loop of segments into wk->pts and wk->cols: each segment's start, coloured
// as the segment before it ends (the first as it starts).
void loop_points(Walk* wk, const std::vector<MeshSegment>& segs, const std::vector<int>& chain)
{
    wk->pts.clear();
    wk->cols.clear();
    for (size_t i = 0; i < chain.size(); ++i) {
        const MeshSegment& g = segs[(size_t)chain[i]];
        wk->pts.insert(wk->pts.end(), g.p[0], g.p[0] + 3);
        wk->cols.push_back(i == 0 ? g.c[0] : segs[(size_t)chain[i - 1]].c[1]);
    }
}

// Emits the polygon of wk->pts and wk->cols unless it has no area.
void emit_points(Walk* wk)
{
    if (wk->cols.size() < 3)
        return;
    double n[3];
    newell_normal(wk->pts, n);
    if (n[0] == 0 && n[1] == 0 && n[2] == 0)
        return;
    emit(wk, n, false);
}

// Joins the chosen segments into closed loops and emits each; reversed loops run the other way
// round.
void emit_loops(Walk* wk, const std::vector<MeshSegment>& segs, const std::vector<int>& pick, bool reversed)
{
    join_loops(wk, segs, pick, [&](const std::vector<int>& chain) {
        loop_points(wk, segs, chain);
        if (reversed) {
            const size_t c = wk->cols.size();
            for (size_t i = 1, j = c - 1; i < j; ++i, --j) {
                std::swap(wk->cols[i], wk->cols[j]);
                for (int q = 0; q < 3; ++q)
                    std::swap(wk->pts[3 * i + q], wk->pts[3 * j + q]);
            }
        }
        emit_points(wk);
    });
}

// Emits a loop joined from the polygon of an outer face (its segments at `face` set) and the
// surface through the cell: each run of the face's segments, closed by a chord from its end back
// to its start, is a polygon in the face's plane; the runs of the surface between them, joined
// by the same chords the other way, are the surface's polygon. So each part stays a polygon of
// its own, as when the face and the surface are emitted apart.
void emit_split_loop(Walk* wk, const std::vector<MeshSegment>& segs, const std::vector<char>& face,
                     const std::vector<int>& chain)
{
    const size_t n = chain.size();
    size_t start = n;
    for (size_t i = 0; i < n && start == n; ++i)
        if (face[(size_t)chain[i]] && !face[(size_t)chain[(i + n - 1) % n]])
            start = i;
    loop_points(wk, segs, chain);
    if (start == n) {
        emit_points(wk);
        return;
    }
    const std::vector<double> pts = wk->pts;
    const std::vector<uint8_t> cols = wk->cols;
    std::vector<double> surface_pts;
    std::vector<uint8_t> surface_cols;
    auto take = [&](size_t i, std::vector<double>* p, std::vector<uint8_t>* c) {
        const size_t k = (start + i) % n;
        p->insert(p->end(), &pts[3 * k], &pts[3 * k] + 3);
        c->push_back(cols[k]);
    };
    auto on_face = [&](size_t i) { return face[(size_t)chain[(start + i) % n]] != 0; };
    for (size_t i = 0; i < n;) {
        // A run of the face's segments i .. j - 1, from point i to point j.
        size_t j = i;
        while (j < n && on_face(j))
            ++j;
        wk->pts.clear();
        wk->cols.clear();
        for (size_t k = i; k <= j; ++k)
            take(k, &wk->pts, &wk->cols);
        emit_points(wk);
        // The run of the surface after it, from point j to the start of the next run of the face.
        i = j;
        while (i < n && !on_face(i))
            ++i;
        for (size_t k = j; k <= i; ++k)
            take(k, &surface_pts, &surface_cols);
    }
    wk->pts = surface_pts;
    wk->cols = surface_cols;
    emit_points(wk);
}

// The polygons of one cell: on each outer face of the grid the part in material (its edge pieces
// closed by the surface's trace), then the loops of the surface through the cell, joined from the
// traces on all six faces and turned to face outwards.
//
// Where a cut grazed an outer face, material of no thickness lies along an edge of the face: the
// surface then runs along that edge in the face's plane, against the face's own piece of the
// edge, and the two polygons would lie on one another there, a fin of no thickness whose edges
// four triangles share. Such a face and the surface are joined into one set of segments, in which
// the two pieces along the edge cancel and so do the face's crossings that both use, and the
// loops are split again into the face's part and the surface's.
void mesh_emit_polygon(Walk* wk, const bool flags[6], std::vector<MeshSegment>& segs)
{
    segs.erase(std::remove_if(segs.begin(), segs.end(),
                              [&](const MeshSegment& s) {
                                  return same_point(s.p[0], s.p[1]) || (s.group < 10 && flags[s.group]);
                              }),
               segs.end());
    bool grazed[6] = {false, false, false, false, false, false};
    for (const MeshSegment& s : segs) {
        if (s.group >= 10)
            continue;
        for (const MeshSegment& t : segs)
            if (t.group >= 10 && t.group != s.group + 10 && same_point(s.p[0], t.p[0]) && same_point(s.p[1], t.p[1]))
                grazed[s.group] = true;
    }
    std::vector<int> pick;
    for (int g = 0; g < 6; ++g) {
        if (grazed[g])
            continue;
        pick.clear();
        bool along = false;
        for (size_t s = 0; s < segs.size(); ++s)
            if (segs[s].group == g || segs[s].group == g + 10) {
                pick.push_back((int)s);
                along = along || segs[s].group == g;
            }
        if (along && pick.size() >= 3)
            emit_loops(wk, segs, pick, false);
    }
    pick.clear();
    if (std::find(grazed, grazed + 6, true) == grazed + 6) {
        for (size_t s = 0; s < segs.size(); ++s)
            if (segs[s].group >= 10)
                pick.push_back((int)s);
        if (pick.size() >= 3)
            emit_loops(wk, segs, pick, true);
        return;
    }
    // The grazed faces' segments as they run, then the surface's turned outwards.
    std::vector<MeshSegment> joined;
    std::vector<char> face;
    for (const MeshSegment& s : segs)
        if (grazed[s.group % 10])
            joined.push_back(s), face.push_back(1);
    for (const MeshSegment& s : segs)
        if (s.group >= 10) {
            MeshSegment r = s;
            std::copy(s.p[1], s.p[1] + 3, r.p[0]);
            std::copy(s.p[0], s.p[0] + 3, r.p[1]);
            r.c[0] = s.c[1], r.c[1] = s.c[0];
            joined.push_back(r), face.push_back(0);
        }
    for (size_t s = 0; s < joined.size(); ++s)
        pick.push_back((int)s);
    join_loops(wk, joined, pick,
               [&](const std::vector<int>& chain) { emit_split_loop(wk, joined, face, chain); });
}

// Border flags of cell c: low and high side per axis, set where the cell lies on an outer face
// of the grid and a rectangle covers its face cell there.
void mesh_grid_edge_flags(const Walk* wk, const int32_t c[3], bool flags[6])
{
    for (int f = 0; f < 6; ++f) {
        const int a = f / 2;
        const FaceCover& cover = wk->cover[f];
        const int32_t iu = c[face_u(f)] - cover.u0, iv = c[face_v(f)] - cover.v0;
        const bool on_face = f % 2 ? c[a] == count_of(wk->w, a) - 2 : c[a] == 0;
        flags[f] = on_face && iu >= 0 && iu < cover.nu && iv >= 0 && iv < cover.nv &&
                   cover.mark[(size_t)iv * cover.nu + iu] == 1;
    }
}

// Where the material of a region's Y lines lies along Y, per Z grid coordinate of the region,
// and that of its Z lines along Z, per Y grid coordinate: a row of cells beyond both (air above
// a floor, say) holds nothing and is passed over at once.
struct RowSpans {
    std::vector<double> y_first, y_last, z_first, z_last;
};

RowSpans row_spans(const Walk* wk, const MeshRegion& r)
{
    const WorkModel* w = wk->w;
    const size_t nk = (size_t)(r.hi[2] - r.lo[2] + 1), nj = (size_t)(r.hi[1] - r.lo[1] + 1);
    RowSpans s{std::vector<double>(nk, HUGE_VAL), std::vector<double>(nk, -HUGE_VAL),
               std::vector<double>(nj, HUGE_VAL), std::vector<double>(nj, -HUGE_VAL)};
    for (int32_t i = r.lo[0]; i <= r.hi[0]; ++i) {
        for (size_t d = 0; d < nk; ++d) {
            const int32_t idx[3] = {i, 0, r.lo[2] + (int32_t)d};
            const size_t line = (size_t)line_index(w, 1, idx);
            if (w->y_counts[line] > 0) {
                s.y_first[d] = std::min(s.y_first[d], wk->ext[1].first[line]);
                s.y_last[d] = std::max(s.y_last[d], wk->ext[1].last[line]);
            }
        }
        for (size_t d = 0; d < nj; ++d) {
            const int32_t idx[3] = {i, r.lo[1] + (int32_t)d, 0};
            const size_t line = (size_t)line_index(w, 2, idx);
            if (w->z_counts[line] > 0) {
                s.z_first[d] = std::min(s.z_first[d], wk->ext[2].first[line]);
                s.z_last[d] = std::max(s.z_last[d], wk->ext[2].last[line]);
            }
        }
    }
    return s;
}

// Whether some Y or Z line of row (j, k) may hold material on the row's edges.
bool row_may_hold_material(const Walk* wk, const RowSpans& s, const MeshRegion& r, int32_t j, int32_t k)
{
    const WorkModel* w = wk->w;
    const double ylo = w->coord_y[j], yhi = w->coord_y[j + 1], zlo = w->coord_z[k], zhi = w->coord_z[k + 1];
    for (int d = 0; d < 2; ++d) {
        const size_t yk = (size_t)(k + d - r.lo[2]), zj = (size_t)(j + d - r.lo[1]);
        if (!(s.y_last[yk] < ylo || s.y_first[yk] > yhi) || !(s.z_last[zj] < zlo || s.z_first[zj] > zhi))
            return true;
    }
    return false;
}

// How an edge meets the surface: 0 no material on it (a touch at one end at most), 1 material
// along its whole length, 2 a crossing inside it or material at one end only.
int edge_kind(const MeshEdge& e)
{
    if (e.state == 0 || e.state >= 10)
        return 0;
    return e.state <= 4 ? 1 : 2;
}

// What a cell showed: nothing, no material on any edge; nothing, material along every edge;
// or maybe a piece of the surface.
enum CellOutcome { CELL_AIR, CELL_INSIDE, CELL_SURFACE };

// The polygons of cell c from its twelve edge records.
CellOutcome walk_cell(Walk* wk, const int32_t c[3], const MeshEdge edges[3][2][2], std::vector<MeshSegment>* segs)
{
    const WorkModel* w = wk->w;
    int kinds = 0;
    for (int e = 0; e < 12; ++e)
        kinds |= 1 << edge_kind(edges[e / 4][e / 2 % 2][e % 2]);
    if (kinds == 1)
        return CELL_AIR;
    ++wk->material_cells;
    bool outer[6], on_grid_face = false;
    for (int f = 0; f < 6; ++f) {
        const int a = f / 2;
        outer[f] = f % 2 ? c[a] == count_of(w, a) - 2 : c[a] == 0;
        on_grid_face = on_grid_face || outer[f];
    }
    // Material along every edge: the surface passes nowhere through the cell.
    if (kinds == 2 && !on_grid_face)
        return CELL_INSIDE;
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = coords_of(w, a)[c[a]], hi[a] = coords_of(w, a)[c[a] + 1];
    bool flags[6];
    mesh_grid_edge_flags(wk, c, flags);
    segs->clear();
    for (int f = 0; f < 6; ++f)
        mesh_cell_face_polygons(f, lo, hi, flags, outer[f], edges, segs);
    if (segs->size() > 2)
        mesh_emit_polygon(wk, flags, *segs);
    return CELL_SURFACE;
}

// What the walk of a row of cells reuses from row to row.
struct RowScratch {
    std::vector<MeshSegment> segs;
    std::vector<int32_t> cells;   // the cells of the row to walk
    // The Y and Z edges of a row of cells, one set per X grid coordinate of the row:
    // [2 * q + d] with d the offset on the other axis (Y edges: z, Z edges: y).
    std::vector<MeshEdge> ye, ze;
};

// The cells of row (j, k) of the region, in X order.
void walk_row(Walk* wk, const RowSpans& spans, const MeshRuns& runs, const MeshRegion& r, int32_t j, int32_t k,
              RowScratch* s)
{
    const WorkModel* w = wk->w;
    const int32_t i0 = r.lo[0], ni = r.hi[0] - r.lo[0];
    s->ye.resize((size_t)(ni + 1) * 2);
    s->ze.resize((size_t)(ni + 1) * 2);
    // The row's four X lines, and its Y and Z edges at the X grid coordinates the walk reads.
    DexelLine xl[2][2];
    int32_t from[2][2] = {};
    bool any = false;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d) {
            const int32_t xi[3] = {0, j + p, k + d};
            xl[p][d] = line_at(wk, 0, xi);
            any = any || xl[p][d].count > 0;
        }
    if (!any && !row_may_hold_material(wk, spans, r, j, k))
        return;
    const double ylo = w->coord_y[j], yhi = w->coord_y[j + 1];
    const double zlo = w->coord_z[k], zhi = w->coord_z[k + 1];
    auto edges_at = [&](int32_t q) {
        for (int d = 0; d < 2; ++d) {
            const int32_t yi[3] = {i0 + q, j, k + d}, zi[3] = {i0 + q, j + d, k};
            s->ye[2 * (size_t)q + d] = edge_record_at(wk, 1, yi, ylo, yhi);
            s->ze[2 * (size_t)q + d] = edge_record_at(wk, 2, zi, zlo, zhi);
        }
    };
    auto cell = [&](int32_t q) {
        const int32_t i = i0 + q;
        MeshEdge edges[3][2][2];
        for (int p = 0; p < 2; ++p)
            for (int d = 0; d < 2; ++d) {
                edges[0][p][d] = edge_record_from(xl[p][d], &from[p][d], w->coord_x[i], w->coord_x[i + 1]);
                edges[1][p][d] = s->ye[2 * (size_t)(q + p) + d];
                edges[2][p][d] = s->ze[2 * (size_t)(q + p) + d];
            }
        const int32_t c[3] = {i, j, k};
        return walk_cell(wk, c, edges, &s->segs);
    };
    // The cells between two of those that mesh_runs_cells names have the records of the cell
    // before them: after one that showed nothing they are passed over (counted when in
    // material), after one that may show the surface they are walked.
    mesh_runs_cells(runs, w, j, k, xl, &s->cells);
    int32_t computed = -1;  // the last X grid position whose Y and Z edges are read
    auto walk = [&](int32_t q) {
        for (int32_t e = std::max(q, computed + 1); e <= q + 1; ++e)
            edges_at(e);
        computed = q + 1;
        return cell(q);
    };
    CellOutcome last = CELL_AIR;
    int32_t next = 0;
    auto pass_to = [&](int32_t end) {
        for (; next < end && last == CELL_SURFACE; ++next)
            last = walk(next);
        if (last == CELL_INSIDE)
            wk->material_cells += end - next;
        next = end;
    };
    for (const int32_t q : s->cells) {
        pass_to(q);
        last = walk(q);
        next = q + 1;
    }
    pass_to(ni);
}

// Sinks for a walk of the cells on several threads: the cells are cut into pieces (a stretch of
// rows of one layer), each piece hands its polygons to a context of its own, and the pieces
// are closed in the walk's order, so what the owner gathers from them comes out as from one
// walk on one thread.
struct PieceSinks {
    int32_t threads;
    MeshPolygonSink sink;                       // called with a piece's context
    void* (*open)(void* owner, int32_t slot);   // a fresh piece context in slot
    void (*close)(void* owner, int32_t slot);   // the piece in slot is done: gather it
    void* owner;
};

// About this many cells per piece. At most WINDOW pieces per thread are walked but not yet
// gathered, so the memory the pieces hold stays small against the work's.
constexpr int64_t PIECE_CELLS = 8192;
constexpr int32_t WINDOW = 4;

struct Piece {
    int32_t k, j0, j1;
};

// What a piece leaves in its slot (slot = piece index mod the window).
struct alignas(64) PieceSlot {
    void* context;                      // set by the gathering thread before the piece is taken
    int64_t material_cells, open_loops;
    bool failed;
    std::atomic<int64_t> done{-1};      // index of the piece walked into the slot last
};

struct PieceWalk {
    const Walk* walk;                   // what each piece's walk starts from
    const RowSpans* spans;
    const MeshRuns* runs;
    const MeshRegion* region;
    const PieceSinks* sinks;
    std::vector<Piece> pieces;
    int64_t window;
    std::unique_ptr<PieceSlot[]> slots;
    std::vector<RowScratch> scratch;    // one per worker, kept from piece to piece
    alignas(64) std::atomic<int64_t> next{0};       // pieces handed out
    alignas(64) std::atomic<int64_t> gathered{0};   // pieces gathered, in order
    std::atomic<bool> stop{false};                  // a piece failed: take no more
    int64_t material_cells = 0, open_loops = 0;     // of the pieces gathered
};

void walk_piece(PieceWalk& pw, int32_t worker, int64_t index)
{
    PieceSlot& slot = pw.slots[(size_t)(index % pw.window)];
    Walk wk = *pw.walk;
    wk.ctx = slot.context;
    const Piece& p = pw.pieces[(size_t)index];
    slot.failed = false;
    try {
        for (int32_t j = p.j0; j < p.j1; ++j)
            walk_row(&wk, *pw.spans, *pw.runs, *pw.region, j, p.k, &pw.scratch[(size_t)worker]);
    } catch (const std::bad_alloc&) {
        slot.failed = true;
    }
    slot.material_cells = wk.material_cells;
    slot.open_loops = wk.open_loops;
    slot.done.store(index, std::memory_order_release);
    slot.done.notify_all();
}

// Whether piece `index` may be walked: its slot's previous piece has been gathered.
bool slot_free(const PieceWalk& pw, int64_t index)
{
    return index < pw.gathered.load(std::memory_order_acquire) + pw.window;
}

// Takes the next piece when its slot is free; false when none is left or its slot is busy.
bool take_piece(PieceWalk& pw, int32_t worker, bool wait)
{
    int64_t index = pw.next.load(std::memory_order_relaxed);
    for (;;) {
        if (index >= (int64_t)pw.pieces.size() || pw.stop.load(std::memory_order_relaxed))
            return false;
        if (!slot_free(pw, index)) {
            if (!wait)
                return false;
            plat_wait_until(pw.gathered, [&](int64_t g) { return index < g + pw.window; });
            index = pw.next.load(std::memory_order_relaxed);
            continue;
        }
        if (pw.next.compare_exchange_weak(index, index + 1, std::memory_order_relaxed))
            break;
    }
    walk_piece(pw, worker, index);
    return true;
}

// Worker 0 (the caller) gathers the pieces in order and walks pieces itself while it waits,
// so it finishes alone when no other worker comes; the others walk pieces until none is left.
void piece_worker(void* ctx, int32_t w, int32_t)
{
    PieceWalk& pw = *static_cast<PieceWalk*>(ctx);
    if (w != 0) {
        while (take_piece(pw, w, true)) {
        }
        return;
    }
    const int64_t count = (int64_t)pw.pieces.size();
    for (int64_t g = 0; g < count; ++g) {
        PieceSlot& slot = pw.slots[(size_t)(g % pw.window)];
        // Walking pieces while there are any; when none can be taken, piece g is being walked.
        while (slot.done.load(std::memory_order_acquire) != g)
            if (!take_piece(pw, 0, false))
                plat_wait_until(slot.done, [g](int64_t d) { return d == g; });
        if (slot.failed) {
            // Every slot is freed, so that the workers waiting for one find the stop.
            pw.stop.store(true);
            pw.gathered.store(count, std::memory_order_release);
            pw.gathered.notify_all();
            return;
        }
        pw.material_cells += slot.material_cells;
        pw.open_loops += slot.open_loops;
        const int32_t s = (int32_t)(g % pw.window);
        pw.sinks->close(pw.sinks->owner, s);
        slot.context = pw.sinks->open(pw.sinks->owner, s);
        pw.gathered.store(g + 1, std::memory_order_release);
        pw.gathered.notify_all();
    }
}

// The cells of the region, z outermost, then y, then x. The surface of a cell depends only on
// its twelve edge records, and a face's traces only on the records of the face's four edges, so
// two cells sharing a face trace it alike and their loops meet.
void walk_cells(Walk* wk, const MeshRegion& r, const PieceSinks* sinks)
{
    const int32_t ni = r.hi[0] - r.lo[0];
    if (ni <= 0)
        return;
    const RowSpans spans = row_spans(wk, r);
    MeshRuns runs;
    mesh_runs_build(wk->w, r, &runs);
    if (!sinks || sinks->threads < 2) {
        RowScratch scratch;
        for (int32_t k = r.lo[2]; k < r.hi[2]; ++k)
            for (int32_t j = r.lo[1]; j < r.hi[1]; ++j)
                walk_row(wk, spans, runs, r, j, k, &scratch);
        return;
    }
    const int32_t rows = (int32_t)std::max<int64_t>(1, PIECE_CELLS / ni);
    Walk start = *wk;
    start.sink = sinks->sink;
    start.open_loops = start.material_cells = 0;
    start.pts.clear();
    start.cols.clear();
    PieceWalk pw{&start, &spans, &runs, &r, sinks, {}, (int64_t)WINDOW * sinks->threads, nullptr,
                 std::vector<RowScratch>((size_t)sinks->threads)};
    for (int32_t k = r.lo[2]; k < r.hi[2]; ++k)
        for (int32_t j = r.lo[1]; j < r.hi[1]; j += rows)
            pw.pieces.push_back(Piece{k, j, std::min(j + rows, r.hi[1])});
    pw.slots.reset(new PieceSlot[(size_t)pw.window]);
    for (int32_t s = 0; s < (int32_t)pw.window; ++s)
        pw.slots[(size_t)s].context = sinks->open(sinks->owner, s);
    dexel_team_run(sinks->threads, piece_worker, &pw);
    wk->material_cells += pw.material_cells;
    wk->open_loops += pw.open_loops;
    // As a walk on one thread leaves it.
    if (pw.stop.load())
        throw std::bad_alloc();
}

bool family_is_full(const Family& f, double lo, double hi)
{
    for (int32_t k = 0; k < f.lines; ++k) {
        if (f.counts[k] != 2)
            return false;
        const double* d = dexel_line_depths(k, f.stride, f.counts, f.depths);
        if (d[0] != lo || d[1] != hi)
            return false;
    }
    return true;
}

// Triangle output of mesh_build.
struct BuildCtx {
    const WorkModel* w;
    int mode;
    MeshList* list;
    StlExport* stl;
    int64_t count;
    bool failed;
};

// A triangle the STL writer would drop: two corners equal as 32-bit floats, or no area.
bool degenerate(const double* const v[3])
{
    float f[3][3];
    for (int k = 0; k < 3; ++k)
        for (int q = 0; q < 3; ++q)
            f[k][q] = (float)v[k][q];
    for (int k = 0; k < 3; ++k) {
        const float* p = f[k];
        const float* r = f[(k + 1) % 3];
        if (p[0] == r[0] && p[1] == r[1] && p[2] == r[2])
            return true;
    }
    double e1[3], e2[3], n[3];
    vec_sub(v[1], v[0], e1);
    vec_sub(v[2], v[0], e2);
    vec_cross(e1, e2, n);
    return vec_length(n) == 0.0;
}

void append(BuildCtx* b, const double* const v[3], const uint8_t c[3])
{
    try {
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q)
                b->list->triangles.push_back((float)v[k][q]);
        b->list->colours.insert(b->list->colours.end(), c, c + 3);
        ++b->count;
    } catch (const std::bad_alloc&) {
        b->failed = true;
    }
}

void build_sink(void* vctx, const MeshPolygon& poly)
{
    BuildCtx* b = static_cast<BuildCtx*>(vctx);
    if (b->failed || b->mode == MESH_MODE_COUNT || b->mode == MESH_MODE_COUNT_RAW)
        return;
    std::vector<double> placed((size_t)poly.count * 3);
    for (int k = 0; k < poly.count; ++k)
        mesh_xform_vertex(b->w, 0, poly.points[k], &placed[3 * (size_t)k]);
    auto P = [&](int k) { return &placed[3 * (size_t)k]; };
    std::vector<int> tri((size_t)std::max(poly.count - 2, 0) * 3);
    const int n = mesh_polygon_triangles(poly, reinterpret_cast<int(*)[3]>(tri.data()));
    for (int t = 0; t < n && !b->failed; ++t) {
        const int* ix = &tri[3 * (size_t)t];
        const double* v[3] = {P(ix[0]), P(ix[1]), P(ix[2])};
        const uint8_t c[3] = {poly.colours[ix[0]], poly.colours[ix[1]], poly.colours[ix[2]]};
        if (b->mode == MESH_MODE_STL) {
            if (poly.outer) {
                // The face normal turns with the placement like the corners do.
                double normal[3];
                mesh_xform_vertex(b->w, 1, poly.normal, normal);
                if (!stl_write_facet(b->stl, normal, v[0], v[1], v[2])) {
                    b->failed = true;
                    return;
                }
                ++b->count;
                continue;
            }
            int c32 = (int)b->count;
            if (!stl_write_triangle(b->stl, &c32, v[0], v[1], v[2])) {
                b->failed = true;
                return;
            }
            b->count = c32;
        } else if (!degenerate(v)) {
            append(b, v, c);
        }
    }
}

// mesh_walk, with the cells walked in pieces on several threads when `sinks` is given.
int64_t walk_all(const WorkModel* w, const MeshRegion& outer, const MeshRegion& cells, MeshPolygonSink sink,
                 void* ctx, int64_t* open_loops, const MeshExtents* extents, bool by_colour,
                 const PieceSinks* sinks)
{
    if (!w || w->nx < 2 || w->ny < 2 || w->nz < 2)
        return 0;
    MeshExtents own[3];
    if (!extents) {
        for (int a = 0; a < 3; ++a)
            mesh_line_extents(w, a, &own[a]);
        extents = own;
    }
    FaceCover covers[6];
    Walk wk{w, {family_of(w, 0), family_of(w, 1), family_of(w, 2)}, sink, ctx, extents, by_colour, covers, 0, 0, {}, {}};
    for (int f : {4, 5, 2, 3, 0, 1})
        mesh_emit_triangles(&wk, f, outer);
    // A full box whose faces the rectangles covered has nothing more to show (a face cell left
    // out for its colours still needs its cell).
    const MeshRegion whole = mesh_whole_region(w);
    bool covered = std::equal(cells.lo, cells.lo + 3, whole.lo) && std::equal(cells.hi, cells.hi + 3, whole.hi);
    for (int f = 0; f < 6 && covered; ++f)
        covered = std::all_of(wk.cover[f].mark.begin(), wk.cover[f].mark.end(), [](uint8_t m) { return m == 1; });
    if (!(covered && mesh_is_full_box(w)))
        walk_cells(&wk, cells, sinks);
    if (open_loops)
        *open_loops += wk.open_loops;
    return wk.material_cells;
}

// The triangles of the pieces of a walk on several threads: each piece builds into a list or
// into STL records in memory of its own, gathered into the build's in the walk's order.
struct BuildPiece {
    BuildCtx b;
    StlExport stl;
    MeshList list;
    std::string records;
};

struct BuildPieces {
    BuildCtx* build;
    std::vector<BuildPiece> slots;
};

void* open_piece(void* owner, int32_t slot)
{
    BuildPieces& ps = *static_cast<BuildPieces*>(owner);
    BuildPiece& p = ps.slots[(size_t)slot];
    const BuildCtx& b = *ps.build;
    p.records.clear();
    p.list.triangles.clear();
    p.list.colours.clear();
    if (b.stl) {
        p.stl = *b.stl;
        p.stl.memory = &p.records;
        p.stl.failed = false;
    }
    p.b = BuildCtx{b.w, b.mode, &p.list, b.stl ? &p.stl : nullptr, 0, false};
    return &p.b;
}

void close_piece(void* owner, int32_t slot)
{
    BuildPieces& ps = *static_cast<BuildPieces*>(owner);
    BuildPiece& p = ps.slots[(size_t)slot];
    BuildCtx& b = *ps.build;
    if (b.failed)
        return;
    if (p.b.failed) {
        b.failed = true;
        return;
    }
    b.count += p.b.count;
    if (b.mode == MESH_MODE_STL) {
        b.failed = !stl_write_gathered(b.stl, p.records);
    } else if (b.mode == MESH_MODE_LIST) {
        try {
            b.list->triangles.insert(b.list->triangles.end(), p.list.triangles.begin(), p.list.triangles.end());
            b.list->colours.insert(b.list->colours.end(), p.list.colours.begin(), p.list.colours.end());
        } catch (const std::bad_alloc&) {
            b.failed = true;
        }
    }
}

} // namespace

void mesh_line_extents(const WorkModel* w, int family, MeshExtents* out)
{
    const Family fam = family_of(w, family);
    const double* c = coords_of(w, family);
    const double gmin = c[0], gmax = c[count_of(w, family) - 1];
    out->first.assign((size_t)fam.lines, gmax);
    out->last.assign((size_t)fam.lines, gmin);
    out->first_c.assign((size_t)fam.lines, 0);
    out->last_c.assign((size_t)fam.lines, 0);
    for (int32_t k = 0; k < fam.lines; ++k) {
        const int32_t n = fam.counts[k];
        if (n < 2)
            continue;
        DexelLine l = dexel_line(k, fam.stride, fam.counts, fam.depths, fam.colours, fam.ids);
        out->first[(size_t)k] = l.depths[0], out->first_c[(size_t)k] = l.colours[0];
        out->last[(size_t)k] = l.depths[n - 1], out->last_c[(size_t)k] = l.colours[n - 1];
    }
}

MeshRegion mesh_whole_region(const WorkModel* w)
{
    return MeshRegion{{0, 0, 0}, {w->nx - 1, w->ny - 1, w->nz - 1}};
}

MeshRegion mesh_box_region(const WorkModel* w, const double box[6])
{
    MeshRegion r;
    for (int a = 0; a < 3; ++a) {
        const int32_t n = count_of(w, a);
        const double g = w->grid_min[a];
        const double lo = g >= box[a] ? 0.0 : std::ceil((box[a] - g) / w->pitch);
        const double hi = box[3 + a] >= w->mat_max[a] ? n - 1.0 : std::trunc((box[3 + a] - g) / w->pitch);
        r.lo[a] = (int32_t)std::clamp(lo, 0.0, n - 1.0);
        r.hi[a] = (int32_t)std::clamp(hi, 0.0, n - 1.0);
    }
    return r;
}

bool mesh_is_full_box(const WorkModel* w)
{
    for (int a = 0; a < 3; ++a) {
        const double* c = coords_of(w, a);
        if (!family_is_full(family_of(w, a), c[0], c[count_of(w, a) - 1]))
            return false;
    }
    return true;
}

int64_t mesh_walk(const WorkModel* w, const MeshRegion& outer, const MeshRegion& cells, MeshPolygonSink sink,
                  void* ctx, int64_t* open_loops, const MeshExtents* extents, bool by_colour)
{
    return walk_all(w, outer, cells, sink, ctx, open_loops, extents, by_colour, nullptr);
}

int mesh_polygon_triangles(const MeshPolygon& p, int (*out)[3])
{
    for (int k = 1; k + 1 < p.count; ++k)
        out[k - 1][0] = 0, out[k - 1][1] = k, out[k - 1][2] = k + 1;
    return std::max(p.count - 2, 0);
}

void mesh_xform_vertex(const WorkModel* w, int is_normal, const double in[3], double out[3])
{
    if (!w->placed) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        return;
    }
    if (is_normal) {
        geom_mat3_mul_vec(w->orient, in, out);
        return;
    }
    double placement[12];
    std::copy(w->orient, w->orient + 9, placement);
    std::copy(w->origin, w->origin + 3, placement + 9);
    geom_mat34_mul_point(placement, in, out);
}

int mesh_build(const WorkModel* w, int* mode_word, MeshList* list, StlExport* stl, int region_flag,
               const double region[6])
{
    const int mode = *mode_word >= 0                       ? MESH_MODE_LIST
                     : *mode_word == MESH_WORD_STL         ? MESH_MODE_STL
                     : *mode_word == MESH_WORD_COUNT_RAW   ? MESH_MODE_COUNT_RAW
                                                           : MESH_MODE_COUNT;
    if ((mode == MESH_MODE_LIST && !list) || (mode == MESH_MODE_STL && !stl))
        return 0;
    BuildCtx b{w, mode, list, stl, 0, false};
    if (w && w->nx >= 2 && w->ny >= 2 && w->nz >= 2) {
        const MeshRegion whole = mesh_whole_region(w);
        const MeshRegion cells = region_flag == 1 ? mesh_box_region(w, region) : whole;
        if (mode == MESH_MODE_LIST) {
            const int64_t cx = cells.hi[0] - cells.lo[0], cy = cells.hi[1] - cells.lo[1],
                          cz = cells.hi[2] - cells.lo[2];
            const int64_t cap = std::max<int64_t>(1000, 8 * ((cx + cy) * cz + cx * cy));
            try {
                list->triangles.reserve(list->triangles.size() + (size_t)cap * 9);
                list->colours.reserve(list->colours.size() + (size_t)cap * 3);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
        int64_t open = 0;
        BuildPieces pieces{&b, std::vector<BuildPiece>((size_t)WINDOW * dexel_pool_cores())};
        const PieceSinks sinks{dexel_pool_cores(), build_sink, open_piece, close_piece, &pieces};
        walk_all(w, whole, cells, build_sink, &b, &open, nullptr, false, &sinks);
        if (open > 0) {
            char text[160];
            std::snprintf(text, sizeof text,
                          lang_text("mesh: %lld boundary loops did not close and were skipped",
                                    "メッシュ: 閉じない境界ループ %lld 個を飛ばしました"),
                          (long long)open);
            std::fprintf(stderr, "%s\n", enc_to_utf8(text).c_str());
        }
    }
    if (b.failed)
        return 0;
    if (mode == MESH_MODE_LIST) {
        list->triangles.shrink_to_fit();
        list->colours.shrink_to_fit();
    }
    if (mode == MESH_MODE_LIST || mode == MESH_MODE_STL)
        *mode_word = (int)std::min<int64_t>(b.count, INT32_MAX);
    return 1;
}
