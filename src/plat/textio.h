// Reading text files line by line.
//
// Every reader of definition files, NC programs and scripts reads through plat_read_line. It is
// fgets with the text-mode behaviour of the platform the files come from: a CR just before the LF
// is dropped, so a line always ends in a single '\n' (or in nothing at the end of the file), and
// a line longer than the buffer comes back in pieces of size - 1 bytes. The caller learns when a
// piece is not a whole line: some readers refuse such a line instead of reading its parts.
#pragma once

#include <cstdio>

// Reads the next line (or the next piece of a long one) into buf, NUL-terminated. False at the end
// of the file when nothing was read, or when size < 2. *split (may be null) is set when the
// buffer filled before the line's end, so more of the same line follows.
bool plat_read_line(FILE* f, char* buf, int size, bool* split);
