// The texts and looks of the information panel's cells: the axis label table, the label row
// the modes choose, the number format of the least increment, positions by coordinate mode,
// the stop modes, the measured data and the work extents, in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "defs/lang.h"
#include "shell/pane_hooks.h"
#include "shell/pane_info.h"
#include "defs/panel_cells.h"
#include "sim/run_control.h"
#include "defs/run_state.h"
#include "view/pick.h"
#include "view/view_nav.h"
#include "work/work.h"

namespace {

// Fills groups of panel cells from global machine, measuring and run state, and compares their
// texts and styles by cell number. SetUp brings the globals to one known state and builds the
// label table; a test then changes a few of them and calls a fill function again. The fill
// functions read the state at the time of the call, so a change shows only in cells filled after
// it. The label table is different: it keeps what pane_build_columns last wrote.
class PaneInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_english_ui = 1;
        g_axis_count = 5;
        g_axis_letters[0] = 'X';
        g_axis_letters[1] = 'Y';
        g_axis_letters[2] = 'Z';
        g_rot_letters[0] = 'A';
        g_rot_letters[1] = 'C';
        // Must be set before pane_build_columns below, which takes the polar angle's label from
        // it.
        g_product = 0;
        // Gives lengths three decimals, the format most of the expected texts rely on.
        g_least_increment = 1000;
        g_coord_disp_mode = 0;
        g_tcp_mode = g_tilt_plane_on = g_rot_state = g_polar_on = g_cyl_on = 0;
        g_measure_count = 0;
        g_measure_in_work = g_extents_in_work = 0;
        for (int& f : g_pick_axis_filter)
            f = 0;
        for (double& o : g_work_offset)
            o = 0.0;
        g_stop_mode = 1;
        g_run_mode = 0;
        g_run_halted = 0;
        // A work may be left from another test in the same program. Its flag is kept for TearDown
        // and cleared here, so that the extent cells read "undefined".
        saved_work_defined_ = g_work_defined;
        g_work_defined = 0;
        // Comes after the axis letters and the product, since the label rows are made from them.
        pane_build_columns();
    }
    void TearDown() override
    {
        g_english_ui = 0;
        g_work_defined = saved_work_defined_;
        g_coord_disp_mode = 0;
        g_cyl_on = 0;
    }
    // The cells of one group by number.
    template <typename Fn>
    static std::map<int, PaneCellText> cells(Fn fill)
    {
        // The fill function appends to a plain list, and the map then gives access by cell number.
        // If a number came twice, the later entry would win. Reading an absent cell with [] adds
        // an empty one, so tests that care about absence use size or count.
        PaneCells out;
        fill(out);
        std::map<int, PaneCellText> by_cell;
        for (const PaneCellText& c : out)
            by_cell[c.cell] = c;
        return by_cell;
    }
    int32_t saved_work_defined_ = 0;
};

// Joins the five labels of a row into one string, so that a failed comparison prints the whole
// row.
std::string row_of(int r)
{
    std::string s;
    for (int c = 0; c < 5; ++c)
        s += std::string(g_axis_label_rows[r][c]) + "|";
    return s;
}

}  // namespace

TEST_F(PaneInfoTest, LabelTableHoldsEveryRowOfTheModes)
{
    // The order of the rows matters: pane_axis_label_row returns an index into this table. In the
    // polar row the second label is C(p) because SetUp left the product at 0.
    const char* want[PANE_LABEL_ROWS] = {
        "\tX|\tY|\tZ|\tA|\tC|",
        "\tXm|\tYm|\tZm|\tAm|\tCm|",
        "\tXmt|\tYmt|\tZmt|\tAm|\tCm|",
        "\tX(t)|\tY(t)|\tZ(t)|\tA|\tC|",
        "\tX(w)|\tY(w)|\tZ(w)|\tA|\tC|",
        "\tX(r)|\tY(r)|\tZ(r)|\tA|\tC|",
        "\tX(p)|\tC(p)|\tZ|\tA|\t-|",
        "\tC(c)|\tX|\tZ(c)|\tA|\tCR|",
        "\tX|\tC(c)|\tZ(c)|\tA|\tCR|",
        "\tXh|\tYh|\tZh|\tA|\tC|",
        "\tXhr|\tYhr|\tZhr|\tA|\tC|",
    };
    for (int r = 0; r < PANE_LABEL_ROWS; ++r)
        EXPECT_EQ(want[r], row_of(r)) << "row " << r;
    // The polar angle's label follows the controller product of the last build.
    g_product = 1;
    // A changed product reaches the table only through a new build.
    pane_build_columns();
    EXPECT_STREQ("\tY(p)", g_axis_label_rows[6][1]);
}

