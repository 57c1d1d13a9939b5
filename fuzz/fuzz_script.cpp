// Command scripts (".MAC") and the command line (FUZZ_AUTOMATION: 0 the input is a script the
// command line names, 1 the input is the command line): the batch program's automation runs
// them over the small mill's definitions, a program, a stock file, an STL model and a script
// kept in the sandbox. Outputs can only land in the sandbox, and EXEC starts nothing there.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ext/cmdline.h"
#include "script/script.h"
#include "ext/script_state.h"

namespace {

const char k_script[] =
    "SET_PITCH 1.0, 1.0\nLOAD_WORK \"stock.zev\"\nSELECT_NCDATA part.nc\nCUT(RESULT)\nCONTINUE\n"
    "SAVE_WORK out.zev\nSELECT_BASIC_MODEL part.stl\nDIFF +0.5H\nVERIFY SILENT\nEXIT\n";

constexpr size_t k_max_input = 65536;

// A script waits as long as its SLEEP lines say; a fuzzed number would be an hour. Longer waits
// are cut to 10 ms, so the waiting code still runs.
std::string short_sleeps(const std::string& text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        std::string line = text.substr(pos, end - pos);
        std::string head = line.substr(0, 5);
        for (char& c : head)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "SLEEP" && std::strtol(line.c_str() + 5, nullptr, 10) > 10)
            line = "SLEEP 10" + std::string(line.back() == '\n' ? "\n" : "");
        out += line;
        pos = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    std::vector<FuzzFile> files = fuzz_mill_files();
    const double lo[3] = {0, 0, -6}, hi[3] = {12, 12, 0};
    files.push_back({"part.stl", fuzz_box_stl(lo, hi)});
    files.push_back({"stock.zev", fuzz_small_box_zev()});
    std::string command_line = "job.mac";
    if (FUZZ_AUTOMATION == 0) {
        files.push_back({"job.mac", short_sleeps(fuzz_text(data, size))});
    } else {
        files.push_back({"job.mac", k_script});
        command_line = fuzz_text(data, size);
    }
    fuzz_fresh_folder(files);
    fuzz_start_up(command_line.c_str());
    if (g_cmdline_errors == 0 && g_auto_requested)
        script_thread();
    fuzz_release();
    return 0;
}
