// The definition files (FUZZ_DEFS_KIND: 0 settings, 1 colour file, 2 tool table, 3 arbor list,
// 4 DXF tool outline, 5 controller definition, 6 machine definition): the input replaces that
// file of the small mill and the batch start-up reads everything; then the small program is
// checked, drawn and, where the file changes the cut, cut on the small box. The tool table, the
// arbor list, the DXF outline and the controller definition are read once more on their own:
// their readers show no message at all, whatever the file holds.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "defs/ctl.h"
#include "defs/ttl.h"

namespace {

struct DefsKind {
    const char* file;          // the name the input is written under
    const char* command_line;  // what names it, when the settings do not
    const char* tools;         // replaces the tool table, when set
    void (*reread)();          // the silent reader, read once more
    bool run;                  // check and draw the program
    bool cut;                  // and cut it
};

const char k_arbor_tools[] =
    "ATL holder.atl\n"
    "MAGAZINE 1 FLAT 6, 20 ATL holder.atl\nLENGTH 60\n"
    "MAGAZINE 2 BALL 4, 15 ATL holder.atl\nLENGTH 50\n"
    "MAGAZINE 3 DRILL 5, 118, 30\nLENGTH 70\nI 1\n";

const char k_outline_tools[] =
    "MAGAZINE 1 IMPORT-TOOL \"tool.dxf\"\nLENGTH 60\n"
    "MAGAZINE 2 IMPORT-TOOL \"tool.dxf\"\nLENGTH 50 ARBOR 20, 10\n"
    "MAGAZINE 3 DRILL 5, 118, 30\nLENGTH 70\nI 1\n";

const DefsKind k_kinds[] = {
    {"velmor.ini", "", nullptr, nullptr, true, false},
    {"colors.ctc", "colors.ctc", nullptr, nullptr, false, false},
    {"mill.ttl", "", nullptr, ttl_read, true, true},
    {"holder.atl", "", k_arbor_tools, ttl_read, true, true},
    {"tool.dxf", "", k_outline_tools, ttl_read, true, true},
    {"mill.ctl", "", nullptr, ctl_read, true, true},
    {"mill.mtl", "", nullptr, nullptr, true, true},
};

constexpr size_t k_max_input = 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    const DefsKind& k = k_kinds[FUZZ_DEFS_KIND];
    std::vector<FuzzFile> files = fuzz_mill_files();
    if (k.tools)
        *fuzz_file(&files, "mill.ttl") = k.tools;
    *fuzz_file(&files, k.file) = fuzz_text(data, size);
    fuzz_fresh_folder(files);
    fuzz_start_up(k.command_line);
    if (k.reread) {
        fuzz_take_messages();
        k.reread();
        if (fuzz_take_messages() != 0)
            fuzz_fail("a reader that shows no message showed one");
    }
    if (k.run)
        fuzz_run_program("part.nc", k.cut);
    fuzz_release();
    return 0;
}
