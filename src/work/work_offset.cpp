#include "work/work_offset.h"

#include "work/dexel.h"
#include "work/loop_hooks.h"
#include "work/work_offset_trim.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

int32_t g_offset_mode = OFFSET_NORMAL;

namespace {

enum { AX = 0, AY = 1, AZ = 2 };

// One family of a work seen along its axis t with in-plane axes u, v: line (i, j) has index
// j*nu + i.
struct Fam {
    int32_t stride;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
    int32_t t, u, v;
    int32_t nu, nv, nt;
};

Fam fam(const WorkModel* w, int32_t axis)
{
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
    switch (axis) {
    case AX:
        return {w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids, axis, u, v,
                n[u], n[v], n[axis]};
    case AY:
        return {w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids, axis, u, v,
                n[u], n[v], n[axis]};
    default:
        return {w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids, axis, u, v,
                n[u], n[v], n[axis]};
    }
}

const double* coords(const WorkModel* w, int32_t axis)
{
    return axis == AX ? w->coord_x : axis == AY ? w->coord_y : w->coord_z;
}

int32_t count_along(const WorkModel* w, int32_t axis)
{
    return axis == AX ? w->nx : axis == AY ? w->ny : w->nz;
}

// Destination lines are edited under striped locks: a kernel reads, changes and stores one
// line at a time, so two rows never interleave their edits of one line.
std::mutex g_line_locks[1024];

std::mutex& lock_of(int32_t axis, int32_t k)
{
    return g_line_locks[((uint32_t)k * 3u + (uint32_t)axis) & 1023u];
}

// A destination line being edited: its values, and zero colours and ids for storing.
struct Edit {
    std::vector<double> d;
    std::vector<uint8_t> zero_c;
    std::vector<int32_t> zero_id;
    int32_t n = 0;

