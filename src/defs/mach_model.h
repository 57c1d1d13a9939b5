// Machine part models: the STL files the machine definition names for the basic
// model, the vices, the tables and the heads, with their offsets; the loaded facet
// arrays with sorted facet records that the interference checks walk; the split of
// the rotary table (TABLE1) and of a single basic model into groups by position, each
// group with its own box so the checks can pass over whole groups; and the free box
// around the table inside the basic model.
//
// mtl_read fills the names and offsets (mach_take_model_name, mach_take_model_offset)
// and then loads what the enabled checks need. The axis-part models (TABLE(X),
// HEAD(XY) and the like) are only named here; the 3D view loads and draws them.
// Everything here is owned by this module and freed by mach_free_models.
#pragma once

#include <cstdint>

#include "geom/stl_facet.h"

constexpr int MACH_MODEL_NAME_SIZE = 256;
constexpr int MACH_MAX_BASIC = 5;
constexpr int MACH_MAX_VICE = 5;
constexpr int MACH_MAX_VICE_OFFSETS = 6;
constexpr int MACH_TABLE1_GROUPS = 19;
constexpr int MACH_BASIC_GROUPS = 18;

// One loaded part, or one group of a split part. An empty group has no arrays. Head
// models have no records but carry the 8 box corners.
struct MachineModel {
    StlFacet* facets;
    StlFacetRec* records;
    int count;
    double box_min[3];
    double box_max[3];
    double corners[8][3];
};

// The parts, in the order of the keys of the machine definition.
enum MachPart {
    MACH_PART_BASIC, MACH_PART_VICE, MACH_PART_TABLE, MACH_PART_TABLE_X, MACH_PART_TABLE_Y,
    MACH_PART_TABLE_Z, MACH_PART_TABLE1, MACH_PART_TABLE2, MACH_PART_HEAD, MACH_PART_HEAD_XYZ,
    MACH_PART_HEAD_X, MACH_PART_HEAD_Y, MACH_PART_HEAD_Z, MACH_PART_HEAD_XY, MACH_PART_HEAD_YX,
    MACH_PART_HEAD_YZ, MACH_PART_HEAD_ZY, MACH_PART_HEAD_ZX, MACH_PART_HEAD_XZ, MACH_PART_HEAD1,
    MACH_PART_HEAD2, MACH_PART_COUNT
};

// Name slots of the single-model parts. HEAD(XYZ) is HEAD, HEAD(YX) is HEAD(XY),
// HEAD(ZY) is HEAD(YZ), HEAD(XZ) is HEAD(ZX).
enum MachSlot {
    MACH_SLOT_TABLE, MACH_SLOT_TABLE_X, MACH_SLOT_TABLE_Y, MACH_SLOT_TABLE_Z, MACH_SLOT_TABLE1,
    MACH_SLOT_TABLE2, MACH_SLOT_HEAD, MACH_SLOT_HEAD_X, MACH_SLOT_HEAD_Y, MACH_SLOT_HEAD_Z,
    MACH_SLOT_HEAD_XY, MACH_SLOT_HEAD_YZ, MACH_SLOT_HEAD_ZX, MACH_SLOT_HEAD1, MACH_SLOT_HEAD2,
    MACH_SLOT_COUNT
};

struct MachineModels {
    // Names and offsets, as the machine definition gave them.
    char basic_names[MACH_MAX_BASIC][MACH_MODEL_NAME_SIZE];
    int basic_count;
    double basic_offset[3];
    char vice_names[MACH_MAX_VICE][MACH_MODEL_NAME_SIZE];
    int vice_count;
    double vice_offsets[MACH_MAX_VICE_OFFSETS][3];
    int vice_offset_count;
    char names[MACH_SLOT_COUNT][MACH_MODEL_NAME_SIZE];
    double offsets[MACH_SLOT_COUNT][3];

    // Loaded models.
    MachineModel table;
    MachineModel table1[MACH_TABLE1_GROUPS];
    int table1_group_count;
    MachineModel table2;
    MachineModel vices[MACH_MAX_VICE];
    MachineModel head, head1, head2;
    // BASIC: several models each with its free box, or one model split into groups.
    MachineModel basics[MACH_MAX_BASIC];
    double basic_free_min[MACH_MAX_BASIC][3];
    double basic_free_max[MACH_MAX_BASIC][3];
    int basic_loaded_count;               // models in basics[]
    MachineModel basic_groups[MACH_BASIC_GROUPS];
    int basic_group_count;                // 18 when one model was split, else 0
};

extern MachineModels g_machine_models;
extern int g_vice_kept;                   // a vice chosen from the main window holds the only vice

// A turn that the drawing of part model files applies to every vertex (stl_draw_file,
// defs/stl.h): about `centre` on the axis of `axis` (0 X, 1 Y, any other value Z) by the angle
// whose cosine and sine are kept. Off unless something turns a part while it is drawn.
struct MachPartRotation {
    int32_t on;
    double centre[3];
    int32_t axis;
    double cos, sin;
};
extern MachPartRotation g_part_rotation;

// Names and offsets, as mtl_read meets their lines.
void mach_reset_def(int full);
// Takes the file name of a "... MODEL" line (value text after blanks and "=").
void mach_take_model_name(MachPart part, const char* value);
void mach_take_model_offset(MachPart part, const double offset[3]);
// Vice models beyond the offsets given reuse the last offset.
void mach_spread_vice_offsets();
int mach_has_model();
// 1 when the file can be opened for reading; otherwise refuses it (defs/refusal.h) and says so.
int mach_check_file_readable(const char* path);

// Loading and freeing.
void mach_load_models_after_read();
void mach_load_models();
void mach_load_part_models();
void mach_load_part_models2();
void mach_split_facets(int count, const StlFacet* facets, const double box_min[3],
                       const double box_max[3]);
void mach_split_part_facets(int count, const StlFacet* facets, const double free_min[3],
                            const double free_max[3]);
void mach_model_bbox(int count, const StlFacet* facets, const double ref[3], double free_min[3],
                     double free_max[3]);
void mach_free_models();
void mach_free_part_models();
void mach_free_extra_models();

// The 8 corners of a box, x varying fastest, then y, then z.
void util_box_corners(const double min[3], const double max[3], double corners[8][3]);
