// Test fixture: works built line by line from an analytic solid (the grid's box minus balls), so
// that the three families agree without the cutting code. Header-only, shared with tests/view.
#pragma once

#include "work/dexel.h"
#include "work/work.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

struct FixtureBall {
    double c[3];
    double r;
    uint8_t colour;  // colour byte of the ends the ball makes
    int32_t id;      // NC line id of those ends
};

struct FixtureEnd {
    double v;
    uint8_t colour;
    int32_t id;
};

// Material of the line along `axis` through the other two coordinates: [lo, hi] minus the balls.
inline std::vector<FixtureEnd> fixture_line(int axis, double u, double v, double lo, double hi,
                                            const std::vector<FixtureBall>& balls)
{
    std::vector<FixtureEnd> ends = {{lo, 0, 0}, {hi, 0, 0}};
    for (const FixtureBall& b : balls) {
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        double p[3];
        p[a1] = u, p[a2] = v;
        double d2 = (p[a1] - b.c[a1]) * (p[a1] - b.c[a1]) + (p[a2] - b.c[a2]) * (p[a2] - b.c[a2]);
        if (d2 >= b.r * b.r)
            continue;
        double h = std::sqrt(b.r * b.r - d2);
        double a = b.c[axis] - h, e = b.c[axis] + h;
        std::vector<FixtureEnd> out;
        for (size_t k = 0; k + 1 < ends.size(); k += 2) {
            FixtureEnd s = ends[k], t = ends[k + 1];
            if (t.v <= a || s.v >= e) {
                out.push_back(s), out.push_back(t);
                continue;
            }
            if (s.v < a)
                out.push_back(s), out.push_back({a, b.colour, b.id});
            if (t.v > e)
                out.push_back({e, b.colour, b.id}), out.push_back(t);
        }
        ends.swap(out);
    }
    return ends;
}

// Grid coordinates n per axis from gmin with the pitch; one undo slot; identity placement.
inline bool fixture_make_work(WorkModel* w, int nx, int ny, int nz, double pitch, const double gmin[3],
                              const std::vector<FixtureBall>& balls)
{
    *w = WorkModel{};
    for (int i = 0; i < 9; ++i)
        w->orient[i] = (i % 4 == 0) ? 1.0 : 0.0;
    w->nx = nx, w->ny = ny, w->nz = nz;
    w->pitch = pitch;
    for (int a = 0; a < 3; ++a)
        w->grid_min[a] = gmin[a];
    w->slot_count = 1;
    work_init_grid(w);
    if (work_alloc(w) != 1)
        return false;
    work_update_placed(w);
    const double* c[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int n[3] = {nx, ny, nz};
    struct Fam { int axis; int32_t lines; int32_t* counts; double* d; uint8_t* col; int32_t* ids; };
    const Fam fams[3] = {{2, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids},
                         {0, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids},
                         {1, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids}};
    for (const Fam& f : fams) {
        // Z lines: index y*nx + x; X lines: z*ny + y; Y lines: x*nz + z.
        const int a1 = f.axis == 2 ? 0 : f.axis == 0 ? 1 : 2;  // fast index
        const int a2 = f.axis == 2 ? 1 : f.axis == 0 ? 2 : 0;  // slow index
        for (int s = 0; s < n[a2]; ++s)
            for (int q = 0; q < n[a1]; ++q) {
                double u = c[a1][q], v = c[a2][s];
                // fixture_line takes the coordinates of axes axis+1 and axis+2.
                double cu = ((f.axis + 1) % 3 == a1) ? u : v;
                double cv = ((f.axis + 1) % 3 == a1) ? v : u;
                auto ends = fixture_line(f.axis, cu, cv, c[f.axis][0], c[f.axis][n[f.axis] - 1], balls);
                std::vector<double> d;
                std::vector<uint8_t> col;
                std::vector<int32_t> ids;
                for (auto& e : ends)
                    d.push_back(e.v), col.push_back(e.colour), ids.push_back(e.id);
                int32_t k = s * n[a1] + q;
                if (d.empty())
                    continue;  // lines start empty
                if (!dexel_put_ray(k, WORK_STRIDE, f.counts, f.d, f.col, f.ids, d.data(), col.data(), ids.data(),
                                   (int32_t)d.size()))
                    return false;
            }
    }
    return true;
}

inline void fixture_free(WorkModel* w)
{
    if (w->nx > 0)
        work_free(w);
    w->nx = 0;
}

// Random balls biting into the work's box from above and the sides.
inline std::vector<FixtureBall> fixture_random_balls(unsigned seed, int count, const double lo[3], const double hi[3])
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<FixtureBall> balls;
    for (int k = 0; k < count; ++k) {
        FixtureBall b;
        for (int a = 0; a < 3; ++a)
            b.c[a] = lo[a] + (hi[a] - lo[a]) * (u(rng) * 1.2 - 0.1);
        b.r = (hi[0] - lo[0]) * (0.08 + 0.2 * u(rng));
        b.colour = (uint8_t)(((k % 15) + 1) << 4);
        b.id = 100 + k;
        balls.push_back(b);
    }
    return balls;
}
