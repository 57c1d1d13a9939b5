// The program index: the whole NC file held in memory with the place where each of its
// sub-programs begins, so that a sub-program call of the same file (M98 P) reads it from
// memory; and the sequence search that decides, during a GOTO jump, whether the current
// block is the target. Both serve only the NC file itself (no reader plug-in).
#pragma once

#include <cstdint>
#include <vector>

struct NcProgIndex {
    int64_t file_time = -1;            // last write time of the NC file when indexed
    int64_t file_size = -1;
    uint64_t replace_key = 0;          // the REPLACE table the text was built with
    std::vector<char> text;            // every line of the file, each ended by one NUL
    int count = 0;                     // indexed programs
    std::vector<int> numbers;          // program number after "O" (Fanuc-style)
    std::vector<std::vector<char>> names;  // up to 4 characters after "O" (OSP)
    std::vector<uint32_t> starts;      // offset of the program's "O" line in text
    std::vector<uint32_t> line_bases;  // line number of the "O" line minus 1
    std::vector<uint32_t> lengths;     // bytes of the program's lines in text
    uint32_t main_length = 0;          // bytes of the lines before the first program
};

extern NcProgIndex g_prog_index;

// Rebuilds the index of g_nc_path when the file (time, size or REPLACE table) changed.
void nc_index_programs();
// Forgets the index, so that the next nc_index_programs rebuilds it.
void nc_index_forget();
// Index of the program with this number, or -1.
int nc_find_int(int number);
// The first entry whose stored name is a prefix of name, or -1.
int nc_find_program(const char* name);
// 0 when g_block_text is the target of the running sequence search (the search ends),
// else 1.
int nc_search_seq_no();
