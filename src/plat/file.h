// Files: opening, folders, removal, renaming, safe replacement and last-write times.
//
// Every name goes through the lookup of plat/path.h, so the program's cp932 names with '\'
// separators and the wrong case still find their files to read; a file written takes the name
// given. Failures set errno: ENOENT means a
// missing file or folder on the way (the caller may then create one folder level and retry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Opening and folders.

// fopen with the name lookup. Read modes need an existing file; write and append modes need the
// folder. Only a regular file is opened: a name that is no regular file (a FIFO, a device, a link
// to one) is refused without waiting, with errno ENODEV (EISDIR for a folder). Null on failure,
// with errno set.
FILE* plat_fopen(const char* name, const char* mode);
// Creates one folder level (the parent must exist). True when it exists afterwards.
bool plat_mkdir(const char* name);
// Creates the folder and every missing folder above it. True when it exists afterwards.
bool plat_make_folders(const char* name);
bool plat_file_exists(const char* name);
bool plat_is_dir(const char* name);
// True when both names lead to one existing file or folder (links followed).
bool plat_same_entry(const char* a, const char* b);
// True when the name exists and is no regular file, links followed: a device (/dev/zero reads
// without end), a FIFO (its open waits for a writer), a socket, a folder. Such a name is refused
// before it is opened.
bool plat_is_special_file(const char* name);

// Removal, renaming, replacement.

bool plat_remove(const char* name);
// Renames from to to, replacing an existing to.
bool plat_rename(const char* from, const char* to);
// Writes size bytes as a staged file (below) and commits it: readers see the old file or the new
// one, never a part.
bool plat_replace_file(const char* name, const void* data, size_t size);
// Creates name with size bytes of data unless it exists: the data go to a temporary file beside
// it that is then linked into place, so that no reader sees a part of it and a file that another
// process made meanwhile is kept. True when name exists afterwards.
bool plat_create_file_once(const char* name, const void* data, size_t size);
// The permission bits a file that replaces disk gets: those disk has, or those of a new file.
unsigned plat_replacement_mode(const std::string& disk);

// Staged files: every save and report is written whole or not at all. The new content goes to a
// temporary file beside the file it replaces, named after it with ".part-" and a tail no other
// writer holds (two saves to one name never share one), with the old file's permission bits;
// committed, it is renamed over that file; anything failing on the way (a full disk, the
// file-size limit) removes it and leaves the old file as it was. A name that is a symbolic link
// is followed, links to links too: the link stays, its target is replaced (or made, for a link
// to nothing yet), beside the target. Such a target that is no regular file (a FIFO, a device, a
// folder) is never replaced.
struct PlatStagedFile {
    FILE* file = nullptr;  // open for writing (binary) while staged
    std::string target;    // the disk name the commit replaces
    std::string temp;      // the temporary file's disk name
};
// Starts a staged file for name. keep_old: the new file begins with what the old one holds, so
// that what is written adds to it (an appending report). False with errno set: ENOENT a folder on
// the way is missing, ENODEV or EISDIR a target that is no regular file, ELOOP a link loop,
// EACCES (EPERM, EROFS) a target that is there and cannot be opened for writing, which is kept.
bool plat_stage_open(const char* name, bool keep_old, PlatStagedFile* staged);
// Completes the file (flushed, synced, renamed over the target). False with errno set when any
// step failed: the temporary file is gone and the target as it was.
bool plat_stage_commit(PlatStagedFile* staged);
// Drops what was staged; the target stays as it was.
void plat_stage_abandon(PlatStagedFile* staged);
// Reads a whole file. False when it cannot be opened or read.
bool plat_read_file(const char* name, std::string* data);

// The stop request of the readers of models and stocks, which a large file keeps busy for long:
// they end there as at a damaged file, and what they read is not used (the model or stock is
// refused; a reading cut short by a stop says nothing of its file). Null (as the window leaves
// it: Esc ends runs, not readings): never. The batch program points it at its stop request,
// which a signal sets. The readers of texts do not ask: the settings are read once (in well under
// a second for megabytes), definitions are small, and a script answers a stop between its lines
// itself.
extern int (*g_plat_read_stop)();
bool plat_read_stopped();

// Last-write times, compared only for equality.

struct PlatFileTime {
    int64_t sec = 0;
    int64_t nsec = 0;
    bool operator==(const PlatFileTime&) const = default;
};
// The last-write time at full resolution. False (and *t untouched) when the file is missing.
bool plat_file_time(const char* name, PlatFileTime* t);
