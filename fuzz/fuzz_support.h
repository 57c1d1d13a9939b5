// What the fuzz targets share. Every target is one LLVMFuzzerTestOneInput over one input the
// program reads; it runs the input the way the batch program would, inside a sandbox:
//
// - one folder per process under the temporary folder, which is the current folder and the
//   only place the program may read, write, rename or remove (plat/sandbox.h); no other
//   program is started and no plug-in is loaded; the batch program has no sound;
// - before each input the folder is emptied and refilled with the files the target names, so
//   nothing one input wrote reaches the next, and the batch start-up reads the definitions
//   again from there (the quiet unattended batch: messages go to stderr and the run log);
// - the works are dropped after each input.
//
// fuzz_driver.cpp turns a target into a test program of the suite; built with
// -fsanitize=fuzzer it is a libFuzzer program (scripts/fuzz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzFile {
    std::string name;
    std::string bytes;
};

// Sandbox and start-up.

// Makes the sandbox folder and confines the process to it (once per process).
void fuzz_init();
// The sandbox folder; empty before fuzz_init.
const char* fuzz_sandbox_folder();
// Empties the sandbox folder and writes files into it.
void fuzz_fresh_folder(const std::vector<FuzzFile>& files);
// The batch program's start-up with the command line text: the language, the requests of the
// command line, the settings file, the tool table, the controller and machine definitions.
void fuzz_start_up(const char* command_line);
// Drops every work, the basic model and the difference model. With VELMOR_FUZZ_SHOW_LOG set in
// the environment it shows the input's run log and the files in the sandbox first.
void fuzz_release();

// Files of a small 3-axis mill: "velmor.ini" (work pitch 1 mm, move pitch 2 mm, one undo slot), "mill.ttl" (flat, ball and drill tools), "mill.ctl", "mill.mtl" with a vice
// and a table model, and a small program "part.nc".
std::vector<FuzzFile> fuzz_mill_files();
// The bytes of the file name in files, added empty when it is not there.
std::string* fuzz_file(std::vector<FuzzFile>* files, const std::string& name);
// An ASCII STL of the box from lo to hi (12 facets).
std::string fuzz_box_stl(const double lo[3], const double hi[3]);
// A box work of 12 x 12 x 6 mm at pitch 1 (x 0..12, y 0..12, z -6..0) as the current work.
bool fuzz_small_box();
// Whether the current work has at most k_fuzz_work_lines dexel lines, k_fuzz_work_cells grid
// cells and k_fuzz_work_levels Z coordinates. Saving, meshing and cutting a work of millions of
// lines takes seconds each, and the surface of a work whose line families disagree (an open STL
// cast as a stock) can cross nearly every cell of its grid; the tool reaches without end along
// its axis, so every pose of a cut walks each row of X and Y lines from the tool's tip to the top
// of the grid (a height-field stock 3 x 3 cells wide and 11,774 levels tall costs the small
// program's cut 0.6 s optimised, 20 to 40 s under the fuzzer's comparison tracing). Right, and
// linear in the size, but more than a fuzz run can spend on one input, so the targets load such a
// work and go no further with it.
constexpr int64_t k_fuzz_work_lines = 100000;
constexpr int64_t k_fuzz_work_cells = 1000000;
constexpr int32_t k_fuzz_work_levels = 1000;
bool fuzz_work_is_small();
// The bytes of a stock file (".ZEV") of that box, made once through the program's own writer.
const std::string& fuzz_small_box_zev();

// Roads of the batch program.

// Selects the NC file name, runs the data check with the cutting report, draws the path
// display with and without rotary interpolation, and with cut set cuts it on the small box.
void fuzz_run_program(const char* name, bool cut);
// Loads a stock file as the current work (as LOAD_WORK does); the command's result.
int fuzz_load_stock(const char* name);
// Saves the current work (format: 1 stock file, 2 ASCII STL, 3 binary STL); the command's result.
int fuzz_save_work(const char* name, int format);

// Messages shown to the user (message boxes, which the batch program writes to stderr and the
// run log) since the last call.
int fuzz_take_messages();
// Ends the process as a finding (the fuzz driver keeps the input). libFuzzer sees only an abort
// ("deadly signal") and its runs close the target's stderr, so the reason also goes where
// libFuzzer's own output goes, as a line with "ERROR:" that its fork mode repeats in the run's
// log; an exception that ends the process (std::terminate) is said the same way.
[[noreturn]] void fuzz_fail(const char* what);

// The input's bytes as text.
std::string fuzz_text(const uint8_t* data, size_t size);
