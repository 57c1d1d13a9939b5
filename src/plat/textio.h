// Reading text files line by line.
//
// Every reader of definition files, scripts and the program's other texts reads through
// plat_read_line. It is fgets with the text-mode behaviour of the platforms the files come from:
// a line ends at LF, at CR LF and at a CR alone (as files of old Mac editors end them), and comes
// back ending in a single '\n' (or in nothing at the end of the file); a line longer than the
// buffer comes back in pieces of size - 1 bytes. The caller learns when a piece is not a whole
// line: some readers refuse such a line instead of reading its parts.
#pragma once

#include <cstdio>

// getc for readers that keep their own lines: a CR that no LF follows comes back as '\n', so that
// it ends the line; a CR before an LF comes back as it is (the LF follows).
int plat_text_getc(FILE* f);

// Reads the next line (or the next piece of a long one) into buf, NUL-terminated. False at the end
// of the file when nothing was read, or when size < 2. *split (may be null) is set when the
// buffer filled before the line's end, so more of the same line follows. *length (may be null)
// is the number of bytes stored: a NUL byte of the file ends the line as its readers see it, but
// not what was read.
bool plat_read_line(FILE* f, char* buf, int size, bool* split, int* length = nullptr);
