// Caption and status texts.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "shell/cmd_state.h"
#include "shell/status_text.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the caption and status-line texts by writing global state directly and comparing the
// returned strings exactly. No window or loaded program is involved; the globals are the only
// input. Each test selects the English texts first, and the Siemens test also switches to the
// Japanese ones. The globals outlive a test, so the closing assignments put back values that
// another test may rely on without setting them.
TEST(StatusText, CaptionEndsWithTheDefinitionsAndTheCheckLetters)
{
    g_english_ui = 1;
    std::strcpy(g_machine_name, "MILL");
    std::strcpy(g_nc_path, "/nc/part.nc");
    // The flag decides, not the path: g_nc_path is already filled, yet the caption says "Not
    // Selected".
    g_nc_selected = 0;
    g_work_path[0] = 0;
    // The three definition files appear without directory or extension, whether the separator is a
    // slash or a backslash, while the NC and work files keep their extensions.
    std::strcpy(g_ttl_path, "/d/atc.ttl");
    std::strcpy(g_ctl_path, "d\\hanuc.ctl");
    std::strcpy(g_mtl_path, "oguma.mtl");
    g_check_switches.interference = 1;
    g_check_switches.arbor_check_mode = 3;
    g_check_switches.cut_length_mode = 0;
    g_check_switches.cut_chip_mode = 0;
    EXPECT_EQ(ui_caption_text(), "MILL - Not Selected(atc,hanuc,oguma)Check-YYNN");
    g_nc_selected = 1;
    std::strcpy(g_work_path, "/w/stock.zev");
    EXPECT_EQ(ui_caption_text(), "MILL - part.nc/stock.zev(atc,hanuc,oguma)Check-YYNN");
    struct Case {
        int values[4];
        const char* letters;
    };
    // Each switch has its own letter table: 2 gives S, C, Y and Y in the four positions. Values
    // beyond a switch's known range, such as 9 or -1, also give S.
    const Case cases[] = {
        {{0, 0, 0, 0}, "NNNN"}, {{2, 1, 1, 1}, "SOOO"}, {{3, 2, 2, 2}, "SCYY"},
        {{9, 4, 3, 3}, "SSSS"}, {{-1, 9, 7, 4}, "SSSS"},
    };
    for (const Case& c : cases) {
        g_check_switches.interference = c.values[0];
        g_check_switches.arbor_check_mode = c.values[1];
        g_check_switches.cut_length_mode = c.values[2];
        g_check_switches.cut_chip_mode = c.values[3];
        EXPECT_EQ(ui_check_letters(), c.letters);
    }
    g_nc_selected = 0;
    g_work_path[0] = 0;
}

TEST(StatusText, WorkCoordinateNames)
{
    g_english_ui = 1;
    struct Case {
        int product;
        int index;
        const char* text;
    };
    // With product 0, indexes 1 to 6 read G54 to G59 and 7 starts the P numbers at P1. Products 1
    // and 11 show the plain index instead.
    const Case cases[] = {
        {0, 1, "Workpiece(G54)"}, {0, 6, "Workpiece(G59)"}, {0, 7, "Workpiece(P1)"},
        {0, 0, "No Workpiece"},   {1, 7, "Workpiece7"},     {11, 2, "Workpiece2"},
    };
    for (const Case& c : cases) {
        g_product = c.product;
        g_work_offset_index = c.index;
        EXPECT_EQ(ui_status_work_coords(), c.text);
    }
    g_product = 0;
    g_work_offset_index = 1;
}

TEST(StatusText, ScriptStateShownOnce)
{
    g_english_ui = 1;
    g_no_window_updates = 0;
    g_script_running = 1;
    std::strcpy(g_script_line, "CUT(REAL)");
    EXPECT_EQ(ui_status_script(), "Runnning MAC:CUT(REAL)");
    g_script_running = 0;
    // Reading the text consumes the hold: the call returns the break message and sets
    // g_script_hold back to 0.
    g_script_hold = 2;
    EXPECT_EQ(ui_status_script(), "Break Macro:CUT(REAL)");
    EXPECT_EQ(g_script_hold.load(), 0);
    g_script_end_state = 1;
    EXPECT_EQ(ui_status_script(), "Complete Macro");
    EXPECT_EQ(ui_status_script(), "");
    g_script_end_state = 1;
    // Suppressed window updates win even over an end state that is still waiting to be shown.
    g_no_window_updates = 1;
    EXPECT_EQ(ui_status_script(), "");
    g_no_window_updates = 0;
    g_script_end_state = 0;
}

TEST(StatusText, MachiningMode)
{
    g_english_ui = 1;
    g_tcp_mode = 0;
    g_polar_state = 0;
    g_cyl_state = 0;
    EXPECT_EQ(ui_status_machining_mode(), "Normal");
    g_polar_state = 1;
    EXPECT_EQ(ui_status_machining_mode(), "Polar Coordinate");
    g_polar_state = 2;
    g_cyl_state = 1;
    g_plane = -18;
    EXPECT_EQ(ui_status_machining_mode(), "Cylindrical(Z-C)");
    g_plane = 17;
    EXPECT_EQ(ui_status_machining_mode(), "Cylindrical(C-Z)");
    // The cylindrical state is still 1 here, so this also proves that tool-centre control takes
    // precedence.
    g_tcp_mode = 2;
    EXPECT_EQ(ui_status_machining_mode(), "TCL TYPE2");
    g_tcp_mode = 0;
    g_cyl_state = 0;
}

// Tool-centre control type 2 on a Siemens controller names how the tool is oriented.
TEST(StatusText, SiemensOrientation)
{
    g_english_ui = 1;
    g_is_siemens = 1;
    g_tcp_mode = 2;
    const struct {
        int angles_on, kind;
        const char* english;
        const char* japanese;
    } cases[] = {
        {0, 0, "TCL(VECTOR)", "先端点制御(VECTOR)"}, {1, 0, "TCL(EULER)", "先端点制御(EULER)"},
        {1, 1, "TCL(RPY)", "先端点制御(RPY)"},       {1, 2, "TCL(RPY2)", "先端点制御(RPY2)"},
    };
    for (const auto& c : cases) {
        // The kind matters only with angles on, where 0, 1 and 2 give EULER, RPY and RPY2; with
        // angles off the text is VECTOR.
        g_sie_angles_on = c.angles_on;
        g_orient_kind = c.kind;
        g_english_ui = 1;
        EXPECT_EQ(ui_status_machining_mode(), c.english);
        g_english_ui = 0;
        EXPECT_EQ(ui_status_machining_mode(), enc_sjis(c.japanese));
    }
    // Angles on and kind 2 remain from the last case, yet mode 1 ignores both.
    g_tcp_mode = 1;
    g_english_ui = 1;
    EXPECT_EQ(ui_status_machining_mode(), "TCL(AXIS-ROT)");
    g_tcp_mode = 0;
    // MachiningMode expects "TCL TYPE2" without setting this flag itself, so it must go back to 0.
    g_is_siemens = 0;
    g_sie_angles_on = 0;
    g_orient_kind = 0;
}