    void read(const Fam& f, int32_t k)
    {
        const size_t room = (size_t)std::max(f.counts[k], 0) + 2;
        if (d.size() < room)
            d.resize(room);
        dexel_get_ray_depths(k, f.stride, f.counts, f.depths, d.data(), &n);
    }
    void room()
    {
        if (d.size() < (size_t)n + 2)
            d.resize((size_t)n + 2);
    }
    void add(double a, double b)
    {
        room();
        dexel_add_interval_depths(d.data(), &n, a, b);
    }
    void cut(double a, double b)
    {
        room();
        dexel_cut_interval_depths(d.data(), &n, a, b);
    }
    // Only the outermost values: a chord always reaches into [lo, hi].
    void clamp(double lo, double hi)
    {
        if (n < 2)
            return;
        if (d[0] < lo)
            d[0] = lo;
        if (d[n - 1] > hi)
            d[n - 1] = hi;
    }
    bool store(const Fam& f, int32_t k)
    {
        if (zero_c.size() < (size_t)n) {
            zero_c.assign((size_t)n, 0);
            zero_id.assign((size_t)n, 0);
        }
        return dexel_put_ray(k, f.stride, f.counts, f.depths, f.colours, f.ids, d.data(),
                             zero_c.data(), zero_id.data(), n);
    }
};

thread_local Edit t_edit;

// Raised when a destination line could not be stored for want of memory.
std::atomic<bool> g_store_failed{false};

// Edits destination line k of family f: change(edit) under the line's lock, then stores it.
template <typename Change>
void edit_line(const Fam& f, int32_t k, Change change)
{
    std::lock_guard<std::mutex> lock(lock_of(f.t, k));
    Edit& e = t_edit;
    e.read(f, k);
    change(e);
    // Storing the same values with colour 0 and id 0 over ends that already carry them would
    // change nothing: most chords fall inside material that earlier chords made.
    const DexelLine now = dexel_line(k, f.stride, f.counts, f.depths, f.colours, f.ids);
    if (now.count == e.n && (e.n == 0 || std::memcmp(now.depths, e.d.data(), (size_t)e.n * sizeof(double)) == 0)) {
        bool plain = true;
        for (int32_t v = 0; v < now.count && plain; v++)
            plain = now.colours[v] == 0 && now.ids[v] == 0;
        if (plain)
            return;
    }
    if (!e.store(f, k))
        g_store_failed = true;
}

// Runs row(j) for every row j of source lines (nv rows of nu lines), in batches on the pool;
// after each batch the progress advances by its lines and the busy pump runs. false when the
// user asks to stop.
template <typename Row>
bool for_rows(const Fam& src, Row row)
{
    // Each task takes a run of neighbouring rows, so that two tasks rarely edit one line.
    const int32_t run = 8;
    const int32_t tasks = std::max<int32_t>(1, dexel_pool_cores());
    const int32_t batch = run * tasks;
    for (int32_t j0 = 0; j0 < src.nv; j0 += batch) {
        const int32_t count = std::min(batch, src.nv - j0);
        work_loop_parallel((count + run - 1) / run, [&](int32_t t) {
            for (int32_t j = j0 + t * run; j < std::min(j0 + (t + 1) * run, j0 + count); j++)
                row(j);
        });
        work_loop_prog_add((int64_t)count * src.nu);
        work_loop_prog_update(0);
        work_loop_pump();
        if (work_loop_stop_requested())
            return false;
    }
    return true;
}

// The source line's values (a view into the source; the source is only read).
struct SrcLine {
    const double* d;
    int32_t n;
};

SrcLine src_line(const Fam& f, int32_t k)
{
    return {dexel_line_depths(k, f.stride, f.counts, f.depths), f.counts[k]};
}

// The first level from trunc(v / p) and the last to ceil(v / p), v measured from the grid
// minimum, clamped to the levels 0 .. last in double before they become integers: a value beyond
// the grid reaches its last level, one that is no number none (first above last).
int32_t level_lo(double v, double p, int32_t last)
{
    const double k = std::trunc(v / p);
    if (std::isnan(k) || k > (double)last)
        return last + 1;
    return k < 0.0 ? 0 : (int32_t)k;
}

int32_t level_hi(double v, double p, int32_t last)
{
    const double k = std::ceil(v / p);
    if (std::isnan(k) || k < 0.0)
        return -1;
    return k > (double)last ? last : (int32_t)k;
}

// Calls reach(off, pos) for the offsets off from -n to n whose position pos = base + off lies on
// a grid of count positions, base being the source position plus the margin. The bounds are taken
// in 64 bits before they become integers, so that any count of cells a caller passes (beyond the
// grid, or below zero: none) keeps to the grid's lines and costs no more than the grid.
template <typename Reach>
void for_reach(int64_t base, int32_t n, int32_t count, Reach reach)
{
    const int64_t lo = std::max<int64_t>(-(int64_t)n, -base);
    const int64_t hi = std::min<int64_t>(n, count - 1 - base);
    for (int64_t off = lo; off <= hi; off++)
        reach((int32_t)off, (int32_t)(base + off));
}

// Whether a position, source position plus margin, lies on a grid of count positions.
bool on_grid(int64_t pos, int32_t count)
{
    return pos >= 0 && pos < count;
}

// A count of cells taken in double (trunc or ceil of a margin over the pitch) as an integer,
// clamped to 0 .. limit before the conversion: one that is no number reaches no cell.
int32_t clamp_cells(double cells, int32_t limit)
{
    if (!(cells > 0.0))
        return 0;
    return cells < (double)limit ? (int32_t)cells : limit;
}

// A source value that is no number reaches nowhere.
bool finite_pair(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// Ball growth of F into F (Normal) and its clamped form (m = 0, every written line clamped).
bool ball_same(const WorkModel* src, int32_t axis, int32_t n, double r, WorkModel* dst,
               int32_t m, bool clamped)
{
    const Fam s = fam(src, axis), d = fam(dst, axis);
    const double p = src->pitch;
    const double* ct = coords(dst, axis);
    const double lo = ct[0] - 0.1, hi = ct[d.nt - 1] + 0.1;
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            if (line.n < 2)
                continue;
            for_reach((int64_t)j + m, n, d.nv, [&](int32_t dv_off, int32_t jd) {
                for_reach((int64_t)i + m, n, d.nu, [&](int32_t du_off, int32_t id) {
                    const double du = du_off * p, dv = dv_off * p;
                    const double h2 = r * r - du * du - dv * dv;
                    if (!(h2 >= 0.0))
                        return;
                    const double h = std::sqrt(h2);
                    edit_line(d, jd * d.nu + id, [&](Edit& e) {
                        for (int32_t v = 0; v + 1 < line.n; v += 2)
                            if (finite_pair(line.d[v], line.d[v + 1]))
                                e.add(line.d[v] - h, line.d[v + 1] + h);
                        if (clamped)
                            e.clamp(lo, hi);
                    });
                });
            });
        }
    });
}

