#include "work/row_extents.h"

#include "work/dexel.h"
#include "work/dexel_cut_pool.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct FamilyExtents {
    const int32_t* counts;      // the arrays they were found in
    const double* depths;
    std::vector<RowExtent> rows;
};

// A cut on another thread (the control-point dialog) may look while a run starts or ends.
std::mutex g_lock;
bool g_in_run = false;
FamilyExtents g_families[3];

struct Scan {
    const DexelView* v;
    RowExtent* rows;
};

void scan_row(void* ctx, int32_t j)
{
    const Scan& s = *(const Scan*)ctx;
    const DexelView* v = s.v;
    RowExtent e{v->n_a, -1, 0.0, 0.0};
    const int64_t base = (int64_t)j * v->n_a;
    for (int32_t i = 0; i < v->n_a; i++) {
        const int32_t n = v->counts[base + i];
        if (n <= 0)
            continue;
        const double* d = dexel_line_depths((int32_t)(base + i), v->stride, v->counts, v->depths);
        if (e.first > e.last) {
            e.first = i;
            e.lo = d[0];
            e.hi = d[n - 1];
        } else {
            e.lo = std::min(e.lo, d[0]);
            e.hi = std::max(e.hi, d[n - 1]);
        }
        e.last = i;
    }
    s.rows[j] = e;
}

} // namespace

void work_extents_run_start()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_in_run = true;
    for (FamilyExtents& f : g_families)
        f.counts = nullptr;
}

void work_extents_run_end()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // The rows stay allocated: a cut that is using them holds the cutting lock, which the next
    // search for extents takes too.
    g_in_run = false;
    for (FamilyExtents& f : g_families)
        f.counts = nullptr;
}

const RowExtent* work_row_extents(const DexelView* v)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_in_run)
        return nullptr;
    FamilyExtents& f = g_families[v->line_axis];
    if (f.counts != v->counts || f.depths != v->depths || (int64_t)f.rows.size() != v->n_b) {
        f.rows.resize(v->n_b);
        Scan scan{v, f.rows.data()};
        dexel_pool_run(v->n_b, dexel_pool_cores(), scan_row, &scan);
        f.counts = v->counts;
        f.depths = v->depths;
    }
    return f.rows.data();
}
