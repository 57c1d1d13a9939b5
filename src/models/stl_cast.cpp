/*
 * Turns STL facets into line intervals on a work's grid. stl_import_target and stl_stock_read both
 * fix the grid, allocate the work, read the facets and cast them. The standard mode casts all
 * three families and then checks them against each other; a direction casts one family and builds
 * the other two from it. Both casts pass each facet through prepare, which reads the global import
 * transform and STL read settings, so these must be set before the cast and stay unchanged until
 * it ends. The passes write through pointers into the work, so its arrays must be allocated first.
 */
#include "models/stl_cast.h"

#include "defs/lang.h"
#include "defs/settings.h"
#include "models/place.h"
#include "models/zev.h"
#include "kin/kin_display.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "work/bounds.h"
#include "work/dexel.h"
#include "work/families_height.h"
#include "work/families_rays.h"
#include "geom/geom.h"
#include "work/loop_hooks.h"
#include "geom/tri.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Used up by stl_import_target, which puts it back to -1 before any check that can fail, so a
// refused import does not pass the choice on to the next one.
int32_t g_import_coord_choice = -1;

namespace {

// Given to every stl_read_model call here, so that the box, the range check and the cast all start
// from the same vertices.
const double kNoOffset[3] = {0.0, 0.0, 0.0};

// A facet ready for casting: vertices in the grid frame and the normal that goes with them.
struct CastFacet {
    double tri[9];
    double n[3];
};

// True when the facet lies in a plane square to the axis. The comparison is exact: a facet that is
// off by a rounding error counts as tilted and gets its normal from cross_normal.
bool shares(const double* tri, int axis)
{
    return tri[axis] == tri[3 + axis] && tri[axis] == tri[6 + axis];
}

// Unit normal by the order of the vertices: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). A facet
// without area keeps the zero vector, which stl_read_to_work_oriented then skips because its depth
// component is 0.
void cross_normal(const double* tri, double n[3])
{
    double u[3], v[3];
    vec_sub(tri + 3, tri, u);
    vec_sub(tri + 6, tri, v);
    vec_cross(u, v, n);
    const double len = vec_length(n);
    if (len > 0.0)
        for (int i = 0; i < 3; ++i)
            n[i] /= len;
}

// The vertex transform of a cast: into the work's frame when the import transform is set and
// differs from the current placement, else the scale and mirror options. Standard mode always
// recomputes the normal; a direction cast keeps the file's normal, carried along.
CastFacet prepare(const StlFacet& f, bool standard)
{
    CastFacet c;
    std::memcpy(c.tri, f.tri, sizeof c.tri);
    std::memcpy(c.n, f.normal, sizeof c.n);
    const bool placed = g_stl_import_xform.active && g_stl_import_xform.differs;
    const bool scaled = !placed && stl_import_scale_mirror_any();
    for (int v = 0; v < 3; ++v) {
        if (placed)
            stl_import_point_to_work(c.tri + 3 * v);
        else if (scaled)
            stl_import_scale_mirror_point(c.tri + 3 * v);
    }
    // The vertices are already transformed here, so the normal fits them. An axis-square facet
    // gets an exact unit vector, free of rounding, and its sign does not depend on the winding.
    // The sign does not matter to the standard cast: negating the normal negates the plane
    // constant too, and the depth solved from them stays the same.
    if (standard) {
        c.n[0] = c.n[1] = c.n[2] = 0.0;
        if (shares(c.tri, 0))
            c.n[0] = 1.0;
        else if (shares(c.tri, 1))
            c.n[1] = 1.0;
        else if (shares(c.tri, 2))
            c.n[2] = 1.0;
        else
            cross_normal(c.tri, c.n);
        return c;
    }
    // Moving the origin does not change a direction, so a placed facet needs its normal turned
    // only when there is a rotation.
    if (placed && g_stl_import_xform.has_rotation)
        stl_import_normal_to_work(c.n);
    else if (scaled)
        stl_import_scale_mirror_normal(c.n);
    // Covers files that store zero normals as well as normals given up by uneven scaling; without
    // it the direction cast would skip these facets.
    if (c.n[0] == 0.0 && c.n[1] == 0.0 && c.n[2] == 0.0)
        cross_normal(c.tri, c.n);
    return c;
}

// Index range [lo, hi] of grid points from ceil((min - o) / p) to ceil((max - o) / p), clamped
// to 0..last; false when empty.
bool index_range(double mn, double mx, double o, double p, int32_t last, int32_t* lo, int32_t* hi)
{
    // With o = 0, p = 0.5 and a span of 0.6 to 1.2 this gives 2 and 3, that is 1.0 and 1.5: the
    // last index may lie beyond the span, so callers still have to test each point. The limits are
    // compared as doubles before the conversion, so a far-off facet cannot overflow int32_t, and
    // the negated tests also turn away values that are not numbers.
    const double a = std::ceil((mn - o) / p), b = std::ceil((mx - o) / p);
    if (!(a <= (double)last) || !(b >= 0.0))
        return false;
    *lo = a < 0.0 ? 0 : (int32_t)a;
    *hi = b > (double)last ? last : (int32_t)b;
    return *lo <= *hi;
}

// One hit of a grid line on a facet. A standard pass collects these facet by facet and sorts them
// by line afterwards, since the number of hits on a line is not known beforehand.
struct Crossing {
    int32_t line;
    uint8_t flag;
    double depth;
};

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Replaces line k with n ends, all with id 0; n = 0 empties the line. The zero ids are kept per
// thread and only grow, so storing a line seldom allocates.
bool put_line(const StlCastPass& p, int32_t k, const double* v, const uint8_t* c, int32_t n)
{
    static thread_local std::vector<int32_t> zero_ids;
    if (zero_ids.size() < (size_t)n)
        zero_ids.assign((size_t)n, 0);
    return dexel_put_ray(k, p.capacity, p.counts, p.depths, p.colours, p.ids, v, c, zero_ids.data(), n);
}

// Progress counts facets cast: three passes in the standard mode, one from a direction.
void progress_begin(const char* path, int direction, size_t facets)
{
    // Both casts count a facet before any test that may skip it, so the count reaches this total:
    // 1000 facets make 3000 steps in the standard mode and 1000 from a direction.
    work_loop_prog_begin(1, (uint64_t)facets * (direction == 0 ? 3 : 1), path, 1.0, "Reading STL",
                         enc_sjis("STL読み込み計算"));
}

// While it lives the cast is over, its progress ended, and the status bar says that the lines
// are being made to agree, which takes seconds for a large model; the text goes with it.
struct AgreementText {
    // Callers create this whether or not the cast succeeded, so the progress started by
    // progress_begin is ended on the failure path too.
    AgreementText()
    {
        work_loop_prog_end();
        ui_status_text(lang_text("Making Data Consistent", "データ整合中"));
    }
    ~AgreementText() { ui_status_text(""); }
    AgreementText(const AgreementText&) = delete;
    AgreementText& operator=(const AgreementText&) = delete;
};

// Normalisation and the cross check of the three families after a standard cast. 1, or -1
// when a line could not be stored, -3 when the user stopped it.
int32_t complete_families(WorkModel* w, bool target)
{
    // Must come before the counts are copied below, so that the copies describe the normalised
    // lines.
    if (!(target ? dexel_normalise_stl(w) : dexel_normalise_all(w)))
        return -1;
    // The globals point at copies, so they keep showing the counts from before the cross build
    // even if the work's own counts change during it.
    std::vector<int32_t> cx(w->x_counts, w->x_counts + w->x_line_count);
    std::vector<int32_t> cy(w->y_counts, w->y_counts + w->y_line_count);
    std::vector<int32_t> cz(w->z_counts, w->z_counts + w->z_line_count);
    g_cast_counts_x = cx.data(), g_cast_counts_y = cy.data(), g_cast_counts_z = cz.data();
    // Cleared first, so that a flag found set afterwards comes from this build. Any flag set after
    // a successful first round leads to one second round, and no more.
    g_cross_redo_x = g_cross_redo_y = g_cross_redo_z = 0;
    int32_t rc = dexel_build_cross_families(w, 0);
    if (rc == 1 && (g_cross_redo_x || g_cross_redo_y || g_cross_redo_z))
        rc = dexel_build_cross_families(w, 1);
    // The vectors end with this function, so the globals are cleared before any return that
    // follows, failed or not; otherwise they would dangle.
    g_cast_counts_x = g_cast_counts_y = g_cast_counts_z = nullptr;
    if (rc != 1)
        return rc;
    // Last, because until here the colour bytes may still carry the crossing flags stored by the
    // standard cast.
    dexel_clear_line_attributes(w);
    return 1;
}

// One family cast from a direction.
bool cast_direction(WorkModel* w, const std::vector<StlFacet>& facets, int direction)
{
    // The size of the direction picks the axis and its sign the side: -2 gives axis 1 (Y) and side
    // -1.
    const int32_t axis = (direction < 0 ? -direction : direction) - 1;
    return stl_read_to_work(facets, stl_cast_pass(w, axis), direction < 0 ? -1 : 1);
}

// The other two families built from the one cast from a direction.
bool complete_from_direction(WorkModel* w, int direction)
{
    const int32_t axis = (direction < 0 ? -direction : direction) - 1;
    const int32_t side = direction < 0 ? -1 : 1;
    const StlCastPass pass = stl_cast_pass(w, axis);
    // Runs on the cast family before the other two are derived from it, so they take over the
    // filtered depths. The last argument is the corner that stl_read_to_work started its intervals
    // from.
    if (g_settings.stl_filter)
        dexel_tolerance_pass(side, pass.stride, pass.last_b + 1, pass.capacity, pass.depths,
                             side > 0 ? pass.min_corner[axis] : pass.max_corner[axis]);
    // Each call names the two in-plane axes in the order a, b of the pass and then gives sizes and
    // coordinates in the order a, b, depth. The three calls are one rotation of X, Y, Z; a
    // mixed-up order would read lines under the wrong index.
    bool ok;
    if (axis == 2)
        ok = dexel_build_row(0, 1, w->stride_z, w->nx, w->ny, w->nz, w->pitch, w->coord_x, w->coord_y,
                             w->coord_z, w->z_counts, w->z_depths, w, side);
    else if (axis == 1)
        ok = dexel_build_row(2, 0, w->stride_y, w->nz, w->nx, w->ny, w->pitch, w->coord_z, w->coord_x,
                             w->coord_y, w->y_counts, w->y_depths, w, side);
    else
        ok = dexel_build_row(1, 2, w->stride_x, w->ny, w->nz, w->nx, w->pitch, w->coord_y, w->coord_z,
                             w->coord_x, w->x_counts, w->x_depths, w, side);
    if (!ok)
        return false;
    // Comes after the build, which takes the cast family's lines as the cast and the filter left
    // them.
    dexel_clear_inverted_lines(w, axis);
    // Two flags per axis, the second for a negative direction: +1 clears flag 0, -2 clears flag 3,
    // -3 clears flag 5. Both callers set all six to 1 before the cast.
    w->face_flags[2 * axis + (side < 0 ? 1 : 0)] = 0;
    return true;
}

bool cast_standard(WorkModel* w, const std::vector<StlFacet>& facets)
{
    // Each pass updates the material corners along its own depth axis only, so it takes all three
    // to complete the box. The first failure stops the rest.
    return stl_read_to_work_oriented(facets, stl_cast_pass(w, 2)) &&
           stl_read_to_work_oriented(facets, stl_cast_pass(w, 0)) &&
           stl_read_to_work_oriented(facets, stl_cast_pass(w, 1));
}

// Widens min/max by the facet's vertices as they are cast: scaled and mirrored by the read
// settings when transformed.
void widen_scaled(const StlFacet& f, bool transformed, double min[3], double max[3])
{
    // Works on a copy: the facet must stay as read, because prepare applies the scale and mirror
    // itself during a cast.
    double tri[9];
    std::memcpy(tri, f.tri, sizeof tri);
    if (transformed) {
        for (int v = 0; v < 3; ++v)
            stl_import_scale_mirror_point(tri + 3 * v);
    }
    stl_widen_box(tri, min, max);
}

// Whether the mesh, as it is cast, lies within the range of a program's positions. Every vertex
// is judged: a scale or a mirror plane that is no number makes vertices that no box widens to.
bool mesh_in_range(const std::vector<StlFacet>& facets)
{
    // An empty mesh passes this test; stl_import_target has already refused it by its facet count.
    const bool transformed = stl_import_scale_mirror_any();
    for (const StlFacet& f : facets) {
        double tri[9];
        std::memcpy(tri, f.tri, sizeof tri);
        for (int v = 0; v < 3 && transformed; ++v)
            stl_import_scale_mirror_point(tri + 3 * v);
        if (!work_coords_in_range(tri, 9))
            return false;
    }
    return true;
}

// Common way out once a work may hold arrays: coord_x tells whether there is anything to free, and
// nx = 0 marks the work as empty. The code is handed back unchanged, so callers can return the
// result directly.
int fail(WorkModel* w, int rc)
{
    if (w->coord_x)
        work_free(w);
    w->nx = 0;
    return rc;
}

} // namespace

