// Controller definition reader: the four dialect fixtures into golden values, the value
// word and keyword traps, the tables that must stay inside their fields, and the wait
// files the reader deletes.
#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "machine_fixture.h"
#include "nc/nc_state.h"

namespace {

// The name is taken by its stored length, not up to a terminator, since a long name may fill the
// whole field.
std::string name_of_ctl() { return std::string(g_ctl_name, size_t(g_ctl_name_len)); }

// Same rule for the code fields; a length of 0 gives an empty string.
std::string code(const char* text, int len) { return std::string(text, size_t(len)); }

// A failed ASSERT leaves just this helper, so the calling test still runs its own checks on
// whatever was read.
void read_ctl_fixture(const char* name) {
    set_path(g_ctl_path, machine_data(name));
    ctl_read();
    ASSERT_EQ(g_ctl_state, 1);
}

TEST(CtlFixture, FanucStyle) {
    read_ctl_fixture("fanuc.ctl");
    EXPECT_EQ(name_of_ctl(), "HANUC 30i");
    EXPECT_EQ(g_ctl_name_rgb[2], 255);
    EXPECT_EQ(g_ctl_name_back_rgb[0], 200);
    // The increment is stored as steps per unit, so 1000 stands for 1/1000.
    EXPECT_EQ(g_least_increment, 1000);
    EXPECT_EQ(g_decimal_point_mode, 3);
    EXPECT_EQ(g_return_level, 0);
    EXPECT_EQ(g_check_f0, 1);
    EXPECT_FLOAT_EQ(g_r_tolerance, 0.02f);
    EXPECT_EQ(g_offset_memory_type, 3);
    EXPECT_EQ(g_g92_mode, 1);
    // The switches are indexed by their own number: 1 and 3 are on, 2 is off, and one that is on
    // is enough to set the common flag.
    EXPECT_EQ(g_block_skip_switches[1], 1);
    EXPECT_EQ(g_block_skip_switches[2], 0);
    EXPECT_EQ(g_block_skip_switches[3], 1);
    EXPECT_EQ(g_block_skip_any, 1);
    EXPECT_EQ(g_stop_mode, 4);
    // ASSERT rather than EXPECT, because the next check reads entry 2.
    ASSERT_EQ(g_stop_token_count, 3);
    EXPECT_EQ(code(g_stop_token_text[2], g_stop_token_len[2]), "(STOP)");
    EXPECT_EQ(code(g_cut_on_code, g_cut_on_len), "M50");
    EXPECT_EQ(g_cut_on_initial, 0);
    EXPECT_EQ(g_cut_on, 0);
    ASSERT_EQ(g_replace_count, 2);
    EXPECT_EQ(code(g_replace_from[0], g_replace_from_len[0]), "M198");
    EXPECT_EQ(code(g_replace_to[0], g_replace_to_len[0]), "M98");
    EXPECT_EQ(code(g_replace_from[1], g_replace_from_len[1]), "G5.1");
    // An empty replacement is valid: G5.1 is replaced by nothing, with length 0 and a zero first
    // byte.
    EXPECT_EQ(g_replace_to_len[1], 0);
    EXPECT_EQ(g_replace_to[1][0], 0);
    ASSERT_EQ(g_wait_count, 2);
    EXPECT_EQ(g_wait_mcodes[0], 100);
    EXPECT_STREQ(g_wait_files[0], "start.ok");
    EXPECT_EQ(g_wait_mcodes[1], 101);
    // "waitfile" is the name a wait code gets when its line gives none.
    EXPECT_STREQ(g_wait_files[1], "waitfile");
    EXPECT_DOUBLE_EQ(g_cycle_clearance[11], 2.5);
    EXPECT_DOUBLE_EQ(g_peck_d_g73, 0.5);
    EXPECT_DOUBLE_EQ(g_peck_d_g83, 0.5);
    EXPECT_EQ(g_rot_letters[0], 'A');
    EXPECT_EQ(g_rot_reverse[0], 1);
    EXPECT_EQ(g_rot_reverse[1], 0);
    EXPECT_EQ(g_rot_range_set[0], 1);
    EXPECT_DOUBLE_EQ(g_rot_range[0][0], -120.0);
    EXPECT_EQ(g_rot_shortest[1], 1);
    EXPECT_EQ(g_rot_shortest_fixed[1], 1);
    EXPECT_EQ(g_tcp_mode_initial, 1);
    EXPECT_EQ(g_auto_length_offset, 1);
    // An indented line is no key at all.
    EXPECT_EQ(g_rad_offsets[99], 0.0f);
    EXPECT_FLOAT_EQ(g_rad_offsets[7], 2.5f);
    EXPECT_FLOAT_EQ(g_rad_wear[7], -0.01f);
    EXPECT_FLOAT_EQ(g_len_offsets[1], 150.0f);
    EXPECT_FLOAT_EQ(g_len_offsets[100], 120.5f);
    EXPECT_FLOAT_EQ(g_len_wear[100], 0.2f);
    EXPECT_FLOAT_EQ(g_feed_table[1], 500.0f);
    EXPECT_EQ(g_work_offset_index, 1);
    const double expected[5] = {100, -50, -10, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(g_work_offset[i], expected[i]) << i;
    EXPECT_EQ(g_axis_table[3][0], 9);
    EXPECT_EQ(g_axis_table[3][1], 'A');
    EXPECT_EQ(g_axis_table[4][1], 'C');
}

TEST(CtlFixture, Osp) {
    read_ctl_fixture("osp.ctl");
    EXPECT_EQ(g_product, 1);
    EXPECT_EQ(g_is_osp, 1);
    EXPECT_EQ(g_least_increment, 10000);
    // Half of one step: 0.0001 / 2 = 0.00005.
    EXPECT_DOUBLE_EQ(g_unit_tolerance, 0.00005);
    EXPECT_EQ(g_decimal_point_mode, 1);
    EXPECT_EQ(g_feed_mode, 1);
    EXPECT_EQ(g_offset_memory_type, 2);
    EXPECT_EQ(g_rot_reverse[0], 1);
    // The flag and the sign tell the same thing and must agree: reversed goes with -1, not
    // reversed with +1.
    EXPECT_EQ(g_rot_sign[0], -1);
    EXPECT_EQ(g_rot_sign[1], 1);
    EXPECT_EQ(g_inc_chars_set, 1);
    EXPECT_EQ(std::string(g_ctl_inc_chars, 3), "UVW");
    EXPECT_EQ(code(g_rot_lock_code[0], g_rot_lock_len[0]), "M26");
    EXPECT_EQ(code(g_rot_unlock_code[0], g_rot_unlock_len[0]), "M27");
    EXPECT_FLOAT_EQ(g_feed_table[3], 1200.0f);
    // OSP selects the common shift alone.
    EXPECT_EQ(g_work_offset_index, 0);
    EXPECT_EQ(g_work_offset_index_saved, 0);
    EXPECT_DOUBLE_EQ(g_work_offset[0], 1.0);
    EXPECT_DOUBLE_EQ(g_work_offset[2], 3.0);
    // Entry 1 is filled from the file but not selected, so its values do not show in the active
    // offset above.
    EXPECT_DOUBLE_EQ(g_work_offsets[1][1], 20.0);
}

TEST(CtlFixture, Siemens) {
    read_ctl_fixture("siemens.ctl");
    EXPECT_EQ(g_is_siemens, 1);
    EXPECT_EQ(g_product, 0);
    // The later TCL COORDINATE line wins over the product's setting.
    EXPECT_EQ(g_tcl_coordinate, 0);
    EXPECT_EQ(g_tcp_mode_initial, 2);
    EXPECT_EQ(g_lathe_defined, 1);
    // INITIAL PLANE after TYPE = LATHE wins.
    EXPECT_EQ(g_initial_plane, 17);
    // Program X and Y swapped.
    EXPECT_EQ(g_axis_letters[0], 'Y');
    EXPECT_EQ(g_axis_letters[1], 'X');
    EXPECT_EQ(g_centre_letters[0], 'J');
    EXPECT_EQ(g_centre_letters[1], 'I');
    // With X and Y swapped, the XY plane becomes YX, the same plane seen mirrored: -17. ZX becomes
    // ZY, which is YZ mirrored: -19. YZ becomes XZ, which is ZX mirrored: -18.
    EXPECT_EQ(g_plane_codes[0], -17);
    EXPECT_EQ(g_plane_codes[1], -19);
    EXPECT_EQ(g_plane_codes[2], -18);
    EXPECT_EQ(g_plane_axes[0], 0);
    EXPECT_EQ(g_plane_axes[2], 2);
    EXPECT_EQ(code(g_lathe_on_code[0], g_lathe_on_len[0]), "M60");
    EXPECT_EQ(code(g_lathe_off_code[1], g_lathe_off_len[1]), "M71");
    EXPECT_EQ(g_g49_mode, 1);
    EXPECT_EQ(g_scale_effect[2], 0);
    EXPECT_EQ(g_scale_effect[0], 1);
    EXPECT_DOUBLE_EQ(g_scale_xyz[0], 2.0);
    EXPECT_EQ(g_length_offset_type, 1);
    EXPECT_EQ(g_cut_on_initial, 1);
}

TEST(CtlFixture, Heidenhain) {
    read_ctl_fixture("heidenhain.ctl");
    EXPECT_EQ(g_product, 11);
    EXPECT_EQ(g_is_heidenhain, 1);
    // The dialect forces these after the file, whatever it said.
    EXPECT_EQ(g_eor_char, ' ');
    EXPECT_EQ(g_decimal_point_mode, 3);
    EXPECT_EQ(g_scale_increment, 1000);
    EXPECT_EQ(g_deg_increment, 100000);
    EXPECT_EQ(g_radius_check_stop, 1);
    EXPECT_EQ(g_radius_check_list, 1);
    EXPECT_EQ(g_check_radius_offset, 1);
    EXPECT_DOUBLE_EQ(g_work_offsets[7][2], 3.0);
    // WK numbers index the table directly, so entry 120 is as valid as entry 7.
    EXPECT_DOUBLE_EQ(g_work_offsets[120][0], 1.0);
    EXPECT_EQ(g_ref_point_set[0], 1);
    EXPECT_FLOAT_EQ(g_ref_points[0][1], 20.0f);
    EXPECT_EQ(g_ref_point_set[2], 1);
    EXPECT_FLOAT_EQ(g_ref_points[2][4], 5.0f);
    EXPECT_EQ(g_view_centre_set, 1);
    EXPECT_DOUBLE_EQ(g_view_centre_ctl[2], 7.0);
    EXPECT_EQ(g_no60_bit2, 1);
}

// One value line per case: the member it sets and the value expected.
struct WordCase {
    // A pointer to the global, not its value, so that the check sees what the reader stored after
    // the table was built.
    const char* text;
    const int* member;
    int expected;
};

TEST(CtlRead, ValueWordsAndKeywordOrder) {
    ScratchDir dir;
    // Several cases are traps. "REPLACE TYPE = 12" must not pass for 2, and UNIT(SCALE) = 1/10000
    // gives 1000 although .00001 gives 100000. TYPE = LATHE sets plane 18 even after INITIAL PLANE
    // = XY, because the later line wins; the Siemens fixture has the opposite order and ends with
    // 17.
    const WordCase cases[] = {
        {"decimal point = yes\n", &g_decimal_point_mode, 1},
        {" DECIMAL POINT = YES\n", &g_decimal_point_mode, 0},  // a leading blank: no key
        {"DECIMAL POINT = NOTHING\n", &g_decimal_point_mode, 0},
        {"DECIMAL POINT = MAYBE\n", &g_decimal_point_mode, 2},
        {"UNIT = 1/100\n", &g_least_increment, 100},
        {"UNIT(SCALE) = 1/10000\n", &g_scale_increment, 1000},
        {"UNIT(SCALE) = .00001\n", &g_scale_increment, 100000},
        {"REPLACE TYPE = 2\n", &g_replace_type, 1},
        {"REPLACE TYPE = 12\n", &g_replace_type, 0},
        {"G00MODE = ASYNC2\n", &g_g00_mode, 0},
        {"TOOL OFFSET MEMORY = A\n", &g_offset_memory_type, 1},
        {"NO60_BIT2 = 2\n", &g_no60_bit2, 0},
        {"CUT OFF CODE = M51\nCUT ON CODE = M50\n", &g_cut_on_initial, 1},
        {"TYPE = LATHE\n", &g_initial_plane, 18},
        {"INITIAL PLANE = XY\nTYPE = LATHE\n", &g_initial_plane, 18},
    };
    // The cases run one after another on the same globals, so they also show that a read starts
    // from defaults: the second case expects 0 right after the first has stored 1.
    for (const WordCase& c : cases) {
        read_ctl_text(dir, c.text);
        EXPECT_EQ(*c.member, c.expected) << c.text;
    }
    // A coarse unit does not widen the tolerance in step: half of 1/100 would be 0.005, but 0.0005
    // is expected, half of 1/1000.
    read_ctl_text(dir, "UNIT = 1/100\n");
    EXPECT_DOUBLE_EQ(g_unit_tolerance, 0.0005);
}

TEST(CtlRead, EmptyFileGivesDefaultsAndKeepsTheKeptMembers) {
    ScratchDir dir;
    // The first read sets four members and the empty second one shows which survive: the name, the
    // smooth angle and the feed table stay, while the decimal point mode falls back to 0.
    read_ctl_text(dir, "NAME(MAX20)=FIRST\nSMOOTH ANGLE = 5\nF7=300\nDECIMAL POINT = YES\n");
    read_ctl_text(dir, "");
    EXPECT_EQ(g_ctl_state, 1);
    EXPECT_EQ(name_of_ctl(), "FIRST");
    EXPECT_FLOAT_EQ(g_smooth_angle, 5.0f);
    EXPECT_FLOAT_EQ(g_feed_table[7], 300.0f);
    EXPECT_EQ(g_decimal_point_mode, 0);
    EXPECT_EQ(g_plane_codes[0], 17);
    EXPECT_EQ(g_plane_codes[1], 18);
    EXPECT_EQ(g_plane_codes[2], 19);

    // An empty file is a successful read with state 1, while a file that cannot be found gives -1.
    set_path(g_ctl_path, dir.file("missing.ctl"));
    ctl_read();
    EXPECT_EQ(g_ctl_state, -1);
}

TEST(CtlRead, AxisCodesGivePlaneCodes) {
    ScratchDir dir;
    // A negated axis mirrors the two planes that contain it. For -X these are XY and ZX, giving
    // -17 and -18, while YZ stays 19; for -Z they are ZX and YZ, and XY stays 17.
    struct Case {
        const char* text;
        int g17, g18, g19;
    } cases[] = {
        {"X-CODE = -X\n", -17, -18, 19},
        {"X-CODE = Y\nY-CODE = X\n", -17, -19, -18},
        {"Z-CODE = -Z\n", 17, -18, -19},
    };
    for (const Case& c : cases) {
        read_ctl_text(dir, c.text);
        EXPECT_EQ(g_plane_codes[0], c.g17) << c.text;
        EXPECT_EQ(g_plane_codes[1], c.g18) << c.text;
        EXPECT_EQ(g_plane_codes[2], c.g19) << c.text;
    }
    // "-B" reverses a rotary axis when that axis has the letter B. With the letter D the same line
    // must leave the first axis alone.
    read_ctl_text(dir, "ROTARY1 CHAR = B\nB-CODE = -B\n");
    EXPECT_EQ(g_rot_reverse[0], 1);
    read_ctl_text(dir, "ROTARY1 CHAR = D\nB-CODE = -B\n");
    EXPECT_EQ(g_rot_reverse[0], 0);
}

TEST(CtlRead, OffsetLineForms) {
    ScratchDir dir;
    // The wear may follow after a blank or a comma and is 0 when left out. G54 fills entry 1 and
    // WKn entry n; the short forms D5 and H3 reach the same tables as MEMORY lines.
    read_ctl_text(dir,
                  "MEMORY D07= 2.5\n"
                  "MEMORY D08= 2.5 -0.01\n"
                  "MEMORY D09= 2.5,-0.01\n"
                  "MEMORY H100= 150.0,0.2\n"
                  "MEMORY G54= (100,-50,0,0,0)\n"
                  "MEMORY WK7= (1,2,3,0,0)\n"
                  "MEMORY WK120= (1,2,3,0,0)\n"
                  "D5 = 4.0\n"
                  "H3 = 120.5 -0.02\n");
    EXPECT_FLOAT_EQ(g_rad_offsets[7], 2.5f);
    EXPECT_EQ(g_rad_wear[7], 0.0f);
    EXPECT_FLOAT_EQ(g_rad_wear[8], -0.01f);
    EXPECT_FLOAT_EQ(g_rad_wear[9], -0.01f);
    EXPECT_FLOAT_EQ(g_len_offsets[100], 150.0f);
    EXPECT_FLOAT_EQ(g_len_wear[100], 0.2f);
    EXPECT_DOUBLE_EQ(g_work_offsets[1][0], 100.0);
    EXPECT_DOUBLE_EQ(g_work_offsets[1][1], -50.0);
    EXPECT_DOUBLE_EQ(g_work_offsets[7][1], 2.0);
    EXPECT_DOUBLE_EQ(g_work_offsets[120][0], 1.0);
    EXPECT_FLOAT_EQ(g_rad_offsets[5], 4.0f);
    EXPECT_FLOAT_EQ(g_len_wear[3], -0.02f);
}

TEST(CtlRead, OffsetLinesOutsideTheirTablesAreIgnored) {
    ScratchDir dir;
    // G54 is entry 1, so counting down G53 would land on entry 0, the common shift that EXOFS
    // fills, and G50 on -3, before the table.
    read_ctl_text(dir,
                  "MEMORY EXOFS= (0,0,-10,0,0)\n"
                  "MEMORY G53= (7,7,7,7,7)\n"
                  "MEMORY G50= (7,7,7,7,7)\n"
                  "MEMORY D1000= 5\n"
                  "MEMORY D-1= 5\n"
                  "MEMORY WK201= (7,7,7,7,7)\n"
                  "MEMORY F100= 5\n"
                  "F-1=5\n");
    // G53 would otherwise have overwritten the common shift.
    EXPECT_DOUBLE_EQ(g_work_offsets[0][0], 0.0);
    EXPECT_DOUBLE_EQ(g_work_offsets[0][2], -10.0);
    // The common shift reaches the active offset too: with no other offset given, Z is -10.
    EXPECT_DOUBLE_EQ(g_work_offset[2], -10.0);
    // Entries 999 and 0 are the neighbours of D1000 and D-1, so moving a bad number to the nearest
    // entry would show here.
    EXPECT_EQ(g_rad_offsets[999], 0.0f);
    EXPECT_EQ(g_rad_offsets[0], 0.0f);
}

TEST(CtlRead, TextsAndTablesStayInsideTheirFields) {
    ScratchDir dir;
    std::string long_name(400, 'N');
    std::string text = "NAME(MAX20)=" + long_name + "\n";
    // The token that is too long takes no place in the list, so S0 follows M00 directly at index
    // 1. The remaining tokens are more than the list holds and the count must stop at its limit.
    text += "STOP CHARACTER = M00 TOOLONGTOKEN12 ";
    for (int i = 0; i < 25; ++i) text += "S" + std::to_string(i) + " ";
    text += "\n";
    // Twelve wait codes overrun the list as well. The name given to the first one is too long, so
    // that code falls back to "waitfile" and is still kept.
    text += "WAIT M-CODE = 1, a-name-that-is-far-too-long";
    for (int i = 2; i <= 12; ++i) text += ", " + std::to_string(i);
    text += "\n";
    // G7A and G69 must not fill a clearance entry, and the 4 must still be taken although 12
    // stands before it.
    text += "G7A CLEARANCE = 3\nG69 CLEARANCE = 3\nOPTIONAL BLOCK SKIP = 12,4\n";
    text += "CUT ON CODE = M123456789012345678901234\n";
    text += "REF-PT7 = 1,2,3,4,5\n";
    read_ctl_text(dir, text);
    EXPECT_EQ(g_ctl_name_len, CTL_NAME_SIZE);
    EXPECT_EQ(g_stop_token_count, CTL_STOP_TOKENS);
    EXPECT_EQ(code(g_stop_token_text[0], g_stop_token_len[0]), "M00");
    EXPECT_EQ(code(g_stop_token_text[1], g_stop_token_len[1]), "S0");
    EXPECT_EQ(g_wait_count, CTL_WAIT_MAX);
    EXPECT_STREQ(g_wait_files[0], "waitfile");
    for (double c : g_cycle_clearance) EXPECT_EQ(c, 0.0);
    EXPECT_EQ(g_block_skip_switches[4], 1);
    // A code that does not fit is dropped whole. Cut short, it would be a different code that a
    // program could really contain.
    EXPECT_EQ(g_cut_on_len, 0);
    EXPECT_EQ(g_cut_on_initial, 1);
    for (int f : g_ref_point_set) EXPECT_EQ(f, 0);
}

TEST(CtlRead, RotaryCodeKeysOnFullLengthLinesReadNothingPastTheLine) {
    // Each line fills the 1,024-byte line buffer (1,023 characters and the terminator): after the
    // blanks the cursor stands on the terminator, whose next byte lies outside the buffer.
    ScratchDir dir;
    std::string text;
    for (const char* key : {"A-CODE", "B-CODE", "C-CODE"})
        text += std::string(key) + std::string(1023 - std::strlen(key), ' ') + "\n";
    // A normal line after the three long ones shows that the reader is still in step: just C ends
    // up reversed.
    text += "C-CODE = -C\n";
    read_ctl_text(dir, text);
    EXPECT_EQ(g_abc_reverse[0], 0);
    EXPECT_EQ(g_abc_reverse[1], 0);
    EXPECT_EQ(g_abc_reverse[2], 1);
}

TEST(CtlRead, WaitListOverTwoLines) {
    ScratchDir dir;
    // A second WAIT line adds to the list instead of replacing it, and a code without a name gets
    // the default file.
    read_ctl_text(dir, "WAIT M-CODE = 200\nWAIT M-CODE = 201, ready\n");
    ASSERT_EQ(g_wait_count, 2);
    EXPECT_EQ(g_wait_mcodes[0], 200);
    EXPECT_STREQ(g_wait_files[0], "waitfile");
    EXPECT_EQ(g_wait_mcodes[1], 201);
    EXPECT_STREQ(g_wait_files[1], "ready");
}

TEST(CtlRead, OnlyPlainWaitFilesInTheCurrentFolderAreDeleted) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "work" / "sub");
    dir.write("keep.me", "x");
    dir.write("work/sub/inner.ok", "x");
    dir.write("work/ready.ok", "x");
    // Wait file names are relative to the current folder, so the test moves into "work", where
    // ready.ok lies.
    ScopedCwd cwd(dir.path() / "work");
    // The log goes into the scratch folder, and the English texts are switched on because the
    // message is compared word for word below.
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    g_english_ui = 1;
    // One name for each rule: ready.ok is a plain file and goes; sub/inner.ok and ../keep.me hold
    // a path and stay; sub is a plain name but a folder, and stays.
    read_ctl_text(dir, "WAIT M-CODE = 1, ready.ok, 2, sub/inner.ok, 3, ../keep.me, 4, sub\n");
    g_english_ui = 0;
    g_dir_log[0] = 0;
    EXPECT_FALSE(fs::exists(dir.file("work/ready.ok")));
    EXPECT_TRUE(fs::exists(dir.file("work/sub/inner.ok")));
    EXPECT_TRUE(fs::exists(dir.file("keep.me")));
    EXPECT_TRUE(fs::is_directory(dir.file("work/sub")));
    std::string log = read_text(dir.file("velmor.log"));
    EXPECT_NE(log.find("ready.ok - The wait file was deleted."), std::string::npos);
    // A file that is left alone must not be reported as deleted either.
    EXPECT_EQ(log.find("inner.ok"), std::string::npos);
}

TEST(CtlRead, GridUnitsRoundHalfAwayFromZero) {
    ScratchDir dir;
    // Reading an empty file first puts the grid at its default, whatever earlier tests have set.
    read_ctl_text(dir, "");
    EXPECT_EQ(geom_to_grid_units(0.0015), 2);
    // At 1000 steps a unit this is -1.5 steps. Cutting off would give -1, and so would adding a
    // half and rounding down.
    EXPECT_EQ(geom_to_grid_units(-0.0015), -2);
    EXPECT_EQ(geom_to_grid_units(0.0), 0);
    // A value too large for int must stop at the largest int, since converting it directly is
    // undefined in C++.
    EXPECT_EQ(geom_to_grid_units(1e300), 2147483647);
}

}  // namespace
