// NC programs in one dialect (FUZZ_NC_DIALECT: 0 Fanuc-style, 1 OSP, 2 Mazak, 3 Siemens,
// 4 Heidenhain), each on a machine that exercises it (5-axis table or head machines, tool-centre
// control, the program index): the program is selected, checked with the cutting report, drawn
// as the path display with and without rotary interpolation, and cut on a small box stock.
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

struct Dialect {
    const char* controller;
    const char* machine;  // lines added to the 3-axis mill's definition
};

const char k_table_ac[] =
    "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nTABLE POSITION = 0,0,-50\n"
    "STROKE RANGE(A) = -120, 30\nSTROKE RANGE(C) = -360, 360\n";

const Dialect k_dialects[] = {
    {"NAME(MAX20)=FUZZ FANUC\nUNIT = 1/1000\nDECIMAL POINT = NORMAL\nINITIAL PLANE = XY\n"
     "RETURN LEVEL = G98\nR-TOLERANCE = 0.02\nTOOL OFFSET MEMORY = C\nNO60_BIT2 = 1.0\n"
     "OPTIONAL BLOCK SKIP = 1\nROTARY1 CHAR = A\nROTARY2 CHAR = C\nTOOL CENTER CONTROL = TYPE1\n"
     "CHECK RADIUS OFFSET = LIST\nREPLACE 'M198' 'M98'\nG81 CLEARANCE = 2.5\n"
     "MEMORY G54= (0,0,0,0,0)\nMEMORY H01= 0.0\nMEMORY D01= 3.0\nMEMORY D02= 2.0\n",
     k_table_ac},
    {"NAME(MAX20)=FUZZ OSP\nPRODUCT = OSP\nUNIT = 1/1000\nDECIMAL POINT = YES\nNO60_BIT2 = 1.0\n"
     "ROTARY1 CHAR = B\nROTARY2 CHAR = C\nINC-X CHAR = U\nINC-Y CHAR = V\nINC-Z CHAR = W\n"
     "MEMORY WK1= (0,0,0,0,0)\nMEMORY H01= 0.0\nMEMORY D01= 3.0\n",
     "ROTARY TYPE = HEAD\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nHEAD POSITION = 0,0,150\n"
     "HEAD OFFSET = 0,0,50\nSTROKE RANGE(B) = -110, 110\n"},
    {"NAME(MAX20)=FUZZ MAZAK\nPRODUCT = MAZAK\nUNIT = 1/1000\nDECIMAL POINT = NORMAL\n"
     "NO60_BIT2 = 1.0\nROTARY1 CHAR = A\nROTARY2 CHAR = C\nTOOL CENTER CONTROL = TYPE1\n"
     "MEMORY G54= (0,0,0,0,0)\nMEMORY H01= 0.0\nMEMORY D01= 3.0\n",
     k_table_ac},
    {"NAME(MAX20)=FUZZ SIEMENS\nPRODUCT = SIEMENS\nUNIT = 1/1000\nDECIMAL POINT = NORMAL\n"
     "ROTARY1 CHAR = A\nROTARY2 CHAR = C\nTOOL CENTER CONTROL = TYPE2\n"
     "MEMORY G54= (0,0,0,0,0)\nMEMORY H01= 0.0\nMEMORY D01= 3.0\n",
     k_table_ac},
    {"NAME(MAX20)=FUZZ TNC\nPRODUCT = HEIDENHAIN\nEOR = %\nDECIMAL POINT = NO\n"
     "UNIT(SCALE) = 1/10000\nUNIT(DEG) = 0.00001\nROTARY1 CHAR = B\nROTARY2 CHAR = C\n"
     "CHECK RADIUS OFFSET = LIST\nNO60_BIT2 = 1.0\n",
     "ROTARY TYPE = TABLE\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nTABLE POSITION = 0,0,-50\n"
     "STROKE RANGE(B) = -120, 120\n"},
};

constexpr size_t k_max_input = 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > k_max_input)
        return 0;
    const Dialect& d = k_dialects[FUZZ_NC_DIALECT];
    std::vector<FuzzFile> files = fuzz_mill_files();
    *fuzz_file(&files, "mill.ctl") = d.controller;
    *fuzz_file(&files, "mill.mtl") += d.machine;
    *fuzz_file(&files, "fuzz.nc") = fuzz_text(data, size);
    fuzz_fresh_folder(files);
    fuzz_start_up("");

    fuzz_run_program("fuzz.nc", true);
    fuzz_release();
    return 0;
}