int stl_read_bounds(StlType type, const char* path, double max[3], double min[3])
{
    // The box starts inside out, so the first vertex sets both ends. It stays that way for
    // STL_NONE or a file without facets, so callers must check the result before using it.
    for (int a = 0; a < 3; ++a) {
        max[a] = -9999999.0;
        min[a] = 9999999.0;
    }
    if (type == STL_NONE)
        return 0;
    std::vector<StlFacet> facets;
    // The reader's own box is of the unscaled vertices and is not used; the result is built from
    // the transformed facets below.
    double lo[3], hi[3];
    const int n = stl_read_model(path, kNoOffset, false, &facets, lo, hi);
    const bool transformed = stl_import_scale_mirror_any();
    for (int k = 0; k < n; ++k) {
        widen_scaled(facets[size_t(k)], transformed, min, max);
        if (type != STL_ASCII)
            work_loop_pump();
    }
    return n;
}

StlCastPass stl_cast_pass(WorkModel* w, int32_t depth)
{
    // The corner pointers lead into the work, so a cast through this pass updates mat_min and
    // mat_max directly. Sizes and array pointers are copied as they are now: take a new pass after
    // the work is allocated again. With ny = 10, the X line at i = 3, j = 2 has index 2 * 10 + 3 =
    // 23.
    StlCastPass p{};
    p.depth = depth;
    p.origin = w->grid_min;
    p.max_corner = w->mat_max;
    p.min_corner = w->mat_min;
    p.pitch = w->pitch;
    if (depth == 2) {
        p.a = 0, p.b = 1, p.stride = w->nx, p.last_a = w->nx - 1, p.last_b = w->ny - 1, p.last_depth = w->nz - 1;
        p.line_count = w->z_line_count, p.capacity = w->stride_z;
        p.counts = w->z_counts, p.depths = w->z_depths, p.colours = w->z_colours, p.ids = w->z_ids;
    } else if (depth == 0) {
        p.a = 1, p.b = 2, p.stride = w->ny, p.last_a = w->ny - 1, p.last_b = w->nz - 1, p.last_depth = w->nx - 1;
        p.line_count = w->x_line_count, p.capacity = w->stride_x;
        p.counts = w->x_counts, p.depths = w->x_depths, p.colours = w->x_colours, p.ids = w->x_ids;
    } else {
        p.a = 2, p.b = 0, p.stride = w->nz, p.last_a = w->nz - 1, p.last_b = w->nx - 1, p.last_depth = w->ny - 1;
        p.line_count = w->y_line_count, p.capacity = w->stride_y;
        p.counts = w->y_counts, p.depths = w->y_depths, p.colours = w->y_colours, p.ids = w->y_ids;
    }
    return p;
}

