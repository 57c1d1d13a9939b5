// STL files, ASCII or binary (byte-swapped binary too): the input is cast onto the dexel grid as
// a stock and saved again as a stock file and as STL; it is the basic model of a difference
// painting of the small box; it is the cutting shape of an IMPORT tool; and it is the vice model
// of the machine while the small program is cut.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "defs/cmdline_state.h"
#include "ext/script_state.h"
#include "shell/cmd.h"

namespace {

const char k_stl_tools[] =
    "MAGAZINE 1 FLAT 6, 20\nLENGTH 60\n"
    "MAGAZINE 5 IMPORT \"part.stl\", 0, 0, 1, 6\nLENGTH 60\nI 1\n";

const char k_stl_tool_program[] =
    "%\nG90 G54\nT5 M6\nG43 H5 Z10.\nS2000 M3\nG0 X-4. Y6.\nG1 Z-2. F200\nX16.\nG0 Z10.\nM30\n%\n";

constexpr size_t k_max_input = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    std::vector<FuzzFile> files = fuzz_mill_files();
    *fuzz_file(&files, "mill.ttl") = k_stl_tools;
    *fuzz_file(&files, "vice.stl") = fuzz_text(data, size);
    *fuzz_file(&files, "part.stl") = fuzz_text(data, size);
    files.push_back({"tool.nc", k_stl_tool_program});
    fuzz_fresh_folder(files);
    fuzz_start_up("");

    if (fuzz_load_stock("part.stl") == CMD_DONE && fuzz_work_is_small()) {
        fuzz_save_work("out.zev", 1);
        fuzz_save_work("out.stl", 2);
    }
    fuzz_release();

    if (fuzz_small_box()) {
        std::snprintf(g_basic_model_path, CMDLINE_PATH_SIZE, "%s", "part.stl");
        g_diff_request.given = 0;
        g_auto_diff = 1;
        cmd_dispatch(ID_DIFFERENCE, 0);
        g_auto_diff = 0;
    }
    fuzz_release();

    fuzz_run_program("tool.nc", true);
    fuzz_release();
    fuzz_run_program("part.nc", true);
    fuzz_release();
    return 0;
}
