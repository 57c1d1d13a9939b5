// Loading the machine part models that the enabled checks need, the split of the rotary
// table and of a single basic model into groups, and the free box inside the basic model.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include "defs/log.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/refusal.h"
#include "defs/settings.h"
#include "defs/stl.h"

namespace {

// Fills the shared g_machine_models with facet arrays for the vices and for the parts an enabled
// check needs. load_needed picks the parts and load_part reads a whole model, while split_into
// deals the facets of a rotary table or a lone basic model out to groups with a box each. Tables
// load before the basic model because basic_reference_point takes its point from a table's box,
// and mach_model_bbox narrows the free box around that point. Loading overwrites array pointers
// without freeing them, so the slots must be empty first; the vice and basic loaders empty their
// own.
MachineModels& G = g_machine_models;

// One listed pair with a switch of 1 or more is enough; an empty list gives false.
bool check_on(std::initializer_list<CheckPair> pairs) {
    for (CheckPair p : pairs) {
        if (g_check_switches.pair[p] >= 1) return true;
    }
    return false;
}

// The machine model loader says a refused model at once.
void refuse(const char* path) {
    refusal_note(path, path);
    refusal_say();
}

// Reads a model file into a new facet array; false (and nothing kept) when it cannot, and the
// model is refused (defs/refusal.h) when the file is gone, no regular file or damaged: a named
// model without a facet is no model.
bool read_model(const char* path, const double offset[3], StlFacet** facets, int* count,
                double min[3], double max[3]) {
    *facets = nullptr;
    *count = 0;
    std::vector<StlFacet> read;
    const int n = stl_read_model(path, offset, false, &read, min, max);
    // The facets move from the vector into a malloc array because drop and free_model release them
    // with std::free. A count of zero skips the allocation, so its null f is not taken for lack of
    // memory below.
    StlFacet* f = n > 0 ? (StlFacet*)std::malloc(sizeof(StlFacet) * size_t(n)) : nullptr;
    if (n < 0 || (n > 0 && !f)) {
        log_entry((std::string(path) + lang_text(" - Memory over!", " - メモリオーバー！")).c_str());
        return false;
    }
    // With n at 0, f is null here and freeing it does nothing. The range test comes before the
    // copy, so a caller never receives facets that failed it.
    if (n == 0 || !stl_facets_in_range(read.data(), n)) {
        refuse(path);
        std::free(f);
        return false;
    }
    std::memcpy(f, read.data(), sizeof(StlFacet) * size_t(n));
    *facets = f;
    *count = n;
    return true;
}

// Facet records built and sorted with the facets.
bool add_records(MachineModel* m) {
    // On failure the facets stay in place, so a caller must follow a false with drop; otherwise
    // the model would keep a count above zero without the records that go with it.
    m->records = (StlFacetRec*)std::malloc(sizeof(StlFacetRec) * size_t(m->count));
    if (!m->records) return false;
    stl_make_facet_records(m->count, m->facets, m->records);
    stl_sort_facets(m->count, m->facets, m->records);
    return true;
}

void drop(MachineModel* m) {
    std::free(m->facets);
    std::free(m->records);
    *m = MachineModel{};
}

void load_part(const char* path, const double offset[3], bool head, MachineModel* m) {
    // A failed read leaves facets null and count 0, which load_needed takes as missing, so a later
    // mach_load_models tries the file again.
    if (!read_model(path, offset, &m->facets, &m->count, m->box_min, m->box_max)) return;
    if (head) util_box_corners(m->box_min, m->box_max, m->corners);
    else if (!add_records(m)) drop(m);
}

// Which group a facet belongs to, by where its three vertices lie against the bounds
// lo (x1, y1, z1) and hi (x2, y2, z2); centre is the group of facets in the middle.
int group_of(const double* t, const double lo[3], const double hi[3], int centre) {
    // Touching a bound counts as lying beyond it. A facet that straddles a bound fails both tests
    // and is handled as lying in the middle on that axis.
    auto all_ge = [&](int a) { return t[a] >= hi[a] && t[3 + a] >= hi[a] && t[6 + a] >= hi[a]; };
    auto all_le = [&](int a) { return t[a] <= lo[a] && t[3 + a] <= lo[a] && t[6 + a] <= lo[a]; };
    // Z is decided first, then X, then Y, and the first hit wins. With lo 30 and hi 60 on each
    // axis, a facet at x 65, y 80, z 70 returns 11 by its X side and never reaches the Y test for
    // 13.
    if (all_ge(2)) {
        if (all_ge(0)) return 11;
        if (all_le(0)) return 10;
        if (all_ge(1)) return 13;
        if (all_le(1)) return 12;
        return 5;
    }
    if (all_le(2)) {
        if (all_ge(0)) return 7;
        if (all_le(0)) return 6;
        if (all_ge(1)) return 9;
        if (all_le(1)) return 8;
        return 2;
    }
    // Between the Z bounds the corners have numbers of their own: high X gives 17 with high Y, 16
    // with low Y and 3 when Y is undecided.
    if (all_ge(0)) return all_ge(1) ? 17 : all_le(1) ? 16 : 3;
    if (all_le(0)) return all_ge(1) ? 15 : all_le(1) ? 14 : 0;
    return all_ge(1) ? 4 : all_le(1) ? 1 : centre;
}

void split_into(int count, const StlFacet* facets, const double lo[3], const double hi[3],
                int centre, MachineModel* groups, int group_count) {
    std::vector<int> group(size_t(count) > 0 ? size_t(count) : 1);
    std::vector<int> sizes(size_t(group_count), 0);
    // This first pass only numbers and counts the facets, so that each group's array can be
    // allocated once at its exact size.
    for (int k = 0; k < count; ++k) {
        group[size_t(k)] = group_of(facets[k].tri, lo, hi, centre);
        ++sizes[size_t(group[size_t(k)])];
    }
    for (int g = 0; g < group_count; ++g) {
        MachineModel& m = groups[g];
        m = MachineModel{};
        for (int a = 0; a < 3; ++a) {
            // The box starts inside out so that the first vertex sets both sides. This needs
            // coordinates within plus and minus 1e9; a group without facets keeps the inverted
            // box.
            m.box_min[a] = 1e9;
            m.box_max[a] = -1e9;
        }
        if (sizes[size_t(g)] == 0) continue;
        m.facets = (StlFacet*)std::malloc(sizeof(StlFacet) * size_t(sizes[size_t(g)]));
        if (!m.facets) continue;
    }
    for (int k = 0; k < count; ++k) {
        MachineModel& m = groups[group[size_t(k)]];
        if (!m.facets) continue;
        // The count starts at zero and doubles as the write index, ending at the size counted in
        // the first pass.
        m.facets[m.count++] = facets[k];
        const double* t = facets[k].tri;
        for (int v = 0; v < 3; ++v) {
            for (int a = 0; a < 3; ++a) {
                if (t[3 * v + a] < m.box_min[a]) m.box_min[a] = t[3 * v + a];
                if (t[3 * v + a] > m.box_max[a]) m.box_max[a] = t[3 * v + a];
            }
        }
    }
    for (int g = 0; g < group_count; ++g) {
        if (groups[g].count > 0 && !add_records(&groups[g])) drop(&groups[g]);
    }
}

// The middle of the top face of a box.
void top_centre(const double min[3], const double max[3], double c[3]) {
    c[0] = (min[0] + max[0]) / 2.0;
    c[1] = (min[1] + max[1]) / 2.0;
    c[2] = max[2];
}

// The box of a named model: from the loaded model when there is one, else read.
bool named_box(const char* name, const double offset[3], const MachineModel* loaded, double min[3],
               double max[3]) {
    if (!name[0]) return false;
    // A loaded model already has its box, which saves reading the file again. Otherwise the file
    // is read for the box alone and its facets are freed at once.
    if (loaded && loaded->count > 0) {
        std::memcpy(min, loaded->box_min, sizeof(double) * 3);
        std::memcpy(max, loaded->box_max, sizeof(double) * 3);
        return true;
    }
    StlFacet* f = nullptr;
    int n = 0;
    if (!read_model(name, offset, &f, &n, min, max)) return false;
    std::free(f);
    return true;
}

// Picks the point by rotary type: the top centre of the table model that belongs to the type.
// Without a usable model, type 2 falls back to the display origin, type 1 keeps the zero point,
// and the remaining types use the table position.
void basic_reference_point(double c[3]) {
    const MachineDef& M = g_machine_def;
    double min[3], max[3];
    c[0] = c[1] = c[2] = 0.0;
    if (g_rot_type == 1) {
        if (named_box(G.names[MACH_SLOT_TABLE], G.offsets[MACH_SLOT_TABLE], &G.table, min, max))
            top_centre(min, max, c);
    } else if (g_rot_type == 2) {
        if (named_box(G.names[MACH_SLOT_TABLE2], G.offsets[MACH_SLOT_TABLE2], &G.table2, min, max)) {
            top_centre(min, max, c);
        } else {
            for (int i = 0; i < 3; ++i) c[i] = M.display_origin[i];
        }
    } else {
        // Under type 3 load_table1 keeps the table whole in table1[0], so that entry's box is the
        // box of the entire part.
        const MachineModel* first = G.table1_group_count > 0 ? &G.table1[0] : nullptr;
        if (named_box(G.names[MACH_SLOT_TABLE1], G.offsets[MACH_SLOT_TABLE1], first, min, max)) {
            top_centre(min, max, c);
        } else {
            for (int i = 0; i < 3; ++i) c[i] = M.table_position[i];
        }
    }
}

void load_table1() {
    const char* name = G.names[MACH_SLOT_TABLE1];
    const double* offset = G.offsets[MACH_SLOT_TABLE1];
    // Type 3 keeps the table as one group; type 2 goes on to split it. The group count stays 0
    // after a failed read, so the table still counts as missing.
    if (g_rot_type == 3) {
        load_part(name, offset, false, &G.table1[0]);
        G.table1_group_count = G.table1[0].count > 0 ? 1 : 0;
        return;
    }
    StlFacet* f = nullptr;
    int n = 0;
    double min[3], max[3];
    if (!read_model(name, offset, &f, &n, min, max)) return;
    mach_split_facets(n, f, min, max);
    std::free(f);
}

// With only_missing set, parts that already hold facets are left alone; without it, the caller
// must have freed them. A pair of two parts loaded here, such as PAIR_HEAD_TABLE, has to stand in
// the lists of both, or one side of the check would have no model.
void load_needed(bool only_missing) {
    auto wanted = [&](const MachineModel& m) { return !only_missing || m.count == 0; };
    if (G.names[MACH_SLOT_TABLE][0] && wanted(G.table) &&
        check_on({PAIR_TOOL_TABLE, PAIR_ARBOR_TABLE, PAIR_HEAD_TABLE, PAIR_HEAD1_TABLE, PAIR_HEAD2_TABLE})) {
        load_part(G.names[MACH_SLOT_TABLE], G.offsets[MACH_SLOT_TABLE], false, &G.table);
    }
    if (G.names[MACH_SLOT_TABLE1][0] && (g_rot_type == 2 || g_rot_type == 3) &&
        (!only_missing || G.table1_group_count == 0) &&
        check_on({PAIR_TOOL_TABLE1, PAIR_ARBOR_TABLE1, PAIR_HEAD_TABLE1, PAIR_HEAD1_TABLE1})) {
        load_table1();
    }
    if (G.names[MACH_SLOT_TABLE2][0] && g_rot_type == 2 && wanted(G.table2) &&
        check_on({PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE2, PAIR_HEAD_TABLE2})) {
        load_part(G.names[MACH_SLOT_TABLE2], G.offsets[MACH_SLOT_TABLE2], false, &G.table2);
    }
    // Vices load whatever the check switches say. The first vice stands for all of them: when it
    // holds no facets, the whole set is freed and read again.
    if (!only_missing || G.vices[0].count == 0) mach_load_part_models2();
    if (G.names[MACH_SLOT_HEAD2][0] && g_rot_type == 1 && wanted(G.head2) &&
        check_on({PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC})) {
        load_part(G.names[MACH_SLOT_HEAD2], G.offsets[MACH_SLOT_HEAD2], true, &G.head2);
    }
    if (G.names[MACH_SLOT_HEAD1][0] && g_rot_type != 2 && wanted(G.head1) &&
        check_on({PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC})) {
        load_part(G.names[MACH_SLOT_HEAD1], G.offsets[MACH_SLOT_HEAD1], true, &G.head1);
    }
    if (G.names[MACH_SLOT_HEAD][0] && wanted(G.head) &&
        check_on({PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE,
                  PAIR_HEAD_BASIC})) {
        load_part(G.names[MACH_SLOT_HEAD], G.offsets[MACH_SLOT_HEAD], true, &G.head);
    }
    // The two counts cover the two forms a basic model can take, several whole models or one
    // split, so both must be zero before it counts as missing.
    if (G.basic_count >= 1 && (!only_missing || (G.basic_loaded_count == 0 && G.basic_group_count == 0)) &&
        check_on({PAIR_TOOL_BASIC, PAIR_ARBOR_BASIC, PAIR_HEAD2_BASIC, PAIR_HEAD1_BASIC, PAIR_HEAD_BASIC})) {
        mach_load_part_models();
    }
}

}  // namespace