// Chords from F's intervals into a crossing family G (cross_u: G = u family, positions along v;
// cross_v: G = v family, positions along u). horizon: only levels inside the interval, no dt.
bool ball_cross(const WorkModel* src, int32_t axis, bool to_u, int32_t n, double r,
                WorkModel* dst, int32_t m, bool clamped, bool horizon)
{
    const Fam s = fam(src, axis);
    const Fam g = fam(dst, to_u ? s.u : s.v);
    const double p = src->pitch;
    const double* ct = coords(dst, s.t);
    const double gt = ct[0];
    const int32_t last_t = count_along(dst, s.t) - 1;
    const double* cg = coords(dst, g.t);
    const double lo = cg[0] - 0.1, hi = cg[g.nt - 1] + 0.1;
    const double* cw = coords(dst, to_u ? s.u : s.v);
    const int32_t n_pos = count_along(dst, to_u ? s.v : s.u);
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            // The chord's centre: the source line's own coordinate along G's axis.
            const int64_t at = (int64_t)(to_u ? i : j) + m;
            if (!on_grid(at, count_along(dst, to_u ? s.u : s.v)))
                continue;
            const double c = cw[at];
            const int32_t own = to_u ? j : i;
            for (int32_t v = 0; v + 1 < line.n; v += 2) {
                const double a = line.d[v], b = line.d[v + 1];
                if (!finite_pair(a, b))
                    continue;
                const int32_t k0 = level_lo(a - r - gt, p, last_t);
                const int32_t k1 = level_hi(b + r - gt, p, last_t);
                for (int32_t k = k0; k <= k1; k++) {
                    const double zk = ct[k];
                    if (horizon && !(a <= zk && zk <= b))
                        continue;
                    const double dt = zk < a ? a - zk : zk > b ? zk - b : 0.0;
                    for_reach((int64_t)own + m, n, n_pos, [&](int32_t off, int32_t pos) {
                        const double dw = off * p;
                        const double h2 = horizon ? r * r - dw * dw : r * r - dw * dw - dt * dt;
                        if (!(h2 >= 0.0))
                            return;
                        const double h = std::sqrt(h2);
                        // u family line at (pos along v, level k); v family at (level k, pos).
                        const int32_t kg = to_u ? k * g.nu + pos : pos * g.nu + k;
                        edit_line(g, kg, [&](Edit& e) {
                            e.add(c - h, c + h);
                            if (clamped)
                                e.clamp(lo, hi);
                        });
                    });
                }
            }
        }
    });
}

