// A small headless run driver for the interpreter tests: a main-road controller set-up
// filled directly into the controller globals, and a run of an NC text that lists every
// move in a fixed text format.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Fanuc-style controller: UNIT 1/1000, decimal-point scaling, X Y Z / I J K, planes
// 17/18/19, no EOR character, no program index, FANUC-C length offsets, G10MODE 3,
// huge R-TOLERANCE, cutting on; a 3-axis machine without tool-change position; no tools;
// the English texts.
void nc_test_defaults();

// A configuration key of the golden cases (see tests/data/nc/README.md); false when the
// key is unknown.
bool nc_test_config(const std::string& key, const std::string& value);

struct NcRunResult {
    std::vector<std::string> moves;  // one line per move
    int end = 0;                     // g_nc_end
    int eof = 0;                     // g_nc_eof
    int steps = 0;                   // nc_step calls
    int warnings = 0;
    std::string last_warning;
    std::string alarm_text;          // "alarm.txt" of the run, when one was written
};

// Writes text (and the extra files, name and content) into a fresh folder, opens it as
// the NC input and runs nc_step until the end, at most max_steps calls.
NcRunResult nc_test_run(const std::string& text, const std::vector<std::pair<std::string, std::string>>& files = {},
                        int max_steps = 100000);

// The move line of the current move fields (after nc_post_block).
std::string nc_test_move_line();
// A number with at most four decimals, trailing zeros dropped, -0 as 0.
std::string nc_test_num(double v);