// Expects the models to have been freed, as mtl_read does with mach_free_models before it reads
// the file.
void mach_load_models_after_read() { load_needed(false); }

// Adds what the present check switches need and is not loaded yet, so it can be called again after
// a switch changes.
void mach_load_models() { load_needed(true); }

void mach_load_part_models2() {
    mach_free_extra_models();
    for (int i = 0; i < G.vice_count; ++i) {
        // Offsets were spread over the models the file gave none for.
        load_part(G.vice_names[i], G.vice_offsets[i], false, &G.vices[i]);
    }
}

void mach_load_part_models() {
    mach_free_part_models();
    double c[3];
    basic_reference_point(c);
    // Several basic models stay whole, each with its own free box; a single one is split by its
    // free box instead.
    if (G.basic_count >= 2) {
        for (int i = 0; i < G.basic_count; ++i) {
            MachineModel& m = G.basics[i];
            if (!read_model(G.basic_names[i], G.basic_offset, &m.facets, &m.count, m.box_min, m.box_max))
                continue;
            mach_model_bbox(m.count, m.facets, c, G.basic_free_min[i], G.basic_free_max[i]);
            if (!add_records(&m)) drop(&m);
        }
        // This counts slots, not successes: a model that could not be read keeps its index with
        // count 0, so basics, basic_names and the free boxes stay in step.
        G.basic_loaded_count = G.basic_count;
        return;
    }
    StlFacet* f = nullptr;
    int n = 0;
    double min[3], max[3];
    if (!read_model(G.basic_names[0], G.basic_offset, &f, &n, min, max)) return;
    mach_model_bbox(n, f, c, G.basic_free_min[0], G.basic_free_max[0]);
    mach_split_part_facets(n, f, G.basic_free_min[0], G.basic_free_max[0]);
    std::free(f);
}

