// Shank and arbor passes: after the cutter, the non-cutting parts of the tool (the neck, taper
// and shank stages of its length record) and its holder (the sections of its arbor) are tested
// against the work. "ARBOR CHECK" 1 measures how far they must be pushed back along the axis
// to clear the work (the necessary lengths below, never touching the work); 2 and more cut
// with them like the cutter, and 3 and more also raise TAPER or ARBOR. Length kinds 11 and
// more always cut with their shank stages, whose ends then count as the cutter's. Called by
// the cut at a pose (work/cut_pose.h) after the cutter.
#pragma once

#include "work/dexel_view.h"
#include "work/row_extents.h"

#include <cstdint>
#include <vector>

// Measured lengths of a run (reset by the simulation at its start, printed in its tool length
// report): start of the shank stages and of the arbor that clear the work, the necessary neck
// length (-1.0 when none fits) and the largest arbor base plus arbor start ("CHECK OF OUTPUT
// LENGTH" ALL).
extern double g_need_shank_length;
extern double g_need_neck_length;
extern double g_need_arbor_length;
extern double g_need_total_length;

// The shank pass then the arbor pass, by "ARBOR CHECK" and the length kind.
void work_cut_holder_passes();
// Whether the holder passes of the current tool do anything.
bool work_cut_holder_passes_run();

// A stage of the shank or a section of the arbor: how far up the axis from the tip it starts,
// its solid (the open shank from r0, a cylinder of r0, or a cone from r0 to r1, over len) and how
// far its base rises in its smaller solid (work/cut_deep.h).
enum HolderSolid : int32_t { HOLDER_OPEN, HOLDER_CYLINDER, HOLDER_CONE };
struct HolderStage {
    double start;
    int32_t solid;
    double r0, r1, len;
    double lift;
    int32_t section; // the arbor section's index; 0 for the shank's stages
};

// Whether every holder pass of the current tool that runs only measures ("ARBOR CHECK" 1, a
// shank of a length kind below 10).
bool work_holder_passes_measure_only();
// The stages that the holder passes test at a pose that meets nothing with them, when all the
// passes only measure: such a pose leaves the measured lengths as they are. False when a pass
// cuts, or when even such a pose would change the lengths (a length the last pose raised that
// another follows, a neck that no length fits, a length at its limit).
bool work_holder_probe_stages(std::vector<HolderStage>* out);
// Whether the stages, at the tip and unit axis (the work's own frame, the axis as the cut snaps
// it) swept from `move` back, meet material of the views `base` (their arrays and extents; the
// rest is set here). Reads the work only: poses may be tested on several threads at once.
// Material only goes while a run cuts: a pose that meets nothing now meets nothing later.
bool work_holder_pose_meets(const DexelView base[3], const RowExtent* const extents[3],
                            const double tip[3], const double axis[3], const double move[3],
                            const std::vector<HolderStage>& stages);

// Rows and lines the holder passes have looked at on this thread so far: what they cost.
int64_t work_holder_visits();

// Per-line work of one view for shank stage / arbor section `view->section` (its solid from
// g_cut_stage_len, g_cut_stage_r0, g_cut_stage_r1; the start point in view->p_tip). 1 when
// material was met in the measuring mode, else 0.
int32_t work_check_shank(DexelView* view);
int32_t work_check_arbor(DexelView* view);

// Subtracts the range [a, b] from a working copy of one line, with the sliver rule of the tool
// cut; lists removed pieces and adds length x weight to *volume. Material the range only touches
// (dexel_range_cuts) stays as it is, with no piece; an interval it cuts that ends within 1e-9
// beyond the range goes whole. The copy needs room for two more values.
void dexel_cut_interval_copy(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                             double pitch, int32_t n_line, const double* coord_line,
                             double weight, double* volume, double* removed, int32_t* n_removed,
                             const double range[2], const uint8_t new_colours[2],
                             const int32_t new_ids[2]);
