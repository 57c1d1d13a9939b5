// Profile files: the settings file read and written with the rules of Windows profile files.
//
// A profile file holds sections ("[name]") of "key=value" lines; lines starting with ';' are
// comments. Section and key names match without regard to ASCII case, the first matching key
// wins (sections of the same name are searched in file order), blanks around names and values
// are dropped, and a value wrapped in a matching pair of quotes ('' or "") loses them. Bytes pass
// untouched (cp932); lines end at LF, CR LF or a CR alone. Writing changes only the value of the key
// concerned and keeps every other byte (comments, order, line ends); a missing key is added at
// the end of its section, a missing section at the end of the file, a missing file is created.
// The file name goes through the platform's name lookup (plat/path.h); a key is written into
// the file that reading finds, whatever the case of its name. Called by the settings readers and
// writers.
#pragma once

// Longest value that the settings readers fetch (their buffer holds 1,024 bytes).
enum { PLAT_PROFILE_VALUE_MAX = 1023 };

// Reading many keys of one file: while a file is held, every get of it answers from the one
// reading made when it was held (and from what a write of it wrote), so that a reader of a few
// hundred keys reads and indexes the file once rather than once a key. Release it when the
// reading is done: a file changed by another program afterwards is read again. One file at a time.
void plat_profile_hold(const char* file);
void plat_profile_release();

// Copies the value of key in section into out (at most out_size - 1 bytes, NUL-terminated), or
// def when the file, section or key is missing. Returns the number of bytes copied.
int plat_profile_get_string(const char* file, const char* section, const char* key,
                            const char* def, char* out, int out_size);

// The value read as a decimal integer with an optional sign; a value that does not start with a
// number gives 0, a missing or empty value gives def. Out-of-range values saturate.
int plat_profile_get_int(const char* file, const char* section, const char* key, int def);

// Sets key=value in section, as described above. False when the file cannot be written (the old
// file is then unchanged: the new one replaces it through a temporary file).
bool plat_profile_write_string(const char* file, const char* section, const char* key,
                               const char* value);
