// Word value readers: every address word of a block (X12.5, F300, G1, D07 ...) is read
// by one of these. Each takes the block text and a cursor just behind the address letter,
// reads the value and (where stated) moves the cursor behind it. A value ends at the
// next letter, "(" or line feed; values written without a decimal point are scaled by
// the controller's least input increment ("UNIT") unless "DECIMAL POINT" is "NORMAL".
// Used by the block interpreter and the canned-cycle reader.
#pragma once

constexpr int NC_VALUE_MAX = 79;   // characters of one value text

// Readers. Those marked "cursor kept" leave the cursor where it was.
// Scaled by g_least_increment without a point (unless g_decimal_mode is 3); records
// g_decimal_mode 1 or 2.
double nc_read_value(int* cur, const char* text, double* out);
// Divided by divisor without a point (cursor kept).
double nc_read_value_div(int* cur, const char* text, int divisor, double* out);
// Divided by 1000 without a point, always (cursor kept).
double nc_read_value_1000b(int* cur, const char* text, double* out);
// Taken as written; ends at the first blank or tab, else the first ";", else the next letter.
double nc_read_word(int* cur, const char* text, double* out);
// Leading integer; an empty value sends the cursor to the end of the text.
int nc_read_word_int(int* cur, const char* text, int* out);
// Taken as written, ending at the next letter.
double nc_read_word_int2(int* cur, const char* text, double* out);
// value x g_least_increment rounded half away from zero (clamped to the int range).
int nc_round_increment(double value);

// True when the last value read had no number at all ("X Y10", "X(", "X#1").
bool nc_value_was_empty();
// True when c ends a value (a letter, "(", a line feed or the end of the text).
bool nc_is_value_end(char c);
