// Stock files (FUZZ_STOCK_KIND: 0 ".ZEV", 1 ".DMF" height field, 2 ".DMEZ" and 3 ".DMFZ",
// their compressed forms): the input is loaded as the current work, saved again as a stock
// file, a compressed stock file and STL, and the small program is cut into it.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/cmd.h"
#include "shell/run_window.h"

namespace {

const char* const k_names[] = {"stock.zev", "stock.dmf", "stock.dmez", "stock.dmfz"};

constexpr size_t k_max_input = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    const char* name = k_names[FUZZ_STOCK_KIND];
    std::vector<FuzzFile> files = fuzz_mill_files();
    files.push_back({name, fuzz_text(data, size)});
    fuzz_fresh_folder(files);
    fuzz_start_up("");
    if (fuzz_load_stock(name) == CMD_DONE && fuzz_work_is_small()) {
        fuzz_save_work("out.zev", 1);
        fuzz_save_work("out.dmez", 1);
        fuzz_save_work("out.stl", 3);
        run_nc_file("part.nc", 1, 1);
    }
    fuzz_release();
    return 0;
}