// Shrinking: balls of radius |r| removed around every value of F, in F itself and in the
// crossing families (to_u / to_v), on a grid equal to the source's.
bool shrink(const WorkModel* src, int32_t axis, int32_t target, int32_t n, double r,
            WorkModel* dst)
{
    const Fam s = fam(src, axis);
    const double p = src->pitch;
    const double ar = std::fabs(r);
    if (target == 0) {
        const Fam d = fam(dst, axis);
        return for_rows(s, [&](int32_t j) {
            for (int32_t i = 0; i < s.nu; i++) {
                const SrcLine line = src_line(s, j * s.nu + i);
                if (line.n < 1)
                    continue;
                for_reach(j, n, d.nv, [&](int32_t dv_off, int32_t jd) {
                    for_reach(i, n, d.nu, [&](int32_t du_off, int32_t id) {
                        const double du = du_off * p, dv = dv_off * p;
                        const double h2 = r * r - du * du - dv * dv;
                        if (!(h2 > 0.0))
                            return;
                        const double h = std::sqrt(h2);
                        edit_line(d, jd * d.nu + id, [&](Edit& e) {
                            for (int32_t v = 0; v < line.n && e.n > 0; v++)
                                if (std::isfinite(line.d[v]))
                                    e.cut(line.d[v] - h, line.d[v] + h);
                        });
                    });
                });
            }
        });
    }
    const bool to_u = target == 1;
    const Fam g = fam(dst, to_u ? s.u : s.v);
    const double* ct = coords(dst, s.t);
    const double gt = ct[0];
    const int32_t last_t = count_along(dst, s.t) - 1;
    const double* cw = coords(dst, to_u ? s.u : s.v);
    const int32_t n_pos = count_along(dst, to_u ? s.v : s.u);
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            const int32_t at = to_u ? i : j;
            if (!on_grid(at, count_along(dst, to_u ? s.u : s.v)))
                continue;
            const double c = cw[at];
            const int32_t own = to_u ? j : i;
            for (int32_t v = 0; v < line.n; v++) {
                const double dval = line.d[v];
                if (!std::isfinite(dval))
                    continue;
                const int32_t k0 = level_lo(dval - ar - gt, p, last_t);
                const int32_t k1 = level_hi(dval + ar - gt, p, last_t);
                for (int32_t k = k0; k <= k1; k++) {
                    const double dz = ct[k] - dval;
                    for_reach(own, n, n_pos, [&](int32_t off, int32_t pos) {
                        const double dw = off * p;
                        const double h2 = r * r - dw * dw - dz * dz;
                        if (!(h2 > 0.0))
                            return;
                        const double h = std::sqrt(h2);
                        const int32_t kg = to_u ? k * g.nu + pos : pos * g.nu + k;
                        edit_line(g, kg, [&](Edit& e) {
                            if (e.n > 0)
                                e.cut(c - h, c + h);
                        });
                    });
                }
            }
        }
    });
}

} // namespace

bool offset_shrink_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return shrink(src, family, 0, n, r, dst);
}

bool offset_shrink_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return shrink(src, family, 1, n, r, dst);
}

bool offset_shrink_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return shrink(src, family, 2, n, r, dst);
}

bool offset_ball_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_same(src, family, n, r, dst, n, false);
}

bool offset_ball_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_cross(src, family, true, n, r, dst, n, false, false);
}

bool offset_ball_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_cross(src, family, false, n, r, dst, n, false, false);
}

bool offset_clamped_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_same(src, family, n, r, dst, 0, true);
}

bool offset_clamped_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_cross(src, family, true, n, r, dst, 0, true, false);
}

bool offset_clamped_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    return ball_cross(src, family, false, n, r, dst, 0, true, false);
}

bool offset_z_same(const WorkModel* src, int32_t n, double r, WorkModel* dst)
{
    const Fam s = fam(src, AZ), d = fam(dst, AZ);
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            if (line.n < 2)
                continue;
            if (!on_grid((int64_t)i + n, d.nu) || !on_grid((int64_t)j + n, d.nv))
                continue;
            edit_line(d, (j + n) * d.nu + i + n, [&](Edit& e) {
                for (int32_t v = 0; v + 1 < line.n; v += 2)
                    e.add(line.d[v] - r, line.d[v + 1] + r);
            });
        }
    });
}