// Modes are switched on one after another and the earlier ones stay on, so each step proves that
// the newer mode outranks those before it. The expected row falls from 8 to 1 as the rank rises.
TEST_F(PaneInfoTest, TheFirstModeThatAppliesChoosesTheLabelRow)
{
    EXPECT_EQ(0, pane_axis_label_row());
    g_cyl_on = 1;
    g_cyl_axis = 1;
    EXPECT_EQ(8, pane_axis_label_row());
    g_cyl_axis = 0;
    EXPECT_EQ(7, pane_axis_label_row());
    g_polar_on = 1;
    EXPECT_EQ(6, pane_axis_label_row());
    g_rot_state = 2;
    EXPECT_EQ(5, pane_axis_label_row());
    g_tilt_plane_on = 1;
    EXPECT_EQ(4, pane_axis_label_row());
    g_tcp_mode = 1;
    EXPECT_EQ(3, pane_axis_label_row());
    g_coord_disp_mode = 2;
    EXPECT_EQ(2, pane_axis_label_row());
    g_coord_disp_mode = 1;
    EXPECT_EQ(1, pane_axis_label_row());
    auto c = cells([](PaneCells& o) { pane_cells_axis_values(o); });
    ASSERT_EQ(5u, c.size());
    // The third axis cell takes the third label of row 1, although the cylinder, polar and tilted
    // plane modes are still on.
    EXPECT_EQ("\tZm", c[29].text);
    EXPECT_EQ(PANE_SUNKEN, c[29].style);
}

TEST_F(PaneInfoTest, LengthsFollowTheLeastIncrement)
{
    struct Case { int increment; const char* want; };
    // An increment of 1000 gives three decimals, 100 gives two and 10000 gives four; 1 also gives
    // four. The field widens with the decimals (8, 9 or 10 characters), which keeps five
    // characters before the decimal point.
    for (const Case& k : {Case{1000, "\t\t  -12.346"}, Case{100, "\t\t  -12.35"},
                          Case{10000, "\t\t  -12.3457"}, Case{1, "\t\t  -12.3457"}}) {
        g_least_increment = k.increment;
        EXPECT_EQ(k.want, pane_format_length(-12.34567)) << k.increment;
    }
}

TEST_F(PaneInfoTest, PositionsByCoordinateMode)
{
    // The values tell their source: below 10 is the program position, 11 to 15 the machine
    // position, 21 to 23 the tool tip. The last digit is the axis number counted from 1.
    const double prog[5] = {1, 2, 3, 4, 5}, mach[5] = {11, 12, 13, 14, 15}, tip[3] = {21, 22, 23};
    for (int i = 0; i < 5; ++i) {
        g_prog_pos[i] = prog[i];
        g_mach_pos[i] = mach[i];
        // Equal commanded and previous positions mean that the block moved no axis.
        g_nc_cmd_pos[i] = g_nc_cmd_prev[i] = 0.0;
    }
    for (int i = 0; i < 3; ++i)
        g_tool_tip[i] = tip[i];
    auto positions = [](int all) { return cells([all](PaneCells& o) { pane_cells_positions(all, o); }); };
    auto c = positions(0);
    ASSERT_EQ(5u, c.size());
    EXPECT_EQ("\t\t    1.000", c[32].text);
    g_tilt_plane_on = 1;  // the rotary axes show the machine's angles
    c = positions(0);
    EXPECT_EQ("\t\t    3.000", c[34].text);
    EXPECT_EQ("\t\t   14.000", c[35].text);
    g_tilt_plane_on = 0;
    g_coord_disp_mode = 1;
    c = positions(0);
    EXPECT_EQ("\t\t   11.000", c[32].text);
    EXPECT_EQ("\t\t   15.000", c[36].text);
    // Mode 2: the tool tip and the rotary machine angles, only the axes the block moved.
    g_coord_disp_mode = 2;
    // The previous positions stay 0, so axes 1 and 4 count as moved. They land in cells 32 + 1 =
    // 33, with the tool tip's 22, and 32 + 4 = 36, with the machine angle 15.
    g_nc_cmd_pos[1] = 7.0;
    g_nc_cmd_pos[4] = 7.0;
    c = positions(0);
    ASSERT_EQ(2u, c.size());
    EXPECT_EQ("\t\t   22.000", c[33].text);
    EXPECT_EQ("\t\t   15.000", c[36].text);
    // With the argument 1, unmoved axes are filled too.
    EXPECT_EQ(5u, positions(1).size());
    // With 4 axes there are 4 rows.
    g_axis_count = 4;
    EXPECT_EQ(4u, positions(1).size());
}

