#include "models/mesh.h"

#include "models/stl_write.h"
#include "work/dexel.h"
#include "work/geom.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Column edges along one axis: xs[0] = first grid coordinate, xs[i] = midpoint of grid
// coordinates i-1 and i, xs[n] = last grid coordinate.
std::vector<double> column_edges(const double* coords, int32_t n)
{
    std::vector<double> e((size_t)n + 1);
    e[0] = coords[0];
    for (int32_t i = 1; i < n; ++i)
        e[(size_t)i] = (coords[i - 1] + coords[i]) * 0.5;
    e[(size_t)n] = coords[n - 1];
    return e;
}

struct Walk {
    const WorkModel* w;
    MeshRegion r;
    MeshPolygonSink sink;
    void* ctx;
    std::vector<double> xs, ys;
    double z_min, z_max;  // lowest and highest grid coordinate along Z
    std::vector<double> pts;  // scratch for one polygon, 3 doubles a point
    std::vector<double> bp_lo, bp_hi;  // scratch: vertices on a wall's two vertical sides

    // The Z line of column (i, j); an empty line outside the grid.
    DexelLine column(int32_t i, int32_t j) const
    {
        if (i < 0 || j < 0 || i >= w->nx || j >= w->ny)
            return DexelLine{0, nullptr, nullptr, nullptr};
        return dexel_line(j * w->nx + i, w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids);
    }
    // A height belongs to the slab [z_lo, z_hi), closed at the top of the grid.
    bool in_slab(double z) const { return z >= r.z_lo && (z < r.z_hi || (z == r.z_hi && r.z_hi >= z_max)); }

    void emit(const double normal[3], uint8_t colour)
    {
        MeshPolygon p;
        p.count = (int)(pts.size() / 3);
        p.points = reinterpret_cast<const double(*)[3]>(pts.data());
        p.normal[0] = normal[0], p.normal[1] = normal[1], p.normal[2] = normal[2];
        p.colour = colour;
        sink(ctx, p);
    }
    void add(double x, double y, double z)
    {
        pts.push_back(x);
        pts.push_back(y);
        pts.push_back(z);
    }
};

void emit_box_faces(Walk* wk)
{
    const WorkModel* w = wk->w;
    const double x0 = w->coord_x[0], x1 = w->coord_x[w->nx - 1];
    const double y0 = w->coord_y[0], y1 = w->coord_y[w->ny - 1];
    const double z0 = w->coord_z[0], z1 = w->coord_z[w->nz - 1];
    DexelLine zl = wk->column(0, 0);
    DexelLine xl = dexel_line(0, w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids);
    DexelLine yl = dexel_line(0, w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids);
    struct Face {
        double n[3];
        double p[4][3];
        uint8_t colour;
    };
    const Face faces[6] = {
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, xl.colours[0]},
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, xl.colours[1]},
        {{0, -1, 0}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, yl.colours[0]},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, yl.colours[1]},
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, zl.colours[0]},
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, zl.colours[1]},
    };
    for (const Face& f : faces) {
        wk->pts.clear();
        for (const auto& p : f.p)
            wk->add(p[0], p[1], p[2]);
        wk->emit(f.n, f.colour);
    }
}

