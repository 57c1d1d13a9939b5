// Facet records and the sort of facets with their records by decreasing maximum z.
//
// The order is that of a selection sort per stretch -- for each position the first
// largest remaining key is swapped in, then every remaining facet with the same key is
// swapped, in array order, directly behind it -- followed by a merge of the stretches.
// The interference checks stop at their first hit, so ties must come out in exactly
// this order. A plain selection sort is quadratic; stl_sort_chunk replays the same swaps
// with a max tree over the positions, which finds each swap partner in logarithmic time.
#include "defs/stl.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geom/tri.h"

namespace {

constexpr int STRETCH_MIN = 5000;
constexpr int STRETCH_MAX_COUNT = 50;

// A NaN key sorts below every number.
double sort_key(const StlFacetRec& r) {
    double z = r.max[2];
    return std::isnan(z) ? -std::numeric_limits<double>::infinity() : z;
}

// Max tree over the keys of one stretch: answers "first position at or after p whose key
// is at least k" while positions are swapped.
struct MaxTree {
    int n = 0;
    int size = 1;
    std::vector<double> node;

    explicit MaxTree(const std::vector<double>& keys) : n(int(keys.size())) {
        while (size < int(keys.size())) size *= 2;
        node.assign(2 * size_t(size), -std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < keys.size(); ++i) node[size + i] = keys[i];
        for (int i = size - 1; i >= 1; --i) node[i] = std::max(node[2 * i], node[2 * i + 1]);
    }
    void set(int pos, double key) {
        int i = pos + size;
        node[i] = key;
        for (i /= 2; i >= 1; i /= 2) node[i] = std::max(node[2 * i], node[2 * i + 1]);
    }
    double max_from(int p) const {
        double m = -std::numeric_limits<double>::infinity();
        for (int l = p + size, r = 2 * size; l < r; l /= 2, r /= 2) {
            if (l & 1) m = std::max(m, node[l++]);
            if (r & 1) m = std::max(m, node[--r]);
        }
        return m;
    }
    int first_at_least(int p, double k) const {
        int r = p < n ? find(1, 0, size - 1, p, k) : -1;
        return r < n ? r : -1;
    }

private:
    int find(int i, int lo, int hi, int p, double k) const {
        if (hi < p || node[i] < k) return -1;
        if (lo == hi) return lo;
        int mid = (lo + hi) / 2;
        int r = find(2 * i, lo, mid, p, k);
        return r >= 0 ? r : find(2 * i + 1, mid + 1, hi, p, k);
    }
};

}  // namespace

void stl_make_facet_records(int count, const StlFacet* facets, StlFacetRec* records) {
    for (int k = 0; k < count; ++k) {
        const double* t = facets[k].tri;
        StlFacetRec& r = records[k];
        geom_triangle_plane(t, r.plane);
        for (int a = 0; a < 3; ++a) {
            r.min[a] = std::min(t[a], std::min(t[3 + a], t[6 + a]));
            r.max[a] = std::max(t[a], std::max(t[3 + a], t[6 + a]));
        }
        r.plane_class = 3;
        for (uint32_t a = 0; a < 3; ++a) {
            if (t[a] == t[3 + a] && t[3 + a] == t[6 + a]) {
                r.plane_class = a;
                break;
            }
        }
    }
}

void stl_sort_chunk(int count, StlFacet* facets, StlFacetRec* records) {
    if (count < 2) return;
    std::vector<double> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) keys[i] = sort_key(records[i]);
    MaxTree tree(keys);
    auto swap_at = [&](int a, int b) {
        if (a == b) return;
        std::swap(facets[a], facets[b]);
        std::swap(records[a], records[b]);
        std::swap(keys[a], keys[b]);
        tree.set(a, keys[a]);
        tree.set(b, keys[b]);
    };
    int i = 0;
    while (i < count) {
        double top = tree.max_from(i);
        swap_at(i, tree.first_at_least(i, top));
        // The facets with the same key, in array order, go directly behind it.
        int next = i + 1;
        for (int j = tree.first_at_least(i + 1, top); j >= 0; j = tree.first_at_least(j + 1, top)) {
            swap_at(next++, j);
        }
        i = next;
    }
}

void stl_sort_facets(int count, StlFacet* facets, StlFacetRec* records) {
    if (count < STRETCH_MIN) {
        stl_sort_chunk(count, facets, records);
        return;
    }
    int k = count / STRETCH_MIN;
    if (k < 3) k = 2;
    if (k > STRETCH_MAX_COUNT) k = STRETCH_MAX_COUNT;
    int per = count / k;
    std::vector<int> begin(static_cast<size_t>(k) + 1);
    for (int s = 0; s < k; ++s) begin[s] = s * per;
    begin[k] = count;
    for (int s = 0; s < k; ++s) {
        stl_sort_chunk(begin[s + 1] - begin[s], facets + begin[s], records + begin[s]);
    }

    std::vector<StlFacet> f(facets, facets + count);
    std::vector<StlFacetRec> r(records, records + count);
    std::vector<int> next(begin.begin(), begin.end() - 1);
    int out = 0;
    while (out < count) {
        // The stretch whose next facet has the largest key; the first one on a tie. The
        // search starts at the first stretch not yet used up, so any key can win.
        int best = -1;
        for (int s = 0; s < k; ++s) {
            if (next[s] == begin[s + 1]) continue;
            if (best < 0 || sort_key(r[next[s]]) > sort_key(r[next[best]])) best = s;
        }
        double key = sort_key(r[next[best]]);
        do {
            facets[out] = f[next[best]];
            records[out] = r[next[best]];
            ++out;
            ++next[best];
        } while (next[best] < begin[best + 1] && sort_key(r[next[best]]) == key);
    }
}