TEST_F(PaneInfoTest, CylindricalInterpolationShowsTheAngleAndTheRadius)
{
    g_cyl_on = 1;
    g_cyl_axis = 1;
    // The arc length of one degree at radius 50, about 0.873. Dividing the position 78.54 by it
    // gives 90 degrees, and multiplying it by 180 / pi gives back the radius 50.
    g_cyl_divisor = 50.0 * M_PI / 180.0;
    g_prog_pos[0] = 1.0;
    g_prog_pos[1] = 50.0 * M_PI / 2.0;  // a quarter of the circumference
    g_least_increment = 100;
    auto c = cells([](PaneCells& o) { pane_cells_positions(1, o); });
    EXPECT_EQ("\t\t    1.00", c[32].text);     // the general rule
    // The angle keeps a width of nine at two decimals, one more than the general length format in
    // cell 32.
    EXPECT_EQ("\t\t    90.00", c[33].text);    // degrees, "%9.2f"
    // The radius takes the fifth axis's cell, which matches the CR label in the cylinder rows.
    EXPECT_EQ("\t\t    50.00", c[36].text);    // the radius
    g_least_increment = 1000;
    c = cells([](PaneCells& o) { pane_cells_positions(1, o); });
    EXPECT_EQ("\t\t   90.000", c[33].text);
}

TEST_F(PaneInfoTest, StopModesPressTheActiveOneAndTheRunDecidesStopAndEsc)
{
    auto stop = [] { return cells([](PaneCells& o) { pane_cells_stop_mode(o); }); };
    auto c = stop();  // mode 1 (at M00): none of the four pressed
    for (int cell = 6; cell <= 9; ++cell)
        EXPECT_EQ(PANE_RAISED, c[cell].style) << cell;
    EXPECT_EQ("\tSTOP", c[10].text);
    EXPECT_EQ(PANE_SUNKEN, c[10].style);
    // Pairs of stop mode and the cell it presses. Mode 0 belongs to the last cell, 9, while modes
    // 2 to 4 press cells 6 to 8 in order.
    const int pressed[4][2] = {{0, 9}, {2, 6}, {3, 7}, {4, 8}};
    for (int k = 0; k < 4; ++k) {
        g_stop_mode = pressed[k][0];
        c = stop();
        for (int cell = 6; cell <= 9; ++cell)
            EXPECT_EQ(cell == pressed[k][1] ? PANE_SUNKEN : PANE_RAISED, c[cell].style);
    }
    g_run_mode = 1;
    c = stop();
    EXPECT_EQ(PANE_RAISED, c[11].style);
    EXPECT_EQ("\tESC", c[11].text);
    g_run_halted = 1;
    // While the run is halted, the blink flag switches both cells between blank and their texts,
    // so both phases are checked.
    g_run_stop_blink = 0;
    c = stop();
    EXPECT_EQ("\t", c[10].text);
    EXPECT_EQ("\t", c[11].text);
    g_run_stop_blink = 1;
    c = stop();
    EXPECT_EQ("\tGO", c[10].text);
    EXPECT_EQ("\tESC", c[11].text);
    g_run_stop_blink = 0;
    g_run_halted = 0;
    g_run_mode = 0;
    g_english_ui = 0;
    g_stop_mode = 3;
    c = stop();
    // The cells hold Shift-JIS bytes, so the expected literals are converted before the
    // comparison.
    EXPECT_EQ(enc_sjis("\tｼﾝｸﾞﾙ"), c[7].text);
    EXPECT_EQ(enc_sjis("\tﾉﾝｽﾄｯﾌﾟ"), c[9].text);
}

