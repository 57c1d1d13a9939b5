// Files and paths shared by every reader and writer of the program.
//
// Paths are byte strings in the program's form (cp932, '/' or '\' between folders, see
// plat/path.h) of at most 255 bytes, held in buffers of UTIL_PATH_SIZE. A path that would not fit
// is never cut into some other name: the result is empty (it opens nothing, so the caller takes
// its cannot-open road) and the run log says so. Joins write '/' between folder and name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum { UTIL_PATH_SIZE = 256 };

// The folder of the program, ending in a separator (set by the settings reader).
extern char g_prog_dir[UTIL_PATH_SIZE];

// Opening files.

// Opens a file (mode as for fopen); null when it cannot be opened. Never reports.
FILE* util_fopen(const char* name, const char* mode);
// Opens path for appending (append != 0) or writing. When a folder is missing and folder is not
// empty, creates folder (one level) and tries once more. On failure with show_error set, shows
// "Write protect" (with the path as caption), for a name that is no regular file what
// util_say_not_regular_output says, and for a path of more than 255 bytes, which is never
// opened, util_path_too_long_text. Returns the stream or null. The file is staged
// (plat/file.h): what is written reaches path only with util_close_output_file, whole, after
// the old content when appending; a link is followed.
FILE* util_open_output_file(int append, const char* path, const char* folder, int show_error);
// Completes a file of util_open_output_file. False when it could not be written whole (a full
// disk, the file-size limit): path keeps what it held, and with show_error set "The report could
// not be written." is shown with the path as caption.
bool util_close_output_file(FILE* f, int show_error);
// Says, once per name and process, that a report or the run log is not written because its name
// is no regular file (a FIFO, a device): "Not a regular file: nothing is written to it." with the
// path as caption, as "Write protect". Such a name is never opened (plat_fopen), so the job is not
// held by it, and the output is lost rather than passed over in silence.
void util_say_not_regular_output(const char* path);

// Building paths (out holds UTIL_PATH_SIZE bytes).

// What is said of a path that does not fit, beside its name: "The path is longer than 255 bytes."
const char* util_path_too_long_text();
// The join of util_path_join whatever its length: the name to say, or to hand to
// util_open_output_file, which refuses one that does not fit.
std::string util_path_join_text(const char* folder, const char* name);

// out = name when folder is empty, else folder, a separator unless folder ends in one, name.
char* util_path_join(const char* folder, const char* name, char* out);
// The same join for callers that handle a path too long themselves: false (out empty, nothing
// logged) when it does not fit.
bool util_path_join_fits(const char* folder, const char* name, char* out);
// The folder part of path with its trailing separator (empty when path has no folder).
char* util_path_folder(const char* path, char* out);
// Which file a user-given name means: a name with a folder (or a drive) made absolute against the
// current folder; else folder/name when it opens; else the name in the current folder when it
// opens; else g_prog_dir/name, untested.
char* util_locate_file(const char* folder, const char* name, char* out);
// The places util_locate_file tries for name, in its order, each made absolute against the
// current folder (whatever its length), a place that comes twice named once.
std::vector<std::string> util_locate_places(const char* folder, const char* name);
// The first of places that is there but does not fit in a path, which no reader can then open;
// "" when none is.
std::string util_too_long_place(const std::vector<std::string>& places);
// A named file with where it was looked for, in the language of the texts in use:
// "absent.ctl (looked for: /a/absent.ctl, /b/absent.ctl)".
std::string util_looked_for(const std::string& given, const std::vector<std::string>& places);
// The path with every component as the file system lists it (the disk's spelling, '/' between
// folders). 0 when the path does not exist, has a drive prefix, or does not fit in out_size
// bytes; else 1.
int util_long_path(const char* path, char* out, int out_size);

// Texts.

// The length of text's first len characters without the blanks and tabs they end in.
int util_trim_right(int len, const char* text);

// Number texts.

// Inserts ',' between groups of three digits, counted from the right, in place: "1234567"
// becomes "1,234,567". The buffer must hold the longer text; texts over 18 digits are left alone.
void util_thousands_commas(char* digits);