// Caps on the grid's lowest (top = false) or highest face over the region, merged greedily
// into rectangles of equal colour. Each rectangle carries every column corner on its border.
void emit_outer_caps(Walk* wk, const MeshRegion& area, bool top, bool whole_grid)
{
    const double h = top ? wk->z_max : wk->z_min;
    if (!whole_grid && !wk->in_slab(h))
        return;
    const int32_t ni = area.i1 - area.i0 + 1, nj = area.j1 - area.j0 + 1;
    // -1: not on the face; 0..255: colour byte of the column's end on the face.
    std::vector<int> on_face((size_t)ni * nj, -1);
    for (int32_t j = 0; j < nj; ++j)
        for (int32_t i = 0; i < ni; ++i) {
            DexelLine l = wk->column(area.i0 + i, area.j0 + j);
            if (l.count < 2)
                continue;
            int e = top ? l.count - 1 : 0;
            if (l.depths[e] == h)
                on_face[(size_t)j * ni + i] = l.colours[e];
        }
    const double n[3] = {0, 0, top ? 1.0 : -1.0};
    for (int32_t j = 0; j < nj; ++j)
        for (int32_t i = 0; i < ni; ++i) {
            int c = on_face[(size_t)j * ni + i];
            if (c < 0)
                continue;
            int32_t ie = i;
            while (ie + 1 < ni && on_face[(size_t)j * ni + ie + 1] == c)
                ++ie;
            int32_t je = j;
            for (;;) {
                if (je + 1 >= nj)
                    break;
                bool row = true;
                for (int32_t k = i; k <= ie && row; ++k)
                    row = on_face[(size_t)(je + 1) * ni + k] == c;
                if (!row)
                    break;
                ++je;
            }
            for (int32_t jj = j; jj <= je; ++jj)
                for (int32_t k = i; k <= ie; ++k)
                    on_face[(size_t)jj * ni + k] = -1;
            const double* xs = wk->xs.data() + area.i0;
            const double* ys = wk->ys.data() + area.j0;
            // Counter-clockwise seen from +z; reversed for the bottom face.
            wk->pts.clear();
            for (int32_t k = i; k <= ie; ++k)
                wk->add(xs[k], ys[j], h);
            for (int32_t k = j; k <= je; ++k)
                wk->add(xs[ie + 1], ys[k], h);
            for (int32_t k = ie + 1; k > i; --k)
                wk->add(xs[k], ys[je + 1], h);
            for (int32_t k = je + 1; k > j; --k)
                wk->add(xs[i], ys[k], h);
            if (!top) {
                std::vector<double>& p = wk->pts;
                size_t cnt = p.size() / 3;
                for (size_t a = 1, b = cnt - 1; a < b; ++a, --b)
                    for (int q = 0; q < 3; ++q)
                        std::swap(p[3 * a + q], p[3 * b + q]);
            }
            wk->emit(n, (uint8_t)c);
        }
}

// The caps of every column of the region that are not on the grid's lowest or highest face.
void emit_inner_caps(Walk* wk)
{
    for (int32_t j = wk->r.j0; j <= wk->r.j1; ++j)
        for (int32_t i = wk->r.i0; i <= wk->r.i1; ++i) {
            DexelLine l = wk->column(i, j);
            const double xa = wk->xs[(size_t)i], xb = wk->xs[(size_t)i + 1];
            const double ya = wk->ys[(size_t)j], yb = wk->ys[(size_t)j + 1];
            for (int32_t e = 0; e + 1 < l.count; e += 2) {
                const double a = l.depths[e], b = l.depths[e + 1];
                if (a != wk->z_min && wk->in_slab(a)) {
                    const double n[3] = {0, 0, -1};
                    wk->pts.clear();
                    wk->add(xa, ya, a), wk->add(xa, yb, a), wk->add(xb, yb, a), wk->add(xb, ya, a);
                    wk->emit(n, l.colours[e]);
                }
                if (b != wk->z_max && wk->in_slab(b)) {
                    const double n[3] = {0, 0, 1};
                    wk->pts.clear();
                    wk->add(xa, ya, b), wk->add(xb, ya, b), wk->add(xb, yb, b), wk->add(xa, yb, b);
                    wk->emit(n, l.colours[e + 1]);
                }
            }
        }
}

// Interval ends of a line strictly between lo and hi, appended to out.
void ends_between(const DexelLine& l, double lo, double hi, std::vector<double>* out)
{
    for (int32_t e = 0; e < l.count; ++e)
        if (l.depths[e] > lo && l.depths[e] < hi)
            out->push_back(l.depths[e]);
}

// Colour byte of the end at z on a line, or -1.
int colour_at(const DexelLine& l, double z)
{
    for (int32_t e = 0; e < l.count; ++e)
        if (l.depths[e] == z)
            return l.colours[e];
    return -1;
}

// A wall piece: the face between columns `lo_col` (material side when side > 0) and `hi_col`
// across the axis `axis` (0: the wall's plane is x = at, 1: y = at), spanning [h_lo, h_hi] along
// the other horizontal axis and [z1, z2]. c_lo and c_hi are the four columns around its two
// vertical sides, whose ends become vertices on those sides.
struct WallSide {
    DexelLine cols[4];
};