// Projects each facet along the depth axis, tests the grid points under its bounding rectangle and
// records a depth for each one hit. Lines are written only after all facets are done, since one
// line may be crossed by facets anywhere in the list.
bool stl_read_to_work_oriented(const std::vector<StlFacet>& facets, const StlCastPass& p)
{
    const int a = p.a, b = p.b, dp = p.depth;
    // Seeded inside out so that the first crossing sets both; they stay so when nothing is
    // crossed.
    p.max_corner[dp] = -999999999.9;
    p.min_corner[dp] = 999999999.9;
    std::vector<Crossing> found;
    for (const StlFacet& raw : facets) {
        const CastFacet f = prepare(raw, true);
        const double* P = f.tri;
        const double* Q = f.tri + 3;
        const double* R = f.tri + 6;
        work_loop_prog_inc();
        work_loop_prog_update(0);
        // Two vertices on one spot in the projection leave a segment, which covers no area of the
        // grid.
        if ((P[a] == Q[a] && P[b] == Q[b]) || (Q[a] == R[a] && Q[b] == R[b]) || (R[a] == P[a] && R[b] == P[b]))
            continue;
        // The facet runs along the lines and has no single depth on them; the plane formula below
        // would divide by zero.
        if (f.n[dp] == 0.0)
            continue;
        const double mina = std::min({P[a], Q[a], R[a]}), maxa = std::max({P[a], Q[a], R[a]});
        const double minb = std::min({P[b], Q[b], R[b]}), maxb = std::max({P[b], Q[b], R[b]});
        const double mind = std::min({P[dp], Q[dp], R[dp]}), maxd = std::max({P[dp], Q[dp], R[dp]});
        int32_t i0, i1, j0, j1;
        if (!index_range(mina, maxa, p.origin[a], p.pitch, p.last_a, &i0, &i1) ||
            !index_range(minb, maxb, p.origin[b], p.pitch, p.last_b, &j0, &j1))
            continue;
        // Plane constant: every point x of the facet's plane satisfies n . x = d.
        const double d = vec_dot(f.n, P);
        const double* ends[3][2] = {{P, Q}, {Q, R}, {R, P}};
        for (int32_t j = j0; j <= j1; ++j) {
            const double gb = j * p.pitch + p.origin[b];
            if (gb < minb || gb > maxb)
                continue;
            // A triangle is convex, so once a point inside it has been seen, the first miss ends
            // the row.
            bool inside_seen = false;
            for (int32_t i = i0; i <= i1; ++i) {
                const double ga = i * p.pitch + p.origin[a];
                double q[3] = {0, 0, 0};
                q[a] = ga, q[b] = gb;
                // The class tells where the point falls: 0 outside, 1 to 3 on vertex P, Q or R, 4
                // to 6 on edge PQ, QR or RP, and above that inside.
                const int32_t cls = (ga < mina || ga > maxa) ? 0 : geom_point_in_tri_proj_ex(f.tri, a, b, q);
                if (cls == 0) {
                    if (inside_seen)
                        break;
                    continue;
                }
                double z;
                if (cls <= 3) {
                    // Takes the vertex's own depth, without arithmetic, so all facets meeting
                    // there give the same value.
                    z = f.tri[3 * (cls - 1) + dp];
                } else if (cls <= 6) {
                    const double* E = ends[cls - 4][0];
                    const double* F = ends[cls - 4][1];
                    // Interpolates along the edge alone, so the facet's tilt plays no part. With
                    // depth 2 at E, 1 away, and depth 6 at F, 3 away, the result is (6 * 1 + 2 *
                    // 3) / 4 = 3. Equal depths are taken as they are, and a zero total distance
                    // does not reach the division.
                    const double de = std::hypot(ga - E[a], gb - E[b]), df = std::hypot(ga - F[a], gb - F[b]);
                    z = (E[dp] == F[dp] || de + df == 0.0) ? E[dp] : (F[dp] * de + E[dp] * df) / (de + df);
                    z = clamp(z, mind, maxd);
                } else {
                    // Solves the plane for the depth. On a steep facet the divisor is small and
                    // magnifies rounding, so the result is held between the facet's lowest and
                    // highest vertex.
                    z = clamp((d - f.n[a] * ga - f.n[b] * gb) / f.n[dp], mind, maxd);
                    inside_seen = true;
                }
                // The bits add up: a point on both the smallest a and the smallest b gets 1 + 4 =
                // 5, one clear of all four limits gets 0.
                const uint8_t flag = (uint8_t)((ga == mina ? 1 : 0) | (ga == maxa ? 2 : 0) | (gb == minb ? 4 : 0) |
                                               (gb == maxb ? 8 : 0));
                if (z > p.max_corner[dp])
                    p.max_corner[dp] = z;
                if (z < p.min_corner[dp])
                    p.min_corner[dp] = z;
                found.push_back({j * p.stride + i, flag, z});
            }
        }
        work_loop_pump();
    }
    // Each line takes its crossings in the order they were found.
    std::stable_sort(found.begin(), found.end(), [](const Crossing& x, const Crossing& y) { return x.line < y.line; });
    std::vector<double> v;
    std::vector<uint8_t> c;
    size_t at = 0;
    // One walk through the sorted crossings serves all lines, as both run by rising index. A line
    // without crossings is written only when it still holds something, which empties it.
    for (int32_t k = 0; k < p.line_count; ++k) {
        v.clear(), c.clear();
        for (; at < found.size() && found[at].line == k; ++at)
            v.push_back(found[at].depth), c.push_back(found[at].flag);
        if ((p.counts[k] != 0 || !v.empty()) && !put_line(p, k, v.data(), c.data(), (int32_t)v.size()))
            return false;
    }
    return true;
}

