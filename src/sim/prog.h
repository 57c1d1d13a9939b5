// Progress of a long operation (a run, the path display, the data check, model building, file
// reading): a done count against a total, turned into tenths of a percent (0-1000). Attended,
// the status bar's bar and percent cell show it; in an unattended run a caption text
// "<label>:<percent>%" is shown through the caption sink, changed about every 700 ms at most
// so that showing it never slows the work. The counts may be added to from a worker thread
// while the window's tick updates the display.
#pragma once

#include <cstdint>
#include <string>

// Where the progress goes: the status bar (attended) or the caption text (unattended). The
// front end sets these; null shows nothing. The status sink gets the bar's tenths (-1: the bar
// hidden and the texts cleared) with the percent text; the inner sink the inner bar's tenths
// (-1: hidden). They may be called from the worker's thread.
extern void (*g_prog_status_sink)(int tenths, const char* percent_text);
extern void (*g_prog_caption_sink)(const char* text);
extern void (*g_prog_inner_sink)(int tenths);

// Starting. mode 1: the given total; other modes: the file's size in bytes times the factor.
// A total of 0 is taken as 1.
void prog_begin(int mode, uint64_t total, const char* file, double factor, const char* english_label,
                const char* japanese_label);
// The NC file's progress: its size in bytes, or the bytes of its main program when the program
// index holds its sub-programs; with a reader plug-in the reader's block count, or no progress
// at all when the reader gives none.
void prog_begin_for_nc(const char* nc_file, const char* english_label, const char* japanese_label);

// Counting.
void prog_add(uint64_t count);
// The run drivers' count of the moves a reader plug-in delivered since the last call (the
// lines of an NC file are counted by the block fetch itself, g_nc_main_add). Start with a
// zero record.
struct ProgNcCount {
    int blocks;
};
void prog_add_nc_read(ProgNcCount* counted);
void prog_inc();
uint32_t prog_get_done();

// Showing. Returns the tenths computed.
int prog_update(int force);
void prog_end();
// The same, only while the progress is driven (a reader plug-in without a block count drives
// none).
int prog_update_if_active(int force);
// The last percent text ("%5.1f%"), kept for the caption; empty when none is shown.
std::string prog_percent_text();
// Shows the kept percent text and the bar again (after the window repainted its status bar).
void prog_restore_status_text();

// Lets the long whole-work loops (work/loop_hooks.h) count and show their progress here and
// hear the run's stop request.
void prog_attach_work_loops();

// The inner progress of the current sub-program: its file's size or, for a program of the same
// file read through the program index, the length given (at least 1); counted with the bytes
// read at depth 1.
void prog_begin_program(const char* file, uint64_t length);
void prog_add_inner(int64_t count);
int prog_update_inner(int force);
void prog_end_inner();