void mach_split_facets(int count, const StlFacet* facets, const double box_min[3],
                       const double box_max[3]) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        double ext = box_max[a] - box_min[a];
        // The bounds cut the box into thirds on each axis: a side from 0 to 90 gives lo 30 and hi
        // 60. The middle gets the extra number 18, hence 19 groups.
        lo[a] = box_min[a] + ext / 3.0;
        hi[a] = box_min[a] + ext * 2.0 / 3.0;
    }
    split_into(count, facets, lo, hi, 18, G.table1, MACH_TABLE1_GROUPS);
    G.table1_group_count = MACH_TABLE1_GROUPS;
}

void mach_split_part_facets(int count, const StlFacet* facets, const double free_min[3],
                            const double free_max[3]) {
    // Facets in the middle join group 0 here, which the low X side also uses, so 18 groups are
    // enough.
    split_into(count, facets, free_min, free_max, 0, G.basic_groups, MACH_BASIC_GROUPS);
    G.basic_group_count = MACH_BASIC_GROUPS;
}

// Starts from an almost unbounded box and moves one side of it per facet at most, on the axis
// where the facet lies farthest from ref. For ref at the origin, a wall at x 100 reaching from -50
// to 50 in Y and 0 to 80 in Z has gaps 100, 0, 0 and pulls free_max X in to 100.
void mach_model_bbox(int count, const StlFacet* facets, const double ref[3], double free_min[3],
                     double free_max[3]) {
    for (int a = 0; a < 3; ++a) {
        free_min[a] = -1e11;
        free_max[a] = 1e11;
    }
    for (int k = 0; k < count; ++k) {
        const double* t = facets[k].tri;
        double lo[3], hi[3], dist[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(t[a], std::min(t[3 + a], t[6 + a]));
            hi[a] = std::max(t[a], std::max(t[3 + a], t[6 + a]));
            // The gap is zero when ref lies within the facet's extent on that axis.
            dist[a] = ref[a] < lo[a] ? lo[a] - ref[a] : ref[a] > hi[a] ? ref[a] - hi[a] : 0.0;
        }
        int axis = 0;
        // The comparisons are strict, so equal gaps go to the lower axis, and X is used when all
        // three are zero.
        if (dist[1] > dist[axis]) axis = 1;
        if (dist[2] > dist[axis]) axis = 2;
        int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
        bool spans = lo[o1] <= free_min[o1] && hi[o1] >= free_max[o1] && lo[o2] <= free_min[o2] &&
                     hi[o2] >= free_max[o2];
        if (spans) continue;
        if (lo[axis] > ref[axis]) {
            if (lo[axis] < free_max[axis]) free_max[axis] = lo[axis];
        } else if (hi[axis] > free_min[axis]) {
            free_min[axis] = hi[axis];
        }
    }
}
