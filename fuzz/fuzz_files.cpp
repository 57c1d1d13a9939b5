// The other files the program reads (FUZZ_FILE_KIND: 0 the English message file
// "velmor5000.mes", read whole as the menu translation would; 1 the cutting report's template
// "verify_form.def", laid out after the data check of the small program; 2 the placement matrix
// named by "STL MATRIX", read when an STL stock is cast and shown in "matrix.txt").
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/cmd.h"
#include "shell/menu_msg.h"
#include "shell/run_window.h"

namespace {

const char* const k_names[] = {"velmor5000.mes", "verify_form.def", "matrix.txt"};

constexpr size_t k_max_input = 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    std::vector<FuzzFile> files = fuzz_mill_files();
    if (FUZZ_FILE_KIND == 2) {
        *fuzz_file(&files, "velmor.ini") += "STL MATRIX=matrix.txt\r\nCHECK MATRIX=YES\r\n";
        const double lo[3] = {0, 0, -6}, hi[3] = {12, 12, 0};
        files.push_back({"part.stl", fuzz_box_stl(lo, hi)});
    }
    files.push_back({k_names[FUZZ_FILE_KIND], fuzz_text(data, size)});
    fuzz_fresh_folder(files);
    if (FUZZ_FILE_KIND == 0) {
        menu_open_message_file();
        char text[MENU_MESSAGE_SIZE];
        while (menu_read_message(text) > 0) {
        }
        menu_close_message_file();
    }
    fuzz_start_up("");
    if (FUZZ_FILE_KIND == 2) {
        if (fuzz_load_stock("part.stl") == CMD_DONE && fuzz_work_is_small())
            run_nc_file("part.nc", 1, 1);
    } else {
        fuzz_run_program("part.nc", FUZZ_FILE_KIND == 0);
    }
    fuzz_release();
    return 0;
}