// Keeps one extreme depth per line instead of all crossings, so the order of the facets does not
// matter and gaps in the mesh only leave lines at their starting value.
bool stl_read_to_work(const std::vector<StlFacet>& facets, const StlCastPass& p, int32_t side)
{
    const int a = p.a, b = p.b, dp = p.depth;
    // The caller must have set the corner on this side beforehand, since every interval grows from
    // it. The opposite corner is moved here too and then follows the surface: for side -1 and a
    // box from 0 to 10, both corners start at 10 and the lower one sinks with each deeper
    // crossing.
    const double start = side < 0 ? p.max_corner[dp] : p.min_corner[dp];
    (side < 0 ? p.min_corner : p.max_corner)[dp] = start;
    // The grid's own end on the side where the intervals start; it stands in for depths that
    // cannot be believed.
    const double neutral = side < 0 ? p.last_depth * p.pitch + p.origin[dp] : p.origin[dp];
    // Both ends begin at the start, so a line that no facet covers ends up with an interval of no
    // length.
    std::vector<double> lo((size_t)p.line_count, start), hi((size_t)p.line_count, start);
    for (const StlFacet& raw : facets) {
        const CastFacet f = prepare(raw, false);
        work_loop_prog_inc();
        work_loop_prog_update(0);
        // Facets almost parallel to the lines are left out, as dividing by so small a component
        // would give meaningless depths.
        if (std::fabs(f.n[dp]) < 1e-8)
            continue;
        const double* P = f.tri;
        const double* Q = f.tri + 3;
        const double* R = f.tri + 6;
        const double mina = std::min({P[a], Q[a], R[a]}), maxa = std::max({P[a], Q[a], R[a]});
        const double minb = std::min({P[b], Q[b], R[b]}), maxb = std::max({P[b], Q[b], R[b]});
        const double mind = std::min({P[dp], Q[dp], R[dp]}), maxd = std::max({P[dp], Q[dp], R[dp]});
        int32_t i0, i1, j0, j1;
        if (!index_range(mina, maxa, p.origin[a], p.pitch, p.last_a, &i0, &i1) ||
            !index_range(minb, maxb, p.origin[b], p.pitch, p.last_b, &j0, &j1))
            continue;
        const double d = vec_dot(f.n, P);
        for (int32_t j = j0; j <= j1; ++j) {
            const double gb = j * p.pitch + p.origin[b];
            bool inside_seen = false;
            for (int32_t i = i0; i <= i1; ++i) {
                const double ga = i * p.pitch + p.origin[a];
                double q[3] = {0, 0, 0};
                q[a] = ga, q[b] = gb;
                const int32_t kind = geom_point_in_tri_proj(f.tri, a, b, q);
                if (kind < 1) {
                    if (inside_seen)
                        break;
                    continue;
                }
                if (kind == 3)
                    inside_seen = true;
                // The normal may come from the file and need not fit the vertices, so the depth
                // can miss the facet. For vertices between 2 and 4, a result of 7 is pulled back
                // to 4, while 9.5 is more than 5 beyond and becomes the neutral depth.
                double z = (d - f.n[a] * ga - f.n[b] * gb) / f.n[dp];
                if (z > maxd + 5.0 || z < mind - 5.0)
                    z = neutral;
                else
                    z = clamp(z, mind, maxd);
                const int32_t k = j * p.stride + i;
                // Side -1 keeps the lowest depth and side +1 the highest; the other end of the
                // interval stays at the start.
                if (side < 0 && z < lo[k]) {
                    lo[k] = z;
                    if (z < p.min_corner[dp])
                        p.min_corner[dp] = z;
                } else if (side > 0 && z > hi[k]) {
                    hi[k] = z;
                    if (z > p.max_corner[dp])
                        p.max_corner[dp] = z;
                }
            }
        }
        work_loop_pump();
    }
    const uint8_t c[2] = {0, 0};
    for (int32_t k = 0; k < p.line_count; ++k) {
        const double v[2] = {lo[k], hi[k]};
        if (!put_line(p, k, v, c, 2))
            return false;
    }
    return true;
}

