// The cutting report: a summary of the NC program written after a data check that ran to its end
// (nc/nc_check.h) -- path lengths and times, extreme positions and feeds, the tools, offset
// numbers, G and M codes used, the time of each tool process, the work offsets, the size of the
// NC file and the removed volume.
//
// The layout comes from the user's template "verify_form.def" (the current folder, else the
// program folder): each line is copied, and each "$" keyword is replaced by its value. Without
// a template a short fixed text in the current language is written. The formats are read by
// users and their tools, so they cannot change.
#pragma once

#include <cstdio>
#include <string>

// The report file's name from the settings of section OUTPUTdata: "verify." in the verify folder,
// or (naming mode AUTO) the NC path with its extension replaced by "_verify.", then the suffix;
// whole, also when it would not fit in a path (the report's opening refuses it and says so).
std::string rep_verify_report_path();

// Writes the report body into out: the template's lines with their keywords replaced, or the
// fixed text when tpl is null. Lines of the template longer than the line buffer are read in
// pieces and still make one report line.
void rep_verify_write(FILE* tpl, FILE* out);

// Writes the whole report: opens the report file (appending in create mode APPEND; a missing
// verify folder is created), finds the template and writes the body, which reaches the file
// whole or not at all. False when the file could not be opened ("Write protect" or the path's
// length has been said with its name) or not be written ("The report could not be written."
// has been shown); *path receives its name.
bool rep_write_verify_report(std::string* path);