bool offset_z_copy(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst)
{
    const Fam s = fam(src, family), d = fam(dst, family);
    const bool level_is_u = s.u == AZ;  // Y lines: (z, x); X lines: (y, z)
    const int32_t levels = level_is_u ? d.nu : d.nv;
    const int32_t q = clamp_cells(std::trunc(r / src->pitch), levels);
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            const int64_t id0 = (int64_t)i + n, jd0 = (int64_t)j + n;
            if (line.n < 2 || !(level_is_u ? on_grid(jd0, d.nv) : on_grid(id0, d.nu)))
                continue;
            for_reach(level_is_u ? id0 : jd0, q, levels, [&](int32_t dq, int32_t level) {
                if (dq == 0)
                    return;
                const int32_t id = level_is_u ? level : (int32_t)id0;
                const int32_t jd = level_is_u ? (int32_t)jd0 : level;
                edit_line(d, jd * d.nu + id, [&](Edit& e) {
                    for (int32_t v = 0; v + 1 < line.n; v += 2)
                        e.add(line.d[v], line.d[v + 1]);
                });
            });
        }
    });
}

bool offset_horizon_same_z(const WorkModel* src, int32_t n, double r, WorkModel* dst)
{
    const Fam s = fam(src, AZ), d = fam(dst, AZ);
    const double p = src->pitch;
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            if (line.n < 2)
                continue;
            for_reach((int64_t)j + n, n, d.nv, [&](int32_t dv_off, int32_t jd) {
                for_reach((int64_t)i + n, n, d.nu, [&](int32_t du_off, int32_t id) {
                    const double du = du_off * p, dv = dv_off * p;
                    if (!(du * du + dv * dv <= r * r))
                        return;
                    edit_line(d, jd * d.nu + id, [&](Edit& e) {
                        for (int32_t v = 0; v + 1 < line.n; v += 2)
                            e.add(line.d[v], line.d[v + 1]);
                    });
                });
            });
        }
    });
}

bool offset_horizon_z_cross(const WorkModel* src, int32_t to_family, int32_t n, double r,
                            WorkModel* dst)
{
    // From Z lines (u = X, v = Y): X lines are the u family, Y lines the v family.
    return ball_cross(src, AZ, to_family == AX, n, r, dst, n, false, true);
}

bool offset_horizon_same_side(const WorkModel* src, int32_t family, int32_t n, double r,
                              WorkModel* dst)
{
    const Fam s = fam(src, family), d = fam(dst, family);
    const double p = src->pitch;
    const bool horizontal_is_u = s.v == AZ;  // X lines: (y, z); Y lines: (z, x)
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            if (line.n < 2)
                continue;
            const int64_t id0 = (int64_t)i + n, jd0 = (int64_t)j + n;
            if (!(horizontal_is_u ? on_grid(jd0, d.nv) : on_grid(id0, d.nu)))
                continue;
            for_reach(horizontal_is_u ? id0 : jd0, n, horizontal_is_u ? d.nu : d.nv, [&](int32_t off, int32_t pos) {
                const double dw = off * p;
                const double h2 = r * r - dw * dw;
                if (!(h2 >= 0.0))
                    return;
                const double h = std::sqrt(h2);
                const int32_t id = horizontal_is_u ? pos : (int32_t)id0;
                const int32_t jd = horizontal_is_u ? (int32_t)jd0 : pos;
                edit_line(d, jd * d.nu + id, [&](Edit& e) {
                    for (int32_t v = 0; v + 1 < line.n; v += 2)
                        e.add(line.d[v] - h, line.d[v + 1] + h);
                });
            });
        }
    });
}