void emit_wall_piece(Walk* wk, int axis, double at, double h_lo, double h_hi, double z1, double z2,
                     int side, const WallSide& s_lo, const WallSide& s_hi, uint8_t colour)
{
    std::vector<double>& bp_lo = wk->bp_lo;
    std::vector<double>& bp_hi = wk->bp_hi;
    bp_lo.clear();
    bp_hi.clear();
    for (const DexelLine& l : s_lo.cols)
        ends_between(l, z1, z2, &bp_lo);
    for (const DexelLine& l : s_hi.cols)
        ends_between(l, z1, z2, &bp_hi);
    std::sort(bp_lo.begin(), bp_lo.end());
    bp_lo.erase(std::unique(bp_lo.begin(), bp_lo.end()), bp_lo.end());
    std::sort(bp_hi.begin(), bp_hi.end());
    bp_hi.erase(std::unique(bp_hi.begin(), bp_hi.end()), bp_hi.end());
    // The order below runs counter-clockwise seen from (h axis) x z: +x for walls across x,
    // -y for walls across y. Reverse it when the outward normal is the other one.
    auto put = [&](double h, double z) {
        if (axis == 0)
            wk->add(at, h, z);
        else
            wk->add(h, at, z);
    };
    wk->pts.clear();
    put(h_lo, z1);
    put(h_hi, z1);
    for (double z : bp_hi)
        put(h_hi, z);
    put(h_hi, z2);
    put(h_lo, z2);
    for (auto it = bp_lo.rbegin(); it != bp_lo.rend(); ++it)
        put(h_lo, *it);
    double n[3] = {0, 0, 0};
    n[axis] = side > 0 ? 1.0 : -1.0;
    const double natural = axis == 0 ? 1.0 : -1.0;
    if (n[axis] != natural) {
        std::vector<double>& p = wk->pts;
        size_t cnt = p.size() / 3;
        for (size_t a = 1, b = cnt - 1; a < b; ++a, --b)
            for (int q = 0; q < 3; ++q)
                std::swap(p[3 * a + q], p[3 * b + q]);
    }
    wk->emit(n, colour);
}

// Colour byte of a wall: the crossing line of the X family (walls across X) or Y family (walls
// across Y) through the wall's middle holds the boundary that made the wall; its end nearest to
// the wall gives the colour. -1 when that line is empty.
int wall_colour(const Walk* wk, int axis, double at, int32_t h_index, double z)
{
    const WorkModel* w = wk->w;
    int32_t k = (int32_t)std::lround((z - w->coord_z[0]) / w->pitch);
    k = std::clamp<int32_t>(k, 0, w->nz - 1);
    DexelLine l = axis == 0 ? dexel_line(k * w->ny + h_index, w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids)
                            : dexel_line(h_index * w->nz + k, w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids);
    int best = -1;
    double best_d = 0.0;
    for (int32_t e = 0; e < l.count; ++e) {
        double d = std::fabs(l.depths[e] - at);
        if (best < 0 || d < best_d)
            best = e, best_d = d;
    }
    return best < 0 ? -1 : l.colours[best];
}

// The wall between two neighbouring columns (a below, b above along `axis`): every height range
// of the slab where exactly one of them holds material. h_index is the index of the columns
// along the other horizontal axis.
void emit_wall(Walk* wk, int axis, double at, int32_t h_index, double h_lo, double h_hi, const DexelLine& a,
               const DexelLine& b, const WallSide& s_lo, const WallSide& s_hi)
{
    // Sweep over the ends of both lines.
    int32_t ia = 0, ib = 0;
    bool in_a = false, in_b = false;
    double prev = 0.0;
    bool have_prev = false;
    while (ia < a.count || ib < b.count) {
        double z = ia < a.count && (ib >= b.count || a.depths[ia] <= b.depths[ib]) ? a.depths[ia] : b.depths[ib];
        if (have_prev && in_a != in_b && z > prev) {
            double z1 = std::max(prev, wk->r.z_lo), z2 = std::min(z, wk->r.z_hi);
            if (z1 < z2) {
                int c = wall_colour(wk, axis, at, h_index, (z1 + z2) * 0.5);
                if (c < 0)
                    c = colour_at(in_a ? b : a, prev);
                emit_wall_piece(wk, axis, at, h_lo, h_hi, z1, z2, in_a ? 1 : -1, s_lo, s_hi,
                                (uint8_t)(c < 0 ? 0 : c));
            }
        }
        while (ia < a.count && a.depths[ia] == z)
            ++ia, in_a = !in_a;
        while (ib < b.count && b.depths[ib] == z)
            ++ib, in_b = !in_b;
        prev = z;
        have_prev = true;
    }
}