void dexel_clear_inverted_lines(WorkModel* w, int32_t direction)
{
    const StlCastPass p = stl_cast_pass(w, direction == 2 ? 2 : direction == 1 ? 1 : 0);
    for (int32_t k = 0; k < p.line_count; ++k) {
        // Counts are of ends, not intervals, so 2 means a single interval. Ends 5, 3 are emptied;
        // 5, 5 stays.
        if (p.counts[k] != 2)
            continue;
        const double* v = dexel_line_depths(k, p.capacity, p.counts, p.depths);
        if (v[0] > v[1])
            put_line(p, k, nullptr, nullptr, 0);
    }
}

void dexel_clear_line_attributes(WorkModel* w)
{
    // Touches only colours and ids, never counts or depths, so the shape of all three families is
    // unchanged.
    for (int32_t family : {2, 0, 1}) {
        const StlCastPass p = stl_cast_pass(w, family);
        for (int32_t k = 0; k < p.line_count; ++k) {
            DexelLine line = dexel_line(k, p.capacity, p.counts, p.depths, p.colours, p.ids);
            for (int32_t j = 0; j < line.count; ++j)
                line.colours[j] = 0, line.ids[j] = 0;
        }
        work_loop_pump();
    }
}

int stl_import_target(WorkModel* t, const char* path, const WorkModel* w, int32_t mode)
{
    // The command line's one-time choice holds for this import only.
    const int32_t saved_coord = g_settings.import_coordinate;
    // The setting is changed for the length of the call because the import transform reads it;
    // Restore puts the old value back on every return below.
    if (g_import_coord_choice >= 0)
        g_settings.import_coordinate = g_import_coord_choice;
    g_import_coord_choice = -1;
    struct Restore {
        int32_t v;
        ~Restore() { g_settings.import_coordinate = v; }
    } restore{saved_coord};

    // The previous target is released before the name and the file are checked, so after a refused
    // import there is no target rather than an old one.
    if (t->coord_x)
        work_free(t);
    t->nx = 0;
    // The comparison model of the difference painting was made from the previous target.
    if (t == &g_target_work && g_diff_work.coord_x) {
        work_free(&g_diff_work);
        g_diff_work.nx = 0;
    }
    const size_t n = std::strlen(path);
    // Setting bit 0x20 turns a capital letter into its small one, so .STL and .stl both match. The
    // length is tested first, which keeps the indexes from going below zero.
    if (n < 4 || !(path[n - 4] == '.' && (path[n - 3] | 0x20) == 's' && (path[n - 2] | 0x20) == 't' &&
                   (path[n - 1] | 0x20) == 'l'))
        return ZEV_DAMAGED;
    if (!w || w->nx <= 0)
        return ZEV_DAMAGED;
    // The target needs its own placement before stl_import_xform_set(t) below, which takes the
    // transform from it.
    std::memcpy(t->orient, w->orient, sizeof t->orient);
    std::memcpy(t->origin, w->origin, sizeof t->origin);
    std::memcpy(t->inv_orient, w->inv_orient, sizeof t->inv_orient);
    std::memcpy(t->neg_origin, w->neg_origin, sizeof t->neg_origin);
    t->pitch = w->pitch;
    std::vector<StlFacet> facets;
    double box_min[3], box_max[3];
    // A model beyond the reach of a program's positions is damaged data, as a stock would be.
    if (stl_read_model(path, kNoOffset, false, &facets, box_min, box_max) <= 0 || !mesh_in_range(facets))
        return ZEV_DAMAGED;

    double grid_lo[3], grid_hi[3];
    int32_t mx, my, mz;
    work_make_margin_grid(w, t, grid_lo, grid_hi, &mx, &my, &mz);
    std::memcpy(t->grid_min, grid_lo, sizeof grid_lo);
    t->pitch = w->pitch;
    work_init_grid_one_block(t);
    const int32_t rc = work_alloc(t);
    if (rc != 1)
        return fail(t, rc);

    progress_begin(path, mode, facets.size());
    std::memset(t->face_flags, 1, 6);
    // A direction cast starts its intervals from these corners; a standard cast seeds its own.
    if (mode != 0) {
        std::memcpy(t->mat_min, grid_lo, sizeof grid_lo);
        std::memcpy(t->mat_max, grid_hi, sizeof grid_hi);
    }
    // The transform is global, so it is active around the cast only and is reset before the
    // outcome is looked at.
    stl_import_xform_set(t);
    const bool cast = mode == 0 ? cast_standard(t, facets) : cast_direction(t, facets, mode);
    stl_import_xform_reset();
    int32_t result = -1;
    {
        const AgreementText agreeing;
        if (cast)
            result = mode == 0 ? complete_families(t, true) : complete_from_direction(t, mode) ? 1 : -1;
    }
    // A stop by the user (-3) is reported as ZEV_DAMAGED, every other failure here as -1.
    if (result != 1)
        return fail(t, result == -3 ? ZEV_DAMAGED : -1);
    zev_finish_read(t);
    return 1;
}

