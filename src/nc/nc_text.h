// Small text services on one NC line: the optional block skip, the code check, the label
// token, and the comment directives that ask for a work file per tool process. Used by
// the block fetch, the program index and the block interpreter.
#pragma once

#include <cstdint>

#include "defs/nc_modal.h"   // g_process_cut, g_process_index: the cutting code marks them

constexpr int NC_SNAP_BASE_SIZE = 256;

// Process directive state, read by the simulation worker at tool changes.
extern int g_save_work_each_proc;
extern char g_snap_base[NC_SNAP_BASE_SIZE];   // the NC path without its extension

// 1 when the current line g_block_text is passed over by the optional block skip.
int nc_block_skip();
// True when any block-skip switch is on.
bool nc_block_skip_active();
// 1 when the code check finds a fault in line (g_nc_end 4 or 5, column 1-based in *column).
int nc_code_check(const char* line, int* column);
// Cuts text in place at the first of its first max characters that is not a letter or digit.
void nc_cut_token(char* text, int max);
// A comment's text (after "("): recognises "VELMOR:" directives during a run.
void nc_comment_directive(const char* comment);
// Called before a directive starts the tool processes afresh: the run cuts what it has left
// waiting, so that those cuts count for the processes before it. Set by sim_attach_hooks.
extern void (*g_nc_process_restart_hook)();