void emit_walls(Walk* wk)
{
    const MeshRegion& r = wk->r;
    // Walls across X at xs[i], between columns i-1 and i; each belongs to the column below it
    // (the grid's low side wall to column 0).
    for (int32_t i = (r.i0 == 0 ? 0 : r.i0 + 1); i <= r.i1 + 1; ++i)
        for (int32_t j = r.j0; j <= r.j1; ++j) {
            WallSide lo{{wk->column(i - 1, j - 1), wk->column(i, j - 1), wk->column(i - 1, j), wk->column(i, j)}};
            WallSide hi{{wk->column(i - 1, j), wk->column(i, j), wk->column(i - 1, j + 1), wk->column(i, j + 1)}};
            emit_wall(wk, 0, wk->xs[(size_t)i], j, wk->ys[(size_t)j], wk->ys[(size_t)j + 1], wk->column(i - 1, j),
                      wk->column(i, j), lo, hi);
        }
    // Walls across Y at ys[j], between columns j-1 and j.
    for (int32_t j = (r.j0 == 0 ? 0 : r.j0 + 1); j <= r.j1 + 1; ++j)
        for (int32_t i = r.i0; i <= r.i1; ++i) {
            WallSide lo{{wk->column(i - 1, j - 1), wk->column(i - 1, j), wk->column(i, j - 1), wk->column(i, j)}};
            WallSide hi{{wk->column(i, j - 1), wk->column(i, j), wk->column(i + 1, j - 1), wk->column(i + 1, j)}};
            emit_wall(wk, 1, wk->ys[(size_t)j], i, wk->xs[(size_t)i], wk->xs[(size_t)i + 1], wk->column(i, j - 1),
                      wk->column(i, j), lo, hi);
        }
}

void walk(const WorkModel* w, const MeshRegion& region, const MeshRegion* outer_area,
          MeshPolygonSink sink, void* ctx)
{
    if (!w || w->nx < 2 || w->ny < 2 || w->nz < 2 || region.i0 > region.i1 || region.j0 > region.j1)
        return;
    Walk wk{w, region, sink, ctx, column_edges(w->coord_x, w->nx), column_edges(w->coord_y, w->ny),
            w->coord_z[0], w->coord_z[w->nz - 1], {}, {}, {}};
    wk.pts.reserve(64);
    emit_outer_caps(&wk, outer_area ? *outer_area : region, false, outer_area != nullptr);
    emit_outer_caps(&wk, outer_area ? *outer_area : region, true, outer_area != nullptr);
    emit_inner_caps(&wk);
    emit_walls(&wk);
}

bool family_is_full(int32_t lines, int32_t stride, const int32_t* counts, double* depths, double lo, double hi)
{
    for (int32_t k = 0; k < lines; ++k) {
        if (counts[k] != 2)
            return false;
        const double* d = dexel_line_depths(k, stride, counts, depths);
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
    std::vector<double> placed;  // scratch: the polygon in the machine frame
    std::vector<double> tris;    // scratch: its triangles
};

void build_sink(void* vctx, const MeshPolygon& poly)
{
    BuildCtx* b = static_cast<BuildCtx*>(vctx);
    if (b->failed)
        return;
    std::vector<double>& placed = b->placed;
    placed.resize((size_t)poly.count * 3);
    for (int k = 0; k < poly.count; ++k) {
        if (b->mode == MESH_MODE_COUNT_RAW)
            std::copy(poly.points[k], poly.points[k] + 3, &placed[3 * (size_t)k]);
        else
            mesh_xform_vertex(b->w, 0, poly.points[k], &placed[3 * (size_t)k]);
    }
    MeshPolygon p = poly;
    p.points = reinterpret_cast<const double(*)[3]>(placed.data());
    b->tris.resize((size_t)poly.count * 9);
    auto* t = reinterpret_cast<double(*)[3][3]>(b->tris.data());
    int n = mesh_polygon_triangles(p, t);
    for (int k = 0; k < n; ++k) {
        if (b->mode == MESH_MODE_STL) {
            int before = (int)b->count;
            int c = before;
            if (!stl_write_triangle(b->stl, &c, t[k][0], t[k][1], t[k][2])) {
                b->failed = true;
                return;
            }
            b->count = c;
        } else if (b->mode == MESH_MODE_LIST) {
            try {
                for (int v = 0; v < 3; ++v)
                    for (int q = 0; q < 3; ++q)
                        b->list->triangles.push_back((float)t[k][v][q]);
                b->list->colours.insert(b->list->colours.end(), 3, poly.colour);
            } catch (const std::bad_alloc&) {
                b->failed = true;
                return;
            }
            ++b->count;
        } else {
            ++b->count;
        }
    }
}

} // namespace

