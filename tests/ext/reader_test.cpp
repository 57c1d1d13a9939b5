/*
 * Drives a reader plug-in as a run does: load and initialise the modules, select a slot in
 * g_reader_plugin, open the NC path, then fetch moves until plugin_read_move returns 0. Opening
 * also copies the reader's tool into tool 0, makes it current and sets the start position, so many
 * checks look at the global tool and position state rather than at return values.
 * VL_TEST_TOOL_KIND selects the tool kind the test module delivers and has to be set before
 * opening. The last test formats moves as text and needs no plug-in.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "ext/reader.h"
#include "ext_fixture.h"
#include "nc/nc_state.h"

namespace {

class ReaderTest : public ExtTest {
protected:
    // Tool 5 is made current so that a test can tell whether opening switched to tool 0 or left
    // the choice alone. The path contains a space to show that it reaches the module whole.
    void SetUp() override {
        ExtTest::SetUp();
        g_max_tool = 20;
        ASSERT_TRUE(tool_table_alloc());
        g_work_pitch = 1.0;
        g_cur_tool_no = 5;
        g_plugin_tool_flag = 0;
        std::memset(g_prog_pos, 0, sizeof g_prog_pos);
        std::memset(g_nc_target, 0, sizeof g_nc_target);
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/part one.tax");
    }
    void TearDown() override {
        tool_table_free();
        tool_profile_free();
        ExtTest::TearDown();
    }
    // The slot is a position in the reader table, not a rank among the readers left after INIT. In
    // "skip", slot 2 is reader D even though slot 1 has been emptied by then.
    void open_with(const char* set, int slot) {
        load_set(set);
        plugin_init_all(1);
        g_reader_plugin = slot;
        plugin_read_open_nc();
    }
};

}  // namespace

TEST_F(ReaderTest, OpeningTakesToolLengthArborAndStartPoint)
{
    open_with("full", 0);
    EXPECT_TRUE(called("OPEN /data/part one.tax"));
    const ToolDef& t = g_tools[0];
    // Kind 101 is a ball end mill whose radii are completed to half the diameter.
    EXPECT_EQ(t.type, TOOL_BALL);
    EXPECT_EQ(t.defined, 1u);
    EXPECT_FLOAT_EQ(t.corner_radius, 5.0f);
    EXPECT_FLOAT_EQ(t.arc_radius, 5.0f);
    EXPECT_FLOAT_EQ(t.bottom_angle, 5.0f);     // a[4]
    EXPECT_FLOAT_EQ(t.side_angle, 21.0f);      // b[0]
    EXPECT_FLOAT_EQ(t.vertical_height, 31.0f); // c[0]
    EXPECT_FLOAT_EQ(t.upper_diameter, 22.0f);  // b[1] for kinds of 100 and more
    EXPECT_FLOAT_EQ(t.bottom_angle_sub, 0.0f);
    EXPECT_FLOAT_EQ(t.upper_corner_radius, 0.0f);
    EXPECT_FLOAT_EQ(t.flute_length, 40.0f);
    ASSERT_NE(t.name, nullptr);
    EXPECT_STREQ(t.name, "PLUGBALL");

    EXPECT_EQ(g_cur_tool_no, 0);
    EXPECT_EQ(g_plugin_tool_flag, 1);
    EXPECT_EQ(g_cur_tool.type, TOOL_BALL);
    EXPECT_FLOAT_EQ(g_cur_arbor_shift, 2.5f);
    EXPECT_EQ(g_cur_tool_pen, 3);

    // The length is checked in the table entry of tool 0 and again in the current-tool copy, since
    // opening has to fill both.
    const ToolLength& len = g_tool_lengths[0];
    EXPECT_EQ(len.kind, 3u);
    const float want_len[6] = {50, 20, 10, 30, 40, 8};
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(len.value[i], want_len[i]) << i;
    EXPECT_EQ(g_cur_tool_length.kind, 3u);
    EXPECT_EQ(g_tool_arbors[0].present, 1u);
    EXPECT_EQ(g_cur_arbor.count, 2);
    EXPECT_FLOAT_EQ(g_cur_arbor.diameter[1], 30.0f);

    const double start[5] = {10, 20, 30, 0, 90};
    // The start point goes into the programmed, target, previous, commanded and run-start
    // positions alike, so the first move is measured from it whichever of them is used.
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(g_prog_pos[i], start[i]);
        EXPECT_EQ(g_nc_target[i], start[i]);
        EXPECT_EQ(g_nc_prev[i], start[i]);
        EXPECT_EQ(g_nc_cmd_pos[i], start[i]);
        EXPECT_EQ(g_run_start_pos[i], start[i]);
    }
}

TEST_F(ReaderTest, KindCodesAreMappedAndShapesCompleted)
{
    const double a = 21.0 * 0.0174532925199433;  // TAPERBALL: r = a[0] = 1, angle b[0] = 21
    // The sum equals 1/cos(a) - tan(a). For 21 degrees that is about 1.0711 - 0.3839 = 0.6873, so
    // the diameter becomes about 1.3746 instead of the 10 that the other kinds keep.
    const float taper_d = static_cast<float>(2 * (std::sin(a) * std::tan(a) - std::tan(a) + std::cos(a)));
    struct Case {
        const char* kind;
        int32_t type;
        float sub, upper_r, disc, shaft, flat, diameter;
    } cases[] = {
        {"1000", TOOL_GENERAL, 6, 0, 0, 0, 11, 10},
        {"3", TOOL_BULL, 0, 0, 0, 0, 4, 10},         // flat radius d/2 - r
        {"9", TOOL_RADIUS, 0, 0, 0, 0, 3, 10},       // r2 = 12 >= r: h = r = 1
        {"7", TOOL_TTHROW, 0, 2, 31, 32, 11, 10},    // a[1], c[0], c[1]
        {"4", TOOL_TAPERBALL, 0, 0, 0, 0, 11, taper_d},
        {"102", TOOL_FLAT, 0, 0, 0, 0, 11, 10},
    };
    // The kind is set before each opening because that is when the module is asked for its tool. A
    // flat radius of 11 is the delivered value left as it is; the bull-nose row computes 10 / 2 -
    // 1 = 4 instead.
    for (const Case& c : cases) {
        ::setenv("VL_TEST_TOOL_KIND", c.kind, 1);
        open_with("full", 0);
        const ToolDef& t = g_tools[0];
        EXPECT_EQ(t.type, c.type) << c.kind;
        EXPECT_FLOAT_EQ(t.bottom_angle_sub, c.sub) << c.kind;
        EXPECT_FLOAT_EQ(t.upper_corner_radius, c.upper_r) << c.kind;
        EXPECT_FLOAT_EQ(t.disc_width, c.disc) << c.kind;
        EXPECT_FLOAT_EQ(t.shaft_diameter, c.shaft) << c.kind;
        EXPECT_FLOAT_EQ(t.flat_radius, c.flat) << c.kind;
        EXPECT_FLOAT_EQ(t.diameter, c.diameter) << c.kind;
    }
    // 1100 is a general tool with the seventh and ninth dimensions from a[5] and b[1].
    ::setenv("VL_TEST_TOOL_KIND", "1100", 1);
    // 1100 is above 100 like 101, yet it maps to the general tool and not to an end mill, so codes
    // from 100 up cannot be treated as one group.
    open_with("full", 0);
    EXPECT_EQ(g_tools[0].type, TOOL_GENERAL);
    EXPECT_FLOAT_EQ(g_tools[0].bottom_angle_sub, 6.0f);
    EXPECT_GT(g_tools[0].upper_diameter, 0.0f);
}

TEST_F(ReaderTest, ANegativeKindDeliversNoTool)
{
    ::setenv("VL_TEST_TOOL_KIND", "-1", 1);
    // Refusing the tool also skips the length question, and both tool 5 and the plug-in tool flag
    // stay as SetUp left them.
    open_with("full", 0);
    EXPECT_EQ(g_tools[0].defined, 0u);
    EXPECT_EQ(g_cur_tool_no, 5);
    EXPECT_EQ(g_plugin_tool_flag, 0);
    EXPECT_FALSE(called("TOOLLEN"));
    EXPECT_EQ(g_prog_pos[4], 90.0);  // the start point is still taken
}

TEST_F(ReaderTest, WithoutToolLengthTheArborStaysEmpty)
{
    open_with("skip", 2);  // reader D has ARBOR but no TOOLLEN
    EXPECT_EQ(g_tools[0].type, TOOL_BALL);
    // The arbor depends on the length: with no TOOLLEN entry, ARBOR is not even called, although
    // the tool itself is taken.
    EXPECT_FALSE(called("ARBOR"));
    EXPECT_EQ(g_tool_arbors[0].present, 0u);
    EXPECT_EQ(g_cur_arbor.present, 0u);
    EXPECT_EQ(g_cur_tool_length.kind, 0u);
}

TEST_F(ReaderTest, MovesComeThroughPathUntilTheEnd)
{
    open_with("full", 0);
    PluginMove m;
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(m.line, 10);
    EXPECT_EQ(m.motion, 0);
    EXPECT_EQ(m.move[2], 50.0);
    EXPECT_EQ(m.arc[0], 5.0);
    EXPECT_EQ(m.gives_arcs, 1);
    EXPECT_EQ(m.gives_ijk, 0);
    EXPECT_STREQ(m.text, "N10 word 1");
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(m.feed, 500.0);
    EXPECT_STREQ(m.text, "N20 word 2");  // the data word lives across the calls
    // The closing move with motion 1002 is still delivered with a result of 1. Only the fourth
    // call returns 0, which agrees with the total of 3 blocks.
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(m.motion, 1002);
    EXPECT_EQ(plugin_read_move(&m), 0);
    int32_t total = 0;
    EXPECT_TRUE(plugin_read_total_blocks(g_nc_path, &total));
    EXPECT_EQ(total, 3);
    plugin_read_close();
    EXPECT_TRUE(called("CLOSE"));
}

TEST_F(ReaderTest, IjkReadersGiveToolVectorsOnPlane17)
{
    // Slot 0 of "skip" has PATHIJK but no PATH, so its moves carry a tool vector and no arc data.
    open_with("skip", 0);
    PluginMove m;
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(m.plane, 17);
    EXPECT_EQ(m.gives_ijk, 1);
    EXPECT_EQ(m.gives_arcs, 0);
    // 0.8 has no exact binary form, so this equality fails if the vector passes through a float on
    // the way.
    EXPECT_EQ(m.axis[2], 0.8);
    EXPECT_EQ(m.feed, 250.0);
}

TEST_F(ReaderTest, NoReaderSelectedReadsNothing)
{
    load_set("full");
    // -1 means no reader, 1 is a slot that "full" leaves empty and 3 lies just past the three
    // slots. The total starts at -5 to show that a failed call does not write to it.
    for (int32_t slot : {-1, 1, 3}) {
        g_reader_plugin = slot;
        plugin_read_open_nc();
        PluginMove m;
        EXPECT_EQ(plugin_read_move(&m), 0);
        int32_t total = -5;
        EXPECT_FALSE(plugin_read_total_blocks(g_nc_path, &total));
        EXPECT_EQ(total, -5);
        plugin_read_close();
    }
    // The only logged line comes from loading, so none of the calls above reached the module.
    EXPECT_TRUE(calls().size() == 1 && calls()[0] == "SUFFIX A");
    EXPECT_EQ(g_cur_tool_no, 5);
}

TEST_F(ReaderTest, OverlongTextsAreCutAtTheirBuffers)
{
    open_with("overlong", 0);
    ASSERT_NE(g_tools[0].name, nullptr);
    // The name has passed through a buffer of PLUGIN_TEXT_SIZE before it is stored, so one
    // character less than that remains.
    EXPECT_EQ(std::strlen(g_tools[0].name), size_t(PLUGIN_TEXT_SIZE - 1));
    PluginMove m;
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(std::strlen(m.text), size_t(PLUGIN_MOVE_TEXT_SIZE - 1));
}

// A picked line's move is read from the reader's start; a run halted after its first move gets
// its input back where it stood, and the reader's tool is not taken again.
TEST_F(ReaderTest, APickedLineIsFoundThroughTheReaderAndAHaltedRunGoesOn)
{
    open_with("full", 0);
    PluginMove m;
    ASSERT_EQ(plugin_read_move(&m), 1);
    // Opening would set the current tool to 0, so the 7 shows whether the search took the reader's
    // tool again.
    g_cur_tool_no = 7;
    PluginMove found;
    // The search starts from the reader's beginning, which loses the run's place. The last
    // arguments tell it that a run is halted after one move, so it can bring the input back to
    // that point.
    ASSERT_TRUE(plugin_read_find_line(20, true, 1, &found));
    EXPECT_EQ(found.motion, 1);
    EXPECT_EQ(found.move[0], 10.0);
    EXPECT_EQ(g_cur_tool_no, 7);
    // The run's next move is its second one, with the data word it had.
    ASSERT_EQ(plugin_read_move(&m), 1);
    EXPECT_EQ(m.line, 20);
    EXPECT_STREQ(m.text, "N20 word 2");
    EXPECT_FALSE(plugin_read_find_line(25, false, 0, &found));
    g_reader_plugin = -1;
    EXPECT_FALSE(plugin_read_find_line(10, false, 0, &found));
}

// What the panel's NC line shows of a reader's move, as the run goes and for a picked line.
TEST(ReaderMoveText, EachMotionHasItsText)
{
    struct Case {
        int motion;
        int ijk;
        const char* run;
        const char* picked;
    };
    // The running text adds the feed except for rapids, and the tool vector for rapids and lines
    // only: the motion 3 row has a vector but prints none. The picked text shows neither and pads
    // the motion word to nine columns, so the coordinates line up.
    const Case cases[] = {
        {0, 0, "RAPID:    1.500,   -2.000,   30.000", "RAPID        1.500,   -2.000,   30.000"},
        {0, 1, "RAPID:    1.500,   -2.000,   30.000 IJK:0.000,0.600,0.800",
         "RAPID        1.500,   -2.000,   30.000"},
        {1, 0, "LINE:    1.500,   -2.000,   30.000 , FEED=  400.000",
         "LINE         1.500,   -2.000,   30.000"},
        {1, 1, "LINE:    1.500,   -2.000,   30.000 IJK:0.000,0.600,0.800 FEED=  400.000",
         "LINE         1.500,   -2.000,   30.000"},
        {2, 0, "ARC(CW):    1.500,   -2.000,   30.000 , FEED=  400.000",
         "ARC(CW)      1.500,   -2.000,   30.000"},
        {3, 1, "ARC(CCW):    1.500,   -2.000,   30.000 , FEED=  400.000",
         "ARC(CCW)     1.500,   -2.000,   30.000"},
        {1002, 0, "OTHER:    1.500,   -2.000,   30.000 , FEED=  400.000",
         "OTHER        1.500,   -2.000,   30.000"},
    };
    for (const Case& c : cases) {
        // The braces zero the whole move, so the unset axis[0] prints as 0.000.
        PluginMove m{};
        m.motion = c.motion;
        m.gives_ijk = c.ijk;
        m.move[0] = 1.5;
        m.move[1] = -2.0;
        m.move[2] = 30.0;
        m.axis[1] = 0.6;
        m.axis[2] = 0.8;
        m.feed = 400.0;
        char out[160];
        nc_reader_move_text(m, out, sizeof out);
        EXPECT_STREQ(c.run, out) << c.motion;
        nc_reader_picked_text(m, out, sizeof out);
        EXPECT_STREQ(c.picked, out) << c.motion;
    }
}