TEST_F(PaneInfoTest, MeasuredPointAndResults)
{
    auto point = [] { return cells([](PaneCells& o) { pane_cells_measured_point(o); }); };
    auto results = [] { return cells([](PaneCells& o) { pane_cells_measure(o); }); };
    auto c = point();
    EXPECT_EQ("\t\t    0", c[51].text);
    EXPECT_EQ("\t-", c[52].text);
    // With no measured points, every result cell shows a dash whatever the results array holds.
    for (const auto& r : results())
        EXPECT_EQ("\t-", r.second.text) << r.first;
    // The panel shows the last point, so a count of 2 selects index 1 of the points.
    g_measure_count = 2;
    g_measure_points[1][0] = 10.0;
    g_measure_points[1][1] = 20.0;
    g_measure_points[1][2] = 30.0;
    // The filter of axis 1 puts the asterisk in front of that axis's text in cell 53.
    g_pick_axis_filter[1] = 1;
    g_work_offset[0] = 4.0;
    c = point();
    EXPECT_EQ("\t\t    2", c[51].text);
    EXPECT_EQ("\t\t   10.000", c[52].text);
    EXPECT_EQ("*\t\t   20.000", c[53].text);
    g_measure_in_work = 1;
    // In the work frame the offset is subtracted: 10 - 4 = 6.
    EXPECT_EQ("\t\t    6.000", point()[52].text);
    // Result i goes to cell 55 + i. A value of 10000 with either sign stands for a plane and is
    // shown as a word, while 9999.5 is still a number. Zero in the last result shows a dash.
    const double r[8] = {1, -2, 3, 4, -10000.0, 9999.5, 10000.0, 0.0};
    for (int i = 0; i < 8; ++i)
        g_measure_results[i] = r[i];
    c = results();
    EXPECT_EQ("\t\t   -2.000", c[56].text);
    EXPECT_EQ("\t*PLANE*", c[59].text);
    EXPECT_EQ("\t\t 9999.500", c[60].text);
    EXPECT_EQ("\t*PLANE*", c[61].text);
    EXPECT_EQ("\t-", c[62].text);
    // The value is tested before rounding: 0.0004 is not zero, so it prints as 0.000 and not as a
    // dash.
    g_measure_results[7] = 0.0004;
    EXPECT_EQ("\t\t    0.000", results()[62].text);
    g_measure_results[7] = -10000.0;
    // In the last result the same -10000 means a line, not a plane.
    EXPECT_EQ("\t*LINE*", results()[62].text);
    // The letters of the point's rows say the frame.
    auto letters = cells([](PaneCells& o) { pane_cells_axis_letters(o); });
    EXPECT_EQ("\tXw", letters[39].text);
    g_measure_in_work = 0;
    letters = cells([](PaneCells& o) { pane_cells_axis_letters(o); });
    EXPECT_EQ("\tZm", letters[41].text);
}

TEST_F(PaneInfoTest, FixedTextsInBothLanguages)
{
    g_work_pitch = 0.5;
    // Gathers six groups into one map, so both language passes check the same set of cells.
    auto fixed = [] {
        return cells([](PaneCells& o) {
            pane_cells_buttons(o);
            pane_cells_measure_labels(o);
            pane_cells_work_heading(o);
            pane_cells_coord_mode(o);
            pane_cells_extent_labels(o);
            pane_cells_work_extents(o);
        });
    };
    auto c = fixed();
    EXPECT_EQ("\tD-Code", c[12].text);
    EXPECT_EQ("\tWorkpiece", c[14].text);
    EXPECT_EQ(0u, c.count(15));  // no sync plug-in: no GET, no PUT
    EXPECT_EQ("\tMeasured Data", c[37].text);
    EXPECT_EQ(PANE_FLAT, c[37].style);
    EXPECT_EQ("\tR(3D)", c[49].text);
    EXPECT_EQ("\tWork\t", c[63].text);
    EXPECT_EQ("\tPitch:0.500\t", c[70].text);
    EXPECT_EQ(PANE_RAISED, c[70].style);
    EXPECT_EQ("\tControl Point", c[5].text);
    EXPECT_EQ("\tMaxXm", c[64].text);
    EXPECT_EQ("\tMinZm", c[69].text);
    // SetUp cleared g_work_defined, so the extent cells have no numbers to show.
    EXPECT_EQ("\tundefined", c[71].text);
    EXPECT_EQ("\tundefined", c[76].text);
    g_english_ui = 0;
    // Changes the suffix of the extent labels from m to w, as in MaxYw below.
    g_extents_in_work = 1;
    g_coord_disp_mode = 2;
    c = fixed();
    EXPECT_EQ(enc_sjis("\t径補正値"), c[12].text);
    EXPECT_EQ(enc_sjis("\t長補正値"), c[13].text);
    EXPECT_EQ(enc_sjis("\tﾜｰｸ座標"), c[14].text);
    EXPECT_EQ(enc_sjis("\t計測位置のデータ"), c[37].text);
    EXPECT_EQ(enc_sjis("\t距離"), c[45].text);
    EXPECT_EQ(enc_sjis("\t被切削材\t"), c[63].text);
    EXPECT_EQ(enc_sjis("\t精度:0.500\t"), c[70].text);
    EXPECT_EQ(enc_sjis("\t機械座標(工具先端)"), c[5].text);
    EXPECT_EQ("\tMaxYw", c[65].text);
    EXPECT_EQ(enc_sjis("\t未定義"), c[71].text);
    EXPECT_EQ(enc_sjis("\t未定義"), c[76].text);
}