MeshRegion mesh_whole_region(const WorkModel* w)
{
    return MeshRegion{0, w->nx - 1, 0, w->ny - 1, w->coord_z[0], w->coord_z[w->nz - 1]};
}

MeshRegion mesh_box_region(const WorkModel* w, const double box[6])
{
    int32_t lo[3], hi[3];
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    for (int a = 0; a < 3; ++a) {
        double g = w->grid_min[a];
        lo[a] = g >= box[a] ? 0 : (int32_t)std::min<double>(n[a] - 1, std::ceil((box[a] - g) / w->pitch));
        hi[a] = box[3 + a] >= w->mat_max[a] ? n[a] - 1
                                              : (int32_t)std::clamp<double>(std::trunc((box[3 + a] - g) / w->pitch), 0, n[a] - 1);
    }
    return MeshRegion{lo[0], hi[0], lo[1], hi[1], w->coord_z[lo[2]], w->coord_z[hi[2]]};
}

bool mesh_is_full_box(const WorkModel* w)
{
    return family_is_full(w->z_line_count, w->stride_z, w->z_counts, w->z_depths, w->coord_z[0], w->coord_z[w->nz - 1]) &&
           family_is_full(w->x_line_count, w->stride_x, w->x_counts, w->x_depths, w->coord_x[0], w->coord_x[w->nx - 1]) &&
           family_is_full(w->y_line_count, w->stride_y, w->y_counts, w->y_depths, w->coord_y[0], w->coord_y[w->ny - 1]);
}

void mesh_walk(const WorkModel* w, const MeshRegion& region, MeshPolygonSink sink, void* ctx)
{
    if (!w || w->nx < 2 || w->ny < 2 || w->nz < 2)
        return;
    MeshRegion whole = mesh_whole_region(w);
    bool is_whole = region.i0 == 0 && region.j0 == 0 && region.i1 == whole.i1 && region.j1 == whole.j1 &&
                    region.z_lo == whole.z_lo && region.z_hi == whole.z_hi;
    if (is_whole && mesh_is_full_box(w)) {
        Walk wk{w, region, sink, ctx, {}, {}, whole.z_lo, whole.z_hi, {}, {}, {}};
        emit_box_faces(&wk);
        return;
    }
    walk(w, region, nullptr, sink, ctx);
}

int mesh_polygon_triangles(const MeshPolygon& p, double (*out)[3][3])
{
    auto copy = [](double* dst, const double* src) { dst[0] = src[0], dst[1] = src[1], dst[2] = src[2]; };
    if (p.count < 3)
        return 0;
    if (p.count <= 4) {
        copy(out[0][0], p.points[0]), copy(out[0][1], p.points[1]), copy(out[0][2], p.points[2]);
        if (p.count == 3)
            return 1;
        copy(out[1][0], p.points[0]), copy(out[1][1], p.points[2]), copy(out[1][2], p.points[3]);
        return 2;
    }
    double c[3] = {0, 0, 0};
    for (int k = 0; k < p.count; ++k)
        for (int q = 0; q < 3; ++q)
            c[q] += p.points[k][q];
    for (int q = 0; q < 3; ++q)
        c[q] /= p.count;
    for (int k = 0; k < p.count; ++k) {
        copy(out[k][0], c);
        copy(out[k][1], p.points[k]);
        copy(out[k][2], p.points[(k + 1) % p.count]);
    }
    return p.count;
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
    int mode = *mode_word >= 0 ? MESH_MODE_LIST
               : *mode_word == MESH_WORD_STL ? MESH_MODE_STL
               : *mode_word == MESH_WORD_COUNT_RAW ? MESH_MODE_COUNT_RAW
                                                    : MESH_MODE_COUNT;
    if ((mode == MESH_MODE_LIST && !list) || (mode == MESH_MODE_STL && !stl))
        return 0;
    BuildCtx b{w, mode, list, stl, 0, false, {}, {}};
    if (w && w->nx >= 2) {
        if (region_flag == 1) {
            // The outer faces are always covered over the whole grid; the rest over the box.
            MeshRegion whole = mesh_whole_region(w);
            walk(w, mesh_box_region(w, region), &whole, build_sink, &b);
        } else {
            mesh_walk(w, mesh_whole_region(w), build_sink, &b);
        }
    }
    if (b.failed)
        return 0;
    if (mode == MESH_MODE_LIST || mode == MESH_MODE_STL)
        *mode_word = (int)std::min<int64_t>(b.count, INT32_MAX);
    return 1;
}
