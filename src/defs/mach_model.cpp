// Machine part models: names and offsets as the machine definition gives them, and
// freeing the loaded models.
#include "defs/mach_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "defs/lang.h"
#include "defs/log.h"
#include "defs/refusal.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "plat/ui.h"

namespace {

// Keeps the file names and offsets of the machine parts in g_machine_models and releases the facet
// arrays loaded for them. The definition reader resets the names, then hands over a name or an
// offset per line; slot_of turns a part into its slot, while basic models and vices go into
// counted lists. Once the lines are read, mach_spread_vice_offsets completes the vice offsets,
// which has to happen before the vices are loaded. The freeing functions also clear the group and
// model counts, which the loader reads to tell what is missing.
MachineModels& G = g_machine_models;

// Parts that differ only in the order of their axis letters share a slot, so the later line
// replaces the earlier. Basic and vice give -1 because they are lists without a slot.
int slot_of(MachPart part) {
    switch (part) {
    case MACH_PART_TABLE: return MACH_SLOT_TABLE;
    case MACH_PART_TABLE_X: return MACH_SLOT_TABLE_X;
    case MACH_PART_TABLE_Y: return MACH_SLOT_TABLE_Y;
    case MACH_PART_TABLE_Z: return MACH_SLOT_TABLE_Z;
    case MACH_PART_TABLE1: return MACH_SLOT_TABLE1;
    case MACH_PART_TABLE2: return MACH_SLOT_TABLE2;
    case MACH_PART_HEAD: case MACH_PART_HEAD_XYZ: return MACH_SLOT_HEAD;
    case MACH_PART_HEAD_X: return MACH_SLOT_HEAD_X;
    case MACH_PART_HEAD_Y: return MACH_SLOT_HEAD_Y;
    case MACH_PART_HEAD_Z: return MACH_SLOT_HEAD_Z;
    case MACH_PART_HEAD_XY: case MACH_PART_HEAD_YX: return MACH_SLOT_HEAD_XY;
    case MACH_PART_HEAD_YZ: case MACH_PART_HEAD_ZY: return MACH_SLOT_HEAD_YZ;
    case MACH_PART_HEAD_ZX: case MACH_PART_HEAD_XZ: return MACH_SLOT_HEAD_ZX;
    case MACH_PART_HEAD1: return MACH_SLOT_HEAD1;
    case MACH_PART_HEAD2: return MACH_SLOT_HEAD2;
    default: return -1;
    }
}

// Logs the reason without raising a refusal; the name is cut to 200 bytes.
void refuse(const char* name, const char* why) {
    std::string text = std::string(name).substr(0, 200) + why;
    log_entry(text.c_str());
}

// Zeroing the struct leaves null pointers, so freeing the same model again does nothing.
void free_model(MachineModel* m) {
    std::free(m->facets);
    std::free(m->records);
    *m = MachineModel{};
}

}  // namespace

// Clears names and offsets but no loaded arrays. A partial reset leaves the vices alone while
// g_vice_kept is set; a full one drops that flag first, so the vices go too.
void mach_reset_def(int full) {
    std::memset(G.basic_names, 0, sizeof G.basic_names);
    G.basic_count = 0;
    if (full == 1) g_vice_kept = 0;
    if (full == 1 || !g_vice_kept) {
        std::memset(G.vice_names, 0, sizeof G.vice_names);
        G.vice_count = 0;
        G.vice_offset_count = 0;
        std::memset(G.vice_offsets, 0, sizeof G.vice_offsets);
    }
    std::memset(G.names, 0, sizeof G.names);
    std::memset(G.offsets, 0, sizeof G.offsets);
    std::memset(G.basic_offset, 0, sizeof G.basic_offset);
}

