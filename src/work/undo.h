// Undo ring of a work: up to slot_count complete states of its lines. A push saves the current
// state into the next slot by a deep copy (every overflow block copied, no block shared between
// slots) and makes it current; a step back makes the previous slot current, wrapping from slot
// 0 to the newest slot ever filled. The shell pushes before large edits; the view's "C" key
// steps back. After either, the dexel views must be set up again.
#pragma once

#include "work/work.h"

// 1, or -1 when the memory for the copy is not there: the ring, the current slot and its lines
// are then left exactly as they were.
int32_t work_undo_push(WorkModel* work);
void work_undo_back(WorkModel* work);