bool offset_horizon_side_cross(const WorkModel* src, int32_t family, int32_t n, double r,
                               WorkModel* dst)
{
    // X lines (y, z) write Y lines (z, x) at z + n; Y lines (z, x) write X lines (y, z) at z + n.
    const Fam s = fam(src, family);
    const int32_t to = family == AX ? AY : AX;
    const Fam g = fam(dst, to);
    const double p = src->pitch;
    const double* ct = coords(dst, family);
    const double gt = ct[0];
    const int32_t last = count_along(dst, family) - 1;
    const double* cc = coords(dst, to);
    return for_rows(s, [&](int32_t j) {
        for (int32_t i = 0; i < s.nu; i++) {
            const SrcLine line = src_line(s, j * s.nu + i);
            // X line: i = y, j = z; Y line: i = z, j = x.
            const int64_t level64 = (int64_t)(family == AX ? j : i) + n;
            const int64_t across = (int64_t)(family == AX ? i : j) + n;
            if (!on_grid(level64, dst->nz) || !on_grid(across, family == AX ? dst->ny : dst->nx))
                continue;
            const int32_t level = (int32_t)level64;
            const double c = cc[across];
            for (int32_t v = 0; v + 1 < line.n; v += 2) {
                const double a = line.d[v], b = line.d[v + 1];
                const int32_t k0 = level_lo(a - r - gt, p, last);
                const int32_t k1 = level_hi(b + r - gt, p, last);
                for (int32_t k = k0; k <= k1; k++) {
                    const double xk = ct[k];
                    double h = r;
                    if (!(a <= xk && xk <= b)) {
                        const double dt = xk < a ? a - xk : xk - b;
                        if (!(dt < r))
                            continue;
                        h = std::sqrt(r * r - dt * dt);
                    }
                    // Y line (z = level, x = k): index k*nz + level; X line (y = k, z = level):
                    // index level*ny + k.
                    const int32_t kg = to == AY ? k * g.nu + level : level * g.nu + k;
                    edit_line(g, kg, [&](Edit& e) { e.add(c - h, c + h); });
                }
            }
        }
    });
}

bool work_copy_into_larger(const WorkModel* source, int32_t m, WorkModel* destination)
{
    bool ok = true;
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    for (int32_t axis : {AZ, AX, AY}) {
        const Fam s = fam(source, axis), t = fam(destination, axis);
        for (int32_t j = 0; j < s.nv; j++)
            for (int32_t i = 0; i < s.nu; i++) {
                const int32_t k = j * s.nu + i;
                const int32_t count = s.counts[k];
                const int32_t kd = (j + m) * t.nu + i + m;
                if (count <= 0 && t.counts[kd] == 0)
                    continue;
                const size_t room = (size_t)std::max(count, 0) + 1;
                if (d.size() < room) {
                    d.resize(room);
                    c.resize(room);
                    id.resize(room);
                }
                int32_t got = 0;
                dexel_get_ray(k, s.stride, s.counts, s.depths, s.colours, s.ids, d.data(),
                              c.data(), id.data(), &got);
                ok = dexel_put_ray(kd, t.stride, t.counts, t.depths, t.colours, t.ids, d.data(),
                                   c.data(), id.data(), got) && ok;
            }
    }
    return ok;
}

int32_t work_offset(const WorkModel* src, int32_t n, int32_t mode, double r, WorkModel* dst)
{
    g_store_failed = false;
    bool go = true;
    auto run = [&](bool step) { go = go && step; };
    if (r <= 0.0) {
        for (int32_t f : {AZ, AY, AX}) {
            run(go && offset_shrink_same(src, f, n, r, dst));
            run(go && offset_shrink_cross_u(src, f, n, r, dst));
            run(go && offset_shrink_cross_v(src, f, n, r, dst));
        }
    } else if (mode == OFFSET_NORMAL) {
        for (int32_t f : {AZ, AY, AX}) {
            run(go && offset_ball_same(src, f, n, r, dst));
            run(go && offset_ball_cross_u(src, f, n, r, dst));
            run(go && offset_ball_cross_v(src, f, n, r, dst));
        }
    } else if (mode == OFFSET_Z) {
        run(go && offset_z_same(src, n, r, dst));
        run(go && offset_z_copy(src, AY, n, r, dst));
        run(go && offset_z_copy(src, AX, n, r, dst));
        if (go && !work_offset_fill_xy_from_z(dst))
            g_store_failed = true;
    } else {
        run(go && offset_horizon_same_z(src, n, r, dst));
        run(go && offset_horizon_z_cross(src, AX, n, r, dst));
        run(go && offset_horizon_z_cross(src, AY, n, r, dst));
        run(go && offset_horizon_same_side(src, AY, n, r, dst));
        run(go && offset_horizon_side_cross(src, AY, n, r, dst));
        run(go && offset_horizon_same_side(src, AX, n, r, dst));
        run(go && offset_horizon_side_cross(src, AX, n, r, dst));
        if (go && !work_offset_fill_z_from_xy(dst))
            g_store_failed = true;
    }
    if (!go)
        return OFFSET_STOPPED;
    if (!work_close_small_gaps(dst))
        g_store_failed = true;
    return g_store_failed ? OFFSET_NO_MEMORY : OFFSET_DONE;
}