int stl_stock_read(WorkModel* w, const char* path, const double placement[12], double pitch, int direction)
{
    // Marks the work as empty from the outset, so the early returns below need not do it.
    w->nx = 0;
    double placed[12];
    if (g_work_coord_mode == 0) {
        double raw[12];
        std::memcpy(raw, placement, sizeof raw);
        // The result can be ignored: raw keeps the caller's placement unless the file was read in
        // full.
        work_read_place_matrix(raw);
        work_clean_placement(raw, placed);
    } else {
        std::memcpy(placed, g_work_place_matrix, 9 * sizeof(double));
        std::memcpy(placed + 9, g_work_place_offset, 3 * sizeof(double));
    }
    if (!std::isfinite(pitch) || pitch <= 0.0 || direction < -3 || direction > 3)
        return ZEV_DAMAGED;
    // The grid is sized from the mesh as it is cast: scaled and mirrored by the read settings.
    // Its size is judged before the mesh itself is held.
    double box_min[3], box_max[3];
    // The facets read for the box are released when this returns, and the file is read again for
    // the cast once the grid has been accepted and allocated.
    if (stl_read_bounds(stl_get_type(path), path, box_max, box_min) <= 0)
        return ZEV_DAMAGED;
    if (!work_coords_in_range(box_min, 3) || !work_coords_in_range(box_max, 3))
        return WORK_OUT_OF_RANGE;

    // Grid: from the box minimum (whole numbers in the standard mode), enough coordinates to
    // reach the box maximum; a negative direction ends the grid exactly at the maximum.
    int32_t counts[3];
    double corner[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = direction == 0 ? std::floor(box_min[i]) : box_min[i];
        // For a box from 0.3 to 10.2 at pitch 0.5, the standard mode starts at 0 and needs
        // ceil(20.4) + 1 = 22 points, the last at 10.5. The count is tested as a double, since
        // converting one too large for int32_t is undefined. A flat box would give 1 point and
        // gets 2.
        const double n = std::ceil((box_max[i] - corner[i]) / pitch) + 1.0;
        if (!(n <= (double)INT32_MAX))
            return ZEV_DAMAGED;
        counts[i] = n < 2.0 ? 2 : (int32_t)n;
    }
    if (direction < 0) {
        const int axis = -direction - 1;
        // In the same box a negative direction has 21 points, so the corner moves to 10.2 - 20 *
        // 0.5 = 0.2: the last point falls on the maximum and the first a little below the minimum.
        corner[axis] = box_max[axis] - (counts[axis] - 1) * pitch;
    }
    std::memcpy(w->orient, placed, 9 * sizeof(double));
    std::memcpy(w->origin, placed + 9, 3 * sizeof(double));
    w->nx = counts[0], w->ny = counts[1], w->nz = counts[2];
    w->pitch = pitch;
    std::memcpy(w->grid_min, corner, sizeof corner);
    // Judged before work_alloc, so a stock out of range costs no memory.
    if (!work_stock_in_range(w))
        return fail(w, WORK_OUT_OF_RANGE);
    work_init_grid(w);
    const int32_t rc = work_alloc(w);
    if (rc != 1)
        return fail(w, rc);
    std::vector<StlFacet> facets;
    double raw_min[3], raw_max[3];
    if (stl_read_model(path, kNoOffset, false, &facets, raw_min, raw_max) <= 0)
        return fail(w, ZEV_DAMAGED);

    progress_begin(path, direction, facets.size());
    std::memset(w->face_flags, 1, 6);
    if (direction != 0) {
        std::memcpy(w->mat_min, box_min, sizeof box_min);
        std::memcpy(w->mat_max, box_max, sizeof box_max);
    }
    // No import transform is set for a stock: prepare then applies only the scale and mirror, the
    // same as stl_read_bounds did when the grid was sized.
    const bool cast = direction == 0 ? cast_standard(w, facets) : cast_direction(w, facets, direction);
    int32_t result = -1;
    {
        const AgreementText agreeing;
        if (cast)
            result = direction == 0 ? complete_families(w, false)
                                    : complete_from_direction(w, direction) ? 1 : -1;
    }
    if (result != 1)
        return fail(w, result == -3 ? ZEV_DAMAGED : -1);
    // Replaces the corners left by the cast with the bounds of the finished lines, which the steps
    // after the cast may have changed.
    work_material_bounds(w, w->mat_min, w->mat_max);
    return 1;
}