void mach_take_model_name(MachPart part, const char* value) {
    size_t n = std::strlen(value);
    // A key left empty names no model: nothing to report, and an earlier name of a
    // single part is cleared as an unreadable one would be.
    if (n == 0) {
        int slot = slot_of(part);
        if (slot >= 0) G.names[slot][0] = 0;
        return;
    }
    // Refused as an unreadable model is: the job must not run without the part it names.
    if (n >= size_t(MACH_MODEL_NAME_SIZE)) {
        refusal_note(value, value);
        refusal_say();
        return;
    }
    if (part == MACH_PART_BASIC || part == MACH_PART_VICE) {
        char (*names)[MACH_MODEL_NAME_SIZE] = part == MACH_PART_BASIC ? G.basic_names : G.vice_names;
        int* count = part == MACH_PART_BASIC ? &G.basic_count : &G.vice_count;
        // The one limit serves both lists, so MACH_MAX_BASIC and MACH_MAX_VICE must stay equal.
        if (*count >= MACH_MAX_BASIC) {
            refuse(value, lang_text(" - No room for a further model.", " - これ以上モデルを置けません。"));
            return;
        }
        // The name is written before the file is tried, but the count moves on only for a readable
        // file. The next name then overwrites an unreadable one.
        std::memcpy(names[*count], value, n + 1);
        if (mach_check_file_readable(value)) ++*count;
        return;
    }
    int slot = slot_of(part);
    if (slot < 0) return;
    std::memcpy(G.names[slot], value, n + 1);
    if (!mach_check_file_readable(value)) G.names[slot][0] = 0;
}

void mach_take_model_offset(MachPart part, const double offset[3]) {
    double* dst = nullptr;
    if (part == MACH_PART_BASIC) {
        dst = G.basic_offset;
    } else if (part == MACH_PART_VICE) {
        // Once all six entries are taken, a further offset overwrites the last one, so the index
        // stays inside the array.
        int i = G.vice_offset_count < MACH_MAX_VICE_OFFSETS ? G.vice_offset_count++ : MACH_MAX_VICE_OFFSETS - 1;
        dst = G.vice_offsets[i];
    } else {
        int slot = slot_of(part);
        if (slot < 0) return;
        dst = G.offsets[slot];
    }
    std::memcpy(dst, offset, 3 * sizeof(double));
}

void mach_spread_vice_offsets() {
    // With no offset given the entries stay as they are, and with enough of them nothing is
    // missing. One offset for three vices is copied to entries 1 and 2.
    if (G.vice_offset_count < 1 || G.vice_offset_count >= G.vice_count) return;
    for (int i = G.vice_offset_count; i < G.vice_count; ++i) {
        std::memcpy(G.vice_offsets[i], G.vice_offsets[G.vice_offset_count - 1], 3 * sizeof(double));
    }
}

int mach_has_model() {
    if (G.basic_count > 0 || G.vice_count > 0) return 1;
    for (const char* name : G.names) {
        if (name[0]) return 1;
    }
    return 0;
}

int mach_check_file_readable(const char* path) {
    FILE* f = util_fopen(path, "r");
    if (f) {
        std::fclose(f);
        return 1;
    }
    refusal_note(path, path);
    refusal_say();
    return 0;
}

void util_box_corners(const double min[3], const double max[3], double corners[8][3]) {
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose max for X, Y and Z. Corner 5, binary 101, is max X,
        // min Y, max Z.
        corners[i][0] = (i & 1) ? max[0] : min[0];
        corners[i][1] = (i & 2) ? max[1] : min[1];
        corners[i][2] = (i & 4) ? max[2] : min[2];
    }
}

// Covers both forms of the basic model, whole and split, and zeroes both counts so that the loader
// sees it as missing.
void mach_free_part_models() {
    for (MachineModel& m : G.basics) free_model(&m);
    for (MachineModel& m : G.basic_groups) free_model(&m);
    G.basic_loaded_count = 0;
    G.basic_group_count = 0;
}

void mach_free_extra_models() {
    for (MachineModel& m : G.vices) free_model(&m);
}

void mach_free_models() {
    free_model(&G.table);
    for (MachineModel& m : G.table1) free_model(&m);
    // Without this reset the loader would take the freed groups for a loaded table and skip it.
    G.table1_group_count = 0;
    free_model(&G.table2);
    mach_free_extra_models();
    free_model(&G.head);
    free_model(&G.head1);
    free_model(&G.head2);
    mach_free_part_models();
}
