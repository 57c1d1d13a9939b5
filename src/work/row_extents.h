// Where the material of each row of the line families lies, kept while a run cuts, so that the
// cut skips the rows and lines its tool cannot change without looking at them. During a run
// only cutting writes the work, and cutting only removes material: extents found when the
// run's first cut looks at them stay true (they may grow loose) until the run ends. Outside a
// run none are kept, and a change of the current work or undo slot finds them anew.
#pragma once

#include "work/dexel_view.h"

#include <cstdint>

// Row j of a family: the lines `first` .. `last` along a may hold material (none when first >
// last), and their values lie within [lo, hi].
struct RowExtent {
    int32_t first, last;
    double lo, hi;
};

// Called by the simulation when a run starts and when it ends.
void work_extents_run_start();
void work_extents_run_end();

// The extents of the rows of the view's family in the view's arrays, or null outside a run.
// Serialised with the cutting (called by the cut of a pose).
const RowExtent* work_row_extents(const DexelView* v);
