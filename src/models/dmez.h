// Compressed stock files (".DMEZ" holding a ".ZEV", ".DMFZ" holding a ".DMF"): saving a work
// compressed and expanding a compressed file for the stock readers. The work commands of the
// shell call these; the codec and the container are plat/compress.h.
//
// Both roads go through a plain file with a unique temporary name in the system's temporary
// folder that is removed on every path: saving writes the work as a stock file there and
// compresses it into the target (which is replaced only when complete); loading expands into it
// and hands its name to the reader.
#pragma once

#include <string>

struct WorkModel;

enum {
    DMEZ_OK = 1,
    DMEZ_FAILED = 0,        // a write, read or decompression failed
    DMEZ_NO_CODEC = -1,     // the codec is not available: nothing written or read
    DMEZ_NO_TEMP = -2,      // the temporary file could not be made or written whole (its folder
                            // missing, no folder, or full): the stock file is not at fault
};

// Writes the work compressed to path with the placement arguments of zev_write.
int dmez_write(const WorkModel* work, const char* path, int relocate, int rotate,
               const double matrix[9], const double origin[3]);

// Expands the compressed file path into a new temporary file whose name ends in suffix (".zev"
// or ".dmf"); its disk name goes to *temp. On failure no temporary file remains and *temp is
// empty. The caller removes *temp after reading it (dmez_remove_temp).
int dmez_expand(const char* path, const char* suffix, std::string* temp);
void dmez_remove_temp(std::string* temp);

// What is said of DMEZ_NO_TEMP beside the stock file's name, with the temporary folder:
// "The file could not be expanded: no temporary file can be written in /tmp/" (saving: "The work
// could not be written: ..."), and its caption "Temporary file error".
std::string dmez_no_temp_text(bool saving);
const char* dmez_no_temp_caption();
