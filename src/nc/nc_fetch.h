// Block fetch: nc_fetch_block puts the next NC block into g_block_text for the block
// interpreter, from the main NC file or the open sub-program level (a file of its own or
// a program of the same file held in the program index). On the way it counts lines,
// applies the controller's REPLACE table, runs the code check and the optional block
// skip, normalises line ends, and serves a held block and the sequence search. Called
// by the step driver once per block.
#pragma once

#include <cstdint>
#include <string>

// The external editor following a run, set by the editor's layer (null: none); called only while
// a run is active, the editor side decides whether it follows: one line on to the given line, or
// a jump to a line (offset: where the line starts in the NC text).
extern void (*g_nc_editor_step)(int32_t line);
extern void (*g_nc_editor_jump)(int32_t line, int32_t offset);

// 1 = a block is ready in g_block_text; 0 = no block this call (end of input, end of a
// sub-program file, a code-check failure, a line passed over by the sequence search).
int nc_fetch_block();

// True when the line in g_block_text begins with the EOR character (or one blank and
// then it).
bool nc_is_eor_line();

// Applies the REPLACE table to a line (one pass, or the first occurrence per entry by
// "REPLACE TYPE").
void nc_replace_words(std::string& line);

// Opens path as the run's NC input: g_nc_path, g_nc_folder and g_nc_file, and the
// program index when the controller asks for it. False when the file does not open.
bool nc_open_input(const char* path);
// Closes the NC input and every sub-program level.
void nc_close_input();

// Where the line last read at sub-program depth d (0 = the main program) starts in its text.
int32_t nc_line_start_offset(int depth);
