// Field parsers: the values of one definition-file line, read from a cursor.
//
// Every reader of definition files (settings, tool table, arbor list, controller and machine
// definitions) and the NC interpreter read numbers and quoted names through these. The cursor is
// a byte index into the line, passed in and out; every search starts at the byte it designates.
// A number begins at the first byte of "1234567890-.\n" at or after the cursor, and is read as
// its longest leading prefix that forms a number (a prefix without digits reads 0). Since the
// newline is in that set, a search on a line that still has its newline always finds a start.
// Nothing here fails: a missing value reads 0 and leaves the cursor where it was. A cursor
// outside the line finds nothing.
#pragma once

#include <cstdint>

// Plain reads: the cursor moves to the start of the number (not past it), so reading again reads
// the same number; further values are reached with the reads after a comma.
void fld_next_double(int32_t* cur, const char* line, double* out);
void fld_next_int(int32_t* cur, const char* line, int32_t* out);
void fld_next_float(int32_t* cur, const char* line, float* out);

// Reads after the next ',': the cursor moves to the comma, then to the number's start when one
// follows. No comma: 0 and the cursor stays.
void fld_next_double_after_comma(int32_t* cur, const char* line, double* out);
void fld_next_value(int32_t* cur, const char* line, int32_t* out);
void fld_next_float_after_comma(int32_t* cur, const char* line, float* out);

// The number after a ';' in the rest of the line; -1.0 when there is none or when a ',' comes
// before it (the field is empty).
void fld_float_or_default(int32_t* cur, const char* line, float* out);

// A double-quoted token: *out becomes a new heap string (release it with std::free) holding the
// bytes between the quotes, and the cursor lands on the closing quote. Without a quote pair *out
// becomes null and the cursor moves to the next blank or tab (or the line's end). A string
// already in *out is released first.
void fld_token(int32_t* cur, const char* line, char** out);

// Steps over blanks and '=' (not tabs) after a keyword.
void fld_skip_blanks_eq(int32_t* cur, const char* line);
