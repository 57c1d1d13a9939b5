// Connected pieces: from a segment the user picked in the view, the flood fill over the
// material segments of the three families finds the connected piece of material holding it;
// then either that piece or everything not connected to it is deleted. The view calls, in
// order: work_piece_segment_stats, work_piece_alloc, fills the start entry
// (work_piece_set_start), work_piece_clear_marks, work_piece_search, on 1 work_piece_extract,
// and always work_piece_free. It pushes the undo ring before deleting.
//
// A segment is one material interval of a line: values 2s and 2s+1 are segment s. Marks, one
// byte per segment slot (line k, segment s at k*m + s, m the family's largest segment count):
// 0 not yet found, 1 found and waiting on the stack, 2 taken into the piece. Every segment is
// pushed at most once, so the stack never needs more entries than there are segments.
#pragma once

#include "work/work.h"

#include <cstdint>

enum { PIECE_FAMILY_X = 0, PIECE_FAMILY_Y = 1, PIECE_FAMILY_Z = 2 };

// Results of work_piece_search.
enum {
    PIECE_FOUND = 1,          // the piece was found and other material remains
    PIECE_WHOLE = -1,         // the piece is the whole work
    PIECE_BAD_START = -2,     // the start entry is outside the work
    PIECE_STOPPED = -3,       // stopped by the user; the work is unchanged
};

// One stack entry: family, the line's two grid indices in line-index order (X lines: y, z;
// Y lines: z, x; Z lines: x, y), the line index and the segment index.
struct PieceEntry {
    int32_t family;
    int32_t i, j;
    int32_t line;
    int32_t segment;
};

// The seven buffers of one search, indexed by family (X, Y, Z).
struct PieceBuffers {
    int32_t max_segments[3];  // mx, my, mz
    uint8_t* marks[3];
    int32_t* remaining[3];    // per line: segments not yet reached
    PieceEntry* stack;
    int64_t stack_size;
    int64_t stack_top;        // entries on the stack
};

// Largest segment count of an X, a Y and a Z line; returns the number of segments of all lines.
int64_t work_piece_segment_stats(const WorkModel* work, int32_t* mx, int32_t* my, int32_t* mz);
// false, with nothing held, when a buffer cannot be allocated (the view then shows
// "Memory over!").
bool work_piece_alloc(const WorkModel* work, int32_t mx, int32_t my, int32_t mz,
                      int64_t stack_entries, PieceBuffers* buf);
// Puts the picked segment on the empty stack (family, grid indices as in PieceEntry, segment).
void work_piece_set_start(PieceBuffers* buf, int32_t family, int32_t i, int32_t j,
                          int32_t segment);
void work_piece_clear_marks(const WorkModel* work, PieceBuffers* buf);
int32_t work_piece_search(const WorkModel* work, PieceBuffers* buf);
// Pushes the unreached neighbours of one segment of a line.
void work_piece_expand(const WorkModel* work, PieceBuffers* buf, const PieceEntry& entry);
// 1 when some segment of some line (X, then Y, then Z lines) still has mark 0.
int32_t work_piece_unmarked_left(const WorkModel* work, const PieceBuffers* buf);
// mode 1 deletes the segments marked 2 (the piece); any other mode those marked 0 (the rest).
// Marks the display blocks over each deleted segment. false when a line could not be stored
// for want of memory (that line keeps its material).
bool work_piece_extract(WorkModel* work, int32_t mode, const PieceBuffers* buf);
void work_piece_free(PieceBuffers* buf);
