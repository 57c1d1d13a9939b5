// Difference painting: compares the machined work with the target (basic) model and paints
// the work's boundary ends that do not match it, so that the view shows material left over
// ("PLUS": ends outside the target) or cut away ("MINUS": ends inside it). The comparison
// model g_diff_work is the target grown or shrunk by the margin; it lies on the target's grid
// (the work's grid plus 5 cells on every side), so work line (i, j) of a family is comparison
// line (i + 5, j + 5) of the same family. The difference command and the automation call
// diff_make after pushing an undo slot; the settings "DIFFERENCE ..." steer it.
#pragma once

#include "work/work.h"

#include <cstdint>
#include <vector>

// Per end of every work line: 1 when it differs from the target. Families indexed 0 X, 1 Y,
// 2 Z lines; line k's flags start at start[family][k].
struct DiffFlags {
    std::vector<uint8_t> flag[3];
    std::vector<int64_t> start[3];
};

// The area sign and margin g_diff_work was last built with; it is built again when they change.
extern int32_t g_diff_last_area;
extern double g_diff_last_margin;

// The whole run. 1 when painted; 0 when there is no work or no target on the work's enlarged
// grid; the negative code of work_alloc when the comparison model could not be made (nothing
// is painted); -3 when the offset was stopped or could not store its lines.
int32_t diff_make(WorkModel* work, const WorkModel* target);

// Colour operations.
// Every colour byte of every line of the three families becomes 0.
void diff_clear_colours(WorkModel* model);
// Clears the mark bit of every end whose pen is the "DIFFERENCE TARGET" pen.
void diff_clear_marks(WorkModel* work);
// Paints the flagged ends by "DIFFERENCE COLOR" and "DIFFERENCE TARGET".
void diff_walk_colours(WorkModel* work, const DiffFlags& flags);
// Paints, for every flagged end, every end of every line within radius of it.
void diff_paint_emphasis(WorkModel* work, double radius, const DiffFlags& flags);
// Paints every end within radius of point (work frame): the "DIFFERENCE COLOR" pen, else the
// mark bit; the target pen is not consulted.
void diff_paint_lines(WorkModel* work, const double point[3], double radius);
