// The interpreter's findings in a program's data in the language in use: without the message
// file each is Japanese, its line prefix included, with no English word among the program's own
// words (the NC words of the program, codes and numbers stay as they are).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/lang.h"
#include "lang_words.h"
#include "nc/nc_state.h"
#include "nc_harness.h"
#include "plat/enc.h"

// Runs each program with the English interface off, decodes the last warning from Shift JIS and
// looks for words that are not Japanese. Only the last warning is examined, so a program added for
// a new finding must give that finding last.
TEST(NcWarningLanguage, EveryFindingIsJapaneseWithoutTheMessageFile)
{
    struct Case {
        const char* product;
        std::string text;
        std::vector<std::pair<std::string, std::string>> files;
    };
    // The files member supplies subprograms by name. SUB.NC puts the finding (an F without a
    // value) inside a called file, while NOPE.NC has no entry, so that call finds nothing to run.
    const Case cases[] = {
        {"FANUC", "G1 X10. F\n", {}},
        {"FANUC", "G1 X1. F-5\n", {}},
        {"FANUC", "G2 X10. Y0\n", {}},
        {"FANUC", "G1 X10. F100\nT\n", {}},
        {"FANUC", "M\n", {}},
        {"FANUC", "G\n", {}},
        {"FANUC", "T-1\n", {}},
        {"FANUC", "X\n", {}},
        {"FANUC", "M98 P1234\n", {}},
        {"FANUC", "G65 P1000\n", {}},
        {"FANUC", "#1=5\n", {}},
        {"FANUC", "IF [#1 GT 0] GOTO 10\n", {}},
        {"FANUC", "G1 X100000. F10\n", {}},
        {"FANUC", "G91 G81 X50000. Z-1. R-1. K3 F10\n", {}},
        {"FANUC", "G54.1 P300 X0\n", {}},
        {"FANUC", "G10 L2 P300 X0\n", {}},
        {"FANUC", "M98 <NOPE.NC>\n", {}},
        {"FANUC", "G83 X0 Y0 Z-5. R2. Q0 F100\n", {}},
        {"FANUC", "G1 X0 Y0 F100\nM98 <SUB.NC>\n", {{"SUB.NC", "G1 X5. F\nM99\n"}}},
        {"FANUC", "G6.2 P4 X0 Y0 R1. K0 F100\nX10. R1. K0\n", {}},
        {"HEIDENHAIN", "BEGIN PGM P MM\nL X+10 Y+0 R0 FMAX\nL C999999999 F100\nEND PGM P MM\n", {}},
        {"HEIDENHAIN", "BEGIN PGM P MM\nTOOL CALL Z S1000\nEND PGM P MM\n", {}},
        {"HEIDENHAIN", "BEGIN PGM P MM\nCYCL DEF 999\nEND PGM P MM\n", {}},
        {"OSP", "G107\nG138\nG81 X10. Y-2147483648 Z-5. R2.\nG83 X20. K3.\nM30\n", {}},
        {"OSP", "CALL\n", {}},
    };
    // Restored after the loop. Failures inside use ADD_FAILURE, not ASSERT, so that one bad case
    // neither hides the later ones nor skips the restore.
    const int english = g_english_ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nc_test_defaults();
        g_english_ui = 0;
        nc_test_config("PRODUCT", c.product);
        nc_test_config("DECIMAL", "NORMAL");
        nc_test_config("ROTARY", "BC");
        nc_test_config("ROTTYPE", "2");
        const NcRunResult r = nc_test_run(c.text, c.files, 1000);
        std::string said;
        // The order matters: the text is decoded only when there is a warning. Text that does not
        // decode fails the case too, and is then printed raw.
        if (r.warnings < 1 || !enc_sjis_to_utf8(r.last_warning.c_str(), &said)) {
            ADD_FAILURE() << "no finding: " << r.last_warning;
            continue;
        }
        // The two file names are quoted from the programs, so they are allowed as they stand.
        for (const std::string& w : not_japanese(said, {"NOPE.NC", "SUB.NC"}))
            ADD_FAILURE() << "\"" << said << "\": " << w;
    }
    g_english_ui = english;
    // The last case leaves the OSP settings in place; tests that follow need the defaults back.
    nc_test_defaults();
}