int32_t work_offset_for_difference(const WorkModel* src, int32_t n, double r, WorkModel* dst)
{
    g_store_failed = false;
    bool go = true;
    for (int32_t f : {AZ, AY, AX}) {
        if (r > 0.0) {
            go = go && offset_clamped_same(src, f, n, r, dst);
            go = go && offset_clamped_cross_u(src, f, n, r, dst);
            go = go && offset_clamped_cross_v(src, f, n, r, dst);
        } else {
            go = go && offset_shrink_same(src, f, n, r, dst);
            go = go && offset_shrink_cross_u(src, f, n, r, dst);
            go = go && offset_shrink_cross_v(src, f, n, r, dst);
        }
    }
    if (!go)
        return OFFSET_STOPPED;
    if (!work_close_small_gaps(dst))
        g_store_failed = true;
    return g_store_failed ? OFFSET_NO_MEMORY : OFFSET_DONE;
}

int32_t work_offset_cells(double r, double pitch, int32_t limit)
{
    return clamp_cells(std::ceil(std::fabs(r) / pitch), limit);
}

int32_t work_offset_make(const WorkModel* src, double r, int32_t mode, WorkModel* dst)
{
    if (r == 0.0 || src->nx <= 0)
        return OFFSET_NOTHING;
    const double cells = std::ceil(std::fabs(r) / src->pitch);
    // An offset wider than the grid could hold is refused like a grid too large to allocate.
    if (!(cells < 1e6))
        return WORK_ALLOC_BAD_GRID;
    const int32_t n = (int32_t)cells;
    const int32_t m = r > 0.0 ? n : 0;
    std::memcpy(dst->orient, src->orient, sizeof dst->orient);
    std::memcpy(dst->origin, src->origin, sizeof dst->origin);
    std::memcpy(dst->inv_orient, src->inv_orient, sizeof dst->inv_orient);
    for (int a = 0; a < 3; a++) {
        dst->neg_origin[a] = src->neg_origin[a];
        dst->grid_min[a] = src->grid_min[a] - m * src->pitch;
    }
    dst->placed = src->placed;
    dst->pitch = src->pitch;
    const int64_t counts[3] = {(int64_t)src->nx + 2 * m, (int64_t)src->ny + 2 * m,
                               (int64_t)src->nz + 2 * m};
    for (int64_t c : counts)
        if (c > INT32_MAX)
            return WORK_ALLOC_BAD_GRID;
    dst->nx = (int32_t)counts[0];
    dst->ny = (int32_t)counts[1];
    dst->nz = (int32_t)counts[2];
    if (!work_stock_in_range(dst)) {
        dst->nx = 0;
        return WORK_OUT_OF_RANGE;
    }
    dst->slot_count = src->slot_count;
    work_init_grid(dst);
    const int32_t alloc = work_alloc(dst);
    if (alloc < 0) {
        dst->nx = 0;
        return alloc;
    }
    int32_t result = OFFSET_NO_MEMORY;
    if (work_copy_into_larger(src, m, dst))
        result = work_offset(src, n, mode, r, dst);
    if (result != OFFSET_DONE) {
        work_free(dst);
        dst->nx = 0;
    }
    return result;
}
