// Inside the controller definition reader: value helpers and the key handlers shared by
// the files of the reader (ctl_read.cpp: procedure and naming/mode keys; ctl_axes.cpp:
// axis, rotary and tool-centre keys; ctl_offsets.cpp: MEMORY and bare offset lines) and
// by the offset write-back (ctl_write.cpp). Not for use outside the ctl_ files.
#pragma once

#include <cstdint>

// Case-insensitive (ASCII) prefix test of a keyword or value word.
bool ctl_starts_with(const char* text, const char* word);
// After blanks and "=" from pos: the index of the first word that matches by its own
// length, or -1.
int ctl_value_word(const char* line, int32_t pos, const char* const* words, int count);
// A flag key: *flag = 1 when the value is word, unchanged otherwise.
void ctl_flag_on(const char* line, int32_t pos, const char* word, int* flag);
// A code word (cutting, lathe and rotary lock codes): the first word after blanks, tabs
// and "=", up to a blank, a tab or the line end. False when it does not fit its field;
// the length is stored even when 0, the characters when above 0.
bool ctl_read_code(const char* line, int32_t pos, char* code, int* len, int size);
// Clips a value into [-2^31, 2^31 - 1] before dropping its fraction (NaN gives 0).
int ctl_trunc_int(double v);

// Handlers of the axis, rotary and tool-centre keys; pos is just past the keyword.
bool ctl_axis_key(const char* line);
// Derived axis data after the whole file was read.
void ctl_finish_axes();

// MEMORY lines (pos just past "MEMORY") and bare D/H/F lines (pos 0).
void ctl_memory_line(const char* line, int32_t pos);
// The number after an offset letter (D, H, WK, G5 ...) at cursor pos: its value cut to a
// whole number (INT32_MIN when there is none or it is not finite), and in *value_pos the
// place the first value is read from (two characters on, three for numbers above 99
// when long_numbers is set).
int ctl_offset_number(const char* line, int32_t pos, bool long_numbers, int32_t* value_pos);
