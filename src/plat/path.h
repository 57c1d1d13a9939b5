// File names: from the program's names to the names on the disk.
//
// Names inside the program are byte strings as the files, scripts and command line gave them:
// cp932, with '/' or '\' between folders ('\' only where it is not the trail byte of a cp932
// double-byte character). The disk is Linux: '/' separates, names are UTF-8 and case matters.
// A name is looked up component by component: as given, then in the disk's encoding (a component
// that is valid UTF-8 stands as it is, any other is read as cp932), then without regard to ASCII
// case (first match in sorted order; several matches are noted in
// the run log). A file to be written is the exception: its folders are looked up so, but the file
// itself only as given or in the disk's encoding, since a name that differs in case is another
// file. A name with a drive prefix ("C:...") is never found and never taken as relative.
// plat/file.h opens files through this lookup; other modules call it for names they hand on.
#pragma once

#include <cstddef>
#include <string>

// Separators and prefixes.

// True for '/' and '\'; the caller steps over cp932 trail bytes (see plat_last_separator).
bool plat_is_separator(char c);
// Pointer to the first / last folder separator of the name, or null; '\' as a cp932 trail byte is
// not a separator.
const char* plat_first_separator(const char* name);
const char* plat_last_separator(const char* name);
// "X:" at the start (a Windows drive).
bool plat_has_drive_prefix(const char* name);
// Starts at the root ('/' or '\').
bool plat_is_absolute(const char* name);

// Lookup on the disk.

// The disk name of an existing file or folder. False when nothing matches.
bool plat_resolve_existing(const char* name, std::string* disk);
// The disk name to create or replace the file under: its folders must exist (they are looked up
// as above); the last component is the entry of exactly that name when there is one, else the
// name in the disk's encoding, never an entry whose name differs only in case. False when a
// folder on the way is missing or the name has a drive prefix.
bool plat_resolve_for_write(const char* name, std::string* disk);
// The name to hand another program (a viewer, an editor, the desktop's opener), which knows
// nothing of the program's names: the disk name of the file, or of the file to be written there;
// when neither is found, the name in the disk's encoding (enc_name_to_utf8).
std::string plat_disk_name(const char* name);
// The name with every component replaced by the one the folder lists (a case-correcting lookup).
// False when the name does not exist.
bool plat_listed_name(const char* name, std::string* listed);

// Folders and full names (in the program's form, '/' between folders).

// The current folder, ending in '/'.
std::string plat_current_dir();
// The folder of the running program, ending in '/'.
std::string plat_program_dir();
// The user's own folder of this program's settings, ending in '/': "$XDG_CONFIG_HOME/velmor/"
// when that variable is set, non-empty and absolute, else "velmor/" in ".config" of the home
// folder ($HOME when absolute, else the user's entry of the password database). Empty when there
// is no home folder. The folder need not exist.
std::string plat_user_config_dir();
// The name made absolute against the current folder, with "." and ".." folded and '\'
// separators turned into '/'. A drive-prefixed name comes back as written.
std::string plat_full_path(const char* name);
