// The tool table reader against the fixture table that holds every kind.
#include <atomic>
#include <cmath>
#include <string>

#include "defs/atl.h"
#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/refusal.h"
#include "defs/stl.h"
#include "work/create.h"
#include "work/line_set.h"
#include "work/work.h"
#include "plat/note.h"
#include "tool_fixture.h"

namespace {

// Runs the tool table reader on fixture files and on text built in the tests, then checks the
// global tables it fills: tools, lengths, arbors, limits, feeds and layout. read_table and
// read_text do a whole read, which ends by selecting a current tool, so g_cur_tool and the model
// of an imported tool are results as well. Refused input adds to g_refusal_count, which is shared
// by the tests, so they compare it with the count taken before the read. refusal_say() then puts
// out the waiting messages, so that they do not turn up in a later check.
constexpr double PI = 3.141592653589793;

class TtlRead : public ToolTest {};

TEST_F(TtlRead, EveryKindReadsIntoItsFields) {
    read_table("all_kinds.ttl");
    ASSERT_EQ(g_ttl_state, 1);
    EXPECT_EQ(g_magazine_top, 25);
    EXPECT_EQ(g_tools[0].defined, 0u);

    // One expected row for each tool whose fields can be compared directly. Tool 12 is checked
    // apart because its diameter is computed, and tools 8 and 9 belong to the limit test.
    struct Row {
        int n;
        int type;
        float diameter, corner, flat, arc, flute;
    };
    const Row rows[] = {
        {1, TOOL_BALL, 10, 5, 0, 5, 40},
        {2, TOOL_BALL, 10, 5, 0, 0, 30},
        {3, TOOL_BULL, 10, 2, 0, 0, 30},
        {4, TOOL_FLAT, 10, 0, 0, 0, 30},
        {5, TOOL_GENERAL, 10, -1, 0, 1, 30},
        {6, TOOL_KEGAKI, 6, 0, 0, 0, 20},
        {7, TOOL_TTHROW, 20, 2, 0, 0, 15},
        {10, TOOL_GENERAL, 8, 0, 4, 0, 30},
        {11, TOOL_GENERAL, 10, 1, 0, 0, 20},
        {13, TOOL_VERTICAL, 10, 0, 0, 0, 30},
        {14, TOOL_OVAL, 10, 1, 6, 2, 30},
        {15, TOOL_OVAL, 10, 0, 5, 3, 30},
        {16, TOOL_SPHERE, 10, 0, 0, 0, 50},
        {17, TOOL_RADIUS, 10, 2, 1, 5, 2},
        {18, TOOL_STL, 5, 0, 0, 0, 10},
        {19, TOOL_OUTLINE, 10, 1, 0, 0, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const ToolDef& t = g_tools[r.n];
        EXPECT_EQ(t.defined, 1u);
        EXPECT_EQ(t.type, r.type);
        EXPECT_FLOAT_EQ(t.diameter, r.diameter);
        EXPECT_FLOAT_EQ(t.corner_radius, r.corner);
        EXPECT_FLOAT_EQ(t.flat_radius, r.flat);
        EXPECT_FLOAT_EQ(t.arc_radius, r.arc);
        EXPECT_FLOAT_EQ(t.flute_length, r.flute);
    }
    EXPECT_STREQ(g_tools[1].name, "ball ten");
    // T-THROW 20, 3, 2, 1, 8: the disc widens to twice the lower radius.
    EXPECT_FLOAT_EQ(g_tools[7].disc_width, 4);
    EXPECT_FLOAT_EQ(g_tools[7].upper_corner_radius, 1);
    EXPECT_FLOAT_EQ(g_tools[7].shaft_diameter, 8);
    EXPECT_FLOAT_EQ(g_tools[10].bottom_angle, 118);
    // The diameter of a taper ball is where its side line, carried down, meets the plane of the
    // tip. For ball radius 2 and 10 degrees that radius is 2 / cos 10 - 2 * tan 10, which makes a
    // diameter of about 3.356, less than the ball's own 4.
    EXPECT_FLOAT_EQ(g_tools[12].diameter,
                    static_cast<float>(2 * 2 * (std::sin(10 * 0.0174532925199433) * std::tan(10 * 0.0174532925199433) -
                                                std::tan(10 * 0.0174532925199433) + std::cos(10 * 0.0174532925199433))));
    EXPECT_EQ(g_tools[12].type, TOOL_TAPERBALL);
    EXPECT_FLOAT_EQ(g_tools[13].vertical_height, 2);
    EXPECT_FLOAT_EQ(g_tools[16].shaft_diameter, 4);
    EXPECT_FLOAT_EQ(g_tools[18].shaft_diameter, 6);
    EXPECT_DOUBLE_EQ(g_tools[18].import_offset[2], 1);
    EXPECT_STREQ(g_tools[18].name, "wedge.stl");
}

TEST_F(TtlRead, LimitsPensAndFeedTables) {
    read_table("all_kinds.ttl");
    const ToolLimit& l8 = g_tool_limits[8];
    EXPECT_EQ(l8.mode, 1u);
    // One limit fills the whole array, so each entry is compared: 50 * 100 / 400 * PI is 12.5 *
    // PI.
    for (float v : l8.limit) EXPECT_FLOAT_EQ(v, static_cast<float>(50.0 * 100 / 400 * PI));
    EXPECT_NEAR(l8.limit[0], 39.27, 0.005);
    EXPECT_EQ(g_tool_pens[8], 15);

    const ToolLimit& l9 = g_tool_limits[9];
    // In this mode the entries are separate values, and those without one stay 0.
    EXPECT_EQ(l9.mode, 12u);
    EXPECT_FLOAT_EQ(l9.limit[0], 1);
    EXPECT_FLOAT_EQ(l9.limit[1], 2);
    EXPECT_FLOAT_EQ(l9.limit[2], 0);
    EXPECT_FLOAT_EQ(l9.limit[3], 0);
    EXPECT_EQ(g_tool_pens[9], 0);

    const ToolOptFeed& o = g_tool_optf[9];
    EXPECT_EQ(o.enabled[3], 1u);
    EXPECT_EQ(o.enabled[0], 0u);
    // The first feed has no key. Key i belongs to feed i + 1, so key 5 goes with feed 80.
    EXPECT_FLOAT_EQ(o.feed[3][0], 100);
    EXPECT_EQ(o.pair_count[3], 1);
    EXPECT_FLOAT_EQ(o.key[3][0], 5);
    EXPECT_FLOAT_EQ(o.feed[3][1], 80);
}

TEST_F(TtlRead, LengthsArborsAndTheEndProcessing) {
    read_table("all_kinds.ttl");
    // The default arbor goes to every tool opened after it; tools without a length
    // line lose it at the end.
    EXPECT_EQ(g_tool_arbors[1].present, 1u);
    EXPECT_EQ(g_tool_arbors[1].count, 2);
    EXPECT_FLOAT_EQ(g_tool_arbors[1].diameter[1], 60);
    // The default arbor was given to this tool when it was opened and taken away at the end of the
    // read.
    EXPECT_EQ(g_tool_arbors[3].present, 0u);
    EXPECT_EQ(g_tool_lengths[1].kind, 1u);
    EXPECT_FLOAT_EQ(g_tool_lengths[1].value[0], 80);
    EXPECT_FLOAT_EQ(g_tool_lengths[1].sub_value, -1);

    // Scribing tools end with neither length nor holder.
    for (int n : {6, 20}) {
        EXPECT_EQ(g_tool_lengths[n].kind, 0u) << n;
        EXPECT_EQ(g_tool_arbors[n].present, 0u) << n;
    }

    const ToolLength& l21 = g_tool_lengths[21];
    EXPECT_EQ(l21.kind, 2u);
    EXPECT_FLOAT_EQ(l21.value[1], 20);
    EXPECT_FLOAT_EQ(l21.value[5], 8);
    EXPECT_FLOAT_EQ(l21.sub_value, 4);
    EXPECT_EQ(g_tool_arbors[21].mode, 1u);
    // The count is not the number of diameters in use: with a count of 1 the second diameter is
    // still filled, here with 30.
    EXPECT_EQ(g_tool_arbors[21].count, 1);
    EXPECT_FLOAT_EQ(g_tool_arbors[21].diameter[1], 30);

    const ToolLength& l22 = g_tool_lengths[22];
    EXPECT_EQ(l22.kind, 3u);
    EXPECT_FLOAT_EQ(l22.value[3], 10);
    EXPECT_FLOAT_EQ(l22.value[4], 30);
    EXPECT_FLOAT_EQ(l22.value[5], 10);
    EXPECT_EQ(g_tool_arbors[22].mode, 2u);
    EXPECT_EQ(g_tool_arbors[22].count, 1);
    EXPECT_EQ(g_tool_arbors[22].flag[0], 1);
    EXPECT_FLOAT_EQ(g_tool_arbor_shift[22], 1.5f);

    // The outline tool: measured from the drawing, then its length line.
    EXPECT_EQ(g_tools[19].outline_count, 7);
    // Only part of the outline cuts: 3 of its 7 entries.
    EXPECT_EQ(g_tools[19].outline_cut_count, 3);
    EXPECT_STREQ(g_tools[19].name, "outline.dxf");
    EXPECT_STREQ(g_tools[19].file, "outline.dxf");
    EXPECT_FLOAT_EQ(g_tool_lengths[19].value[0], 60);
    EXPECT_FLOAT_EQ(g_tool_lengths[19].value[5], 6);
    EXPECT_FLOAT_EQ(g_tool_arbors[19].diameter[0], 20);
    EXPECT_FLOAT_EQ(g_tool_arbors[19].length[0], 20);

    // A list file named without a folder comes from the table's folder; its first
    // arbor line at column 1 counts.
    EXPECT_EQ(g_tool_arbors[23].present, 0u);  // no length line
    // Losing the arbor clears only the present flag; the mode, count and sizes from the list stay
    // in the entry. Code that uses them has to look at the flag first.
    EXPECT_EQ(g_tool_arbors[23].mode, 2u);
    EXPECT_EQ(g_tool_arbors[23].count, 1);
    EXPECT_FLOAT_EQ(g_tool_arbors[23].diameter[1], 30);
}

TEST_F(TtlRead, LayoutStartToolAndCurrentTool) {
    read_table("all_kinds.ttl");
    EXPECT_EQ(g_layout_count, 2);
    // The layout list holds tool numbers, while the offsets are indexed by the tool number itself
    // and not by the place in the list.
    EXPECT_EQ(g_layout_tools[0], 24);
    EXPECT_EQ(g_layout_tools[1], 25);
    EXPECT_DOUBLE_EQ(g_layout_offsets[25][2], 6);
    // The read has already selected the initial tool, so the copy in g_cur_tool is filled without
    // a call to tool_select here.
    EXPECT_EQ(g_cur_tool_no, 3);
    EXPECT_EQ(g_next_tool_no, 3);
    EXPECT_EQ(g_cur_tool.type, TOOL_BULL);
    EXPECT_EQ(g_tool_redraw.load(), 1);
}

TEST_F(TtlRead, EmptyAndMissingFiles) {
    read_table("empty.ttl");
    // An empty table counts as read, with state 1 and tool 1 as the current number, although no
    // row is defined. Only a file that cannot be opened gives -1.
    EXPECT_EQ(g_ttl_state, 1);
    EXPECT_EQ(g_magazine_top, 11);
    EXPECT_EQ(g_cur_tool_no, 1);
    // The bound is included, since the table runs from tool 0 to g_max_tool.
    for (int n = 0; n <= g_max_tool; n++) ASSERT_EQ(g_tools[n].defined, 0u);

    read_table("no_such_table.ttl");
    EXPECT_EQ(g_ttl_state, -1);
}

TEST_F(TtlRead, TwoReadsInARowKeepNothingOfTheFirst) {
    // Under the leak checker this shows that the second read frees names, files,
    // outlines and the STL model of the first.
    read_table("all_kinds.ttl");
    read_table("all_kinds.ttl");
    EXPECT_STREQ(g_tools[1].name, "ball ten");
    EXPECT_EQ(g_tools[19].outline_count, 7);
    EXPECT_EQ(g_layout_count, 2);
}

TEST_F(TtlRead, SingleLayoutLineLeavesNoLayout) {
    // A layout needs at least two tools. With one, the list is emptied and the tool's own
    // membership mark is cleared too, so the two agree.
    read_text("MAGAZINE 1 FLAT 10, 30 LAYOUT1 1, 2, 3\n");
    EXPECT_EQ(g_layout_count, 0);
    EXPECT_EQ(g_layout_member[1], 0);
}

TEST_F(TtlRead, EveryReadShowsTheWholeToolInThePane) {
    // Starts from a value other than 0, or the reset by the read would not show.
    g_tool_pane_zoom = 2;
    read_text("MAGAZINE 1 FLAT 10, 30\n");
    EXPECT_EQ(g_tool_pane_zoom, 0);
}

TEST_F(TtlRead, HostileLines) {
    // Tool 250 lies beyond the layout arrays; the same tool repeated is listed once.
    tool_table_free();
    // The table is sized by g_max_tool when it is allocated, so the old one is freed before the
    // limit is raised to let tool 250 in.
    g_max_tool = 300;
    ASSERT_TRUE(tool_table_alloc());
    std::string text = "MAGAZINE 250 FLAT 10, 30 LAYOUT1 1, 2, 3\n";
    text += "MAGAZINE 2 FLAT 10, 30\n";
    // These lines all belong to tool 2, the last one opened. If each added an entry, the list
    // would grow by 300.
    for (int i = 0; i < 300; i++) text += "LAYOUT1 7, 8, 9\n";
    text += "MAGAZINE 3 FLAT 10, 30 LAYOUT1 1, 1, 1\n";
    // An arbor step of size zero is not counted, but the tool still has an arbor, because it also
    // has a length.
    text += "MAGAZINE 4 FLAT 10, 30 ARBOR2 0, 0 LENGTH 50\n";
    // Without the closing quote no name is stored, and the pointer stays null.
    text += "MAGAZINE 5 BALL 10, 30 \"no closing quote\n";
    text += "MAGAZINE 6 FLAT " + std::string(3000, '9') + "\n";
    // The last line has no space before the number and no line end, and it still opens tool 7.
    text += "MAGAZINE7";
    const int refused = g_refusal_count.load();
    read_text(text);
    EXPECT_EQ(g_layout_count, 2);
    EXPECT_EQ(g_layout_tools[0], 2);
    EXPECT_EQ(g_layout_tools[1], 3);
    EXPECT_EQ(g_tool_arbors[4].present, 1u);
    EXPECT_EQ(g_tool_arbors[4].count, 0);
    EXPECT_EQ(g_tools[5].name, nullptr);
    EXPECT_EQ(g_tools[6].defined, 1u);
    EXPECT_EQ(g_tools[7].defined, 1u);
    // The top is the highest number seen, not the last: the tools after 250 all have lower
    // numbers.
    EXPECT_EQ(g_magazine_top, 250);
    // The diameter of 3000 digits is beyond the range of numbers.
    EXPECT_EQ(g_refusal_count.load(), refused + 1);
    refusal_say();
}

// A size below zero, or a number that overflows (the field reader saturates it), is refused with
// the file and its line: the tool would cut as another one. Values that may be negative pass.
TEST_F(TtlRead, SizesBelowZeroAndNumbersOutOfRangeAreRefusedWithTheirLine) {
    // The message is compared word for word below, so its language has to be fixed.
    g_english_ui = 1;
    const std::string head = "# tools\nMAGAZINE 1 FLAT 10, 30\nLENGTH 80\n";
    // The limit is the range of float, not of double: 1e39 fits a double and is refused, while
    // 3.4e38 lies just below the largest float, about 3.403e38, and passes. Zero in line_no means
    // that no refusal and no message may come.
    const struct {
        std::string line;
        int line_no;  // 0: sound
    } cases[] = {
        {"MAGAZINE 2 FLAT -10, 30", 4},
        {"MAGAZINE 2 FLAT 10, -30", 4},
        {"MAGAZINE 2 KEGAKI -3, 5", 4},
        {"MAGAZINE 2 BALL -6, 20", 4},
        {"MAGAZINE 2 DRILL -8, 31, 40", 4},
        {"MAGAZINE 2 BULL -10, 1, 30", 4},
        {"MAGAZINE 2 CUTTER -10, 0, 0, 0, 0, 0, 30", 4},
        {"MAGAZINE 2 CUTTER 10, 1, 0, 0, 45, 45;-12, 20", 4},
        {"MAGAZINE 2 TAPERBALL -2, 10, 40", 4},
        {"MAGAZINE 2 VERTICAL 10, -2, 30", 4},
        {"MAGAZINE 2 OVALR 10, 2, 6, 1, -30", 4},
        {"MAGAZINE 2 OVAL -10, 3, 5, 30", 4},
        {"MAGAZINE 2 T-THROW 20;-22, 3, 2, 1, 8", 4},
        {"MAGAZINE 2 T-THROW 20, -3, 2, 1, 8", 4},
        {"MAGAZINE 2 T-THROW 20, 3, 2, 1, -8", 4},
        {"MAGAZINE 2 SPHERE 10, -4", 4},
        {"MAGAZINE 2 RADIUS -10, 2, 5", 4},
        {"MAGAZINE 2 IMPORT \"wedge.stl\", 0, 0, 1, -6", 4},
        {"MAGAZINE 2 FLAT 1e400, 30", 4},
        {"MAGAZINE 2 FLAT 10, 1e39", 4},
        {"MAGAZINE 2 CUTTER 10, 1e400, 0, 0, 0, 0, 30", 4},
        {"MAGAZINE 2 IMPORT \"wedge.stl\", 0, 0, 1, 1e400", 4},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH -80", 5},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH 1e400", 5},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH2 60, -20, 5, 8", 5},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH3A 60, 20, 5, 1e400, 30, 10", 5},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH 80 ARBOR 40, 1e400", 5},
        {"MAGAZINE 2 FLAT 10, 30\nARBOR -40, 50", 5},
        {"MAGAZINE 2 FLAT 10, 30\nARBOR2 40, 50, -30, 0, 0", 5},
        {"MAGAZINE 2 FLAT 10, 30\nARBOR3 40, 50, 1e400, 30, 0, 0, 0", 5},
        {"MAGAZINE 2 FLAT 10, 30 SHIFT 1e400", 4},
        {"MAGAZINE 2 FLAT 10, 30 PEN 1e400", 4},
        {"MAGAZINE 2 FLAT 10, 30 LIMIT 1e400", 4},
        {"MAGAZINE 2 FLAT 10, 30 OPT-F D 100, 5, 1e400", 4},
        {"MAGAZINE 2 FLAT 10, 30 LAYOUT1 1, 1e400, 3", 4},
        // Before the first tool, the default arbor.
        {"ARBOR 1e400, 50\nMAGAZINE 2 FLAT 10, 30", 4},
        {"ARBOR 40, -50\nMAGAZINE 2 FLAT 10, 30", 4},
        // A long line comes in pieces: it is one line all the same.
        {"MAGAZINE 2 FLAT 10, 30 \"" + std::string(2000, 'n') + "\"\nMAGAZINE 3 FLAT -10, 30", 5},
        // Values that may be below zero: a bull nose's corner, taper angles, a shift and offsets.
        {"MAGAZINE 2 BULL 10, -1, 30", 0},
        {"MAGAZINE 2 IMPORT \"wedge.stl\", -1, -2, -3, 6", 0},
        {"MAGAZINE 2 FLAT 10, 30 SHIFT -1.5 LAYOUT1 -1, -2, -3", 0},
        {"MAGAZINE 2 FLAT 10, 30\nLENGTH3 60, 20, 5, -10, -30, 10", 0},
        {"MAGAZINE 2 FLAT 3.4e38, 30", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Messages still waiting from earlier tests are put out and dropped here, so that the
        // second capture holds only what this case causes.
        testing::internal::CaptureStderr();
        refusal_say();
        testing::internal::GetCapturedStderr();
        const int refused = g_refusal_count.load();
        read_text(head + c.line + "\nI 1\n");
        // A bad line counts once, however many fields it spoils, and a sound line not at all.
        EXPECT_EQ(g_refusal_count.load(), refused + (c.line_no ? 1 : 0));
        testing::internal::CaptureStderr();
        refusal_say();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.line_no ? "The file holds a size below zero or a number out of range.: " +
                                        std::string(g_ttl_path) + ", line " + std::to_string(c.line_no) + "\n"
                                  : "");
    }
    g_english_ui = 0;
}

TEST_F(TtlRead, OutOfRangeMagazineStopsReading) {
    // A number outside 1 to 200 ends the read at that line. What came before is kept and the state
    // is still 1, but tool 2 after it is never opened. Both sides of the range are tried.
    read_text("MAGAZINE 1 FLAT 10, 30\nMAGAZINE 0 BALL 4, 10\nMAGAZINE 2 FLAT 10, 30\n");
    EXPECT_EQ(g_tools[1].defined, 1u);
    EXPECT_EQ(g_tools[2].defined, 0u);
    EXPECT_EQ(g_ttl_state, 1);
    read_text("MAGAZINE 1 FLAT 10, 30\nMAGAZINE 201 BALL 4, 10\nMAGAZINE 2 FLAT 10, 30\n");
    EXPECT_EQ(g_tools[2].defined, 0u);
}

TEST_F(TtlRead, InitialToolBeyondTheTableSelectsNoTool) {
    read_text("MAGAZINE 1 FLAT 10, 30 LENGTH 50\nI 5000\n");
    // The number is kept as the table gave it, though it selects nothing. Code that indexes with
    // g_cur_tool_no has to test the range itself.
    EXPECT_EQ(g_cur_tool_no, 5000);
    EXPECT_EQ(g_cur_tool.defined, 0u);
    // A continuation line that begins with "I" is an initial-tool line.
    read_text("MAGAZINE 1 FLAT 10, 30\nI 1\n");
    EXPECT_EQ(g_cur_tool_no, 1);
    EXPECT_EQ(g_cur_tool.type, TOOL_FLAT);
}

TEST_F(TtlRead, MissingStlGivesZeroSizes) {
    // The shaft of 0 leaves no other size to fall back on, so the zeros below show that a missing
    // model gives neither diameter nor flute length.
    read_text("MAGAZINE 1 IMPORT \"no_such.stl\", 0, 0, 0, 0\nI 1\n");
    EXPECT_EQ(g_tools[1].type, TOOL_STL);
    EXPECT_FLOAT_EQ(g_tools[1].diameter, 0);
    EXPECT_FLOAT_EQ(g_tools[1].flute_length, 0);
    EXPECT_EQ(g_tool_model.count, 0);
    // The box must be zero as well, or the tool would keep the extent of a model loaded earlier.
    for (int k = 0; k < 3; k++) EXPECT_EQ(g_tool_model.box_max[k], 0);
}

TEST_F(TtlRead, AnArborListNameTooLongForItsFolderIsNotFoundSilently) {
    // The reader shows no message and writes no note, whatever the table names: an arbor list
    // whose name joined to the table's folder does not fit a path is a list that is not there.
    static std::atomic<int> notes{0};
    plat_set_note_writer([](const char*) { ++notes; });
    read_text("ATL " + std::string(250, 'a') + ".atl\nMAGAZINE 1 FLAT 6, 20\nLENGTH 60\nI 1\n");
    // The usual writer goes back before the checks, so a failing one cannot leave the counter in
    // place for other tests.
    plat_set_note_writer(log_entry);
    EXPECT_EQ(notes.load(), 0);
    EXPECT_EQ(g_atl_state, -1);
    EXPECT_EQ(g_tools[1].type, TOOL_FLAT);
}

TEST_F(TtlRead, DamagedStlIsRefusedWithItsName) {
    // A model with a value that is not a number, or a vertex far beyond any program's reach, is
    // refused whole and said once, where the table is read; so is a missing one: the tool would
    // cut as a tool of no size.
    const TempDir dir("velmor_import");
    // One triangle that spans 0 to 4 in x and y. Read as a tool it gives the diameter 4 checked at
    // the end.
    const std::string tri = "outer loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 4 1\nendloop\nendfacet\n";
    const std::string sound = "solid s\nfacet normal 0 0 1\n" + tri + "endsolid\n";
    // The first text has a vertex that is not a number; the second has a finite one that lies far
    // too large in x.
    const std::string damaged[] = {
        "solid s\nfacet normal 0 0 1\nouter loop\nvertex nan 0 0\nvertex 4 0 0\nvertex 0 4 1\n"
        "endloop\nendfacet\nendsolid\n",
        "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\n"
        "vertex 1531040149 2 10\nendloop\nendfacet\nendsolid\n",
    };
    // Each text replaces the last under the same name, so a model kept from the read before would
    // show as a wrong count. Binary mode writes the line ends unchanged.
    auto write = [&](const std::string& text) {
        const std::string path = dir.file("tool.stl");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    };
    for (const std::string& text : damaged) {
        const std::string path = write(text);
        const int refused = g_refusal_count.load();
        read_text("MAGAZINE 1 IMPORT \"" + path + "\", 0, 0, 0, 0\nI 1\n");
        // The refusal covers the whole file and counts once; the sound vertices beside the bad one
        // are not used.
        EXPECT_EQ(g_refusal_count.load(), refused + 1) << text;
        refusal_say();
        EXPECT_EQ(g_tool_model.count, 0) << text;
        EXPECT_FLOAT_EQ(g_tools[1].diameter, 0) << text;
    }
    int refused = g_refusal_count.load();
    read_text("MAGAZINE 1 IMPORT \"no_such.stl\", 0, 0, 0, 0\nI 1\n");
    EXPECT_EQ(g_refusal_count.load(), refused + 1);
    refusal_say();
    // Taken again, because the missing file has just raised the count by one.
    refused = g_refusal_count.load();
    const std::string path = write(sound);
    read_text("MAGAZINE 1 IMPORT \"" + path + "\", 0, 0, 0, 0\nI 1\n");
    EXPECT_EQ(g_refusal_count.load(), refused);
    EXPECT_EQ(g_tool_model.count, 1);
    EXPECT_FLOAT_EQ(g_tools[1].diameter, 4);
}

TEST_F(TtlRead, AnOutlineThatCannotBeReadIsRefused) {
    // The tool would keep the shape of before and cut as that.
    const TempDir dir("velmor_outline");
    // A drawing that opens and ends properly but holds no shape, to tell an empty outline from a
    // missing file.
    const std::string empty = dir.file("empty.dxf");
    std::FILE* f = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0\nSECTION\n0\nEOF\n", f);
    std::fclose(f);
    for (const std::string& name : {std::string("no_such.dxf"), empty}) {
        const int refused = g_refusal_count.load();
        // Tool 1 is first opened as a flat tool, so there is an earlier shape that the failed
        // import could leave in place.
        read_text("MAGAZINE 1 FLAT 10, 30\nMAGAZINE 1 IMPORT-TOOL \"" + name + "\"\nI 1\n");
        EXPECT_EQ(g_refusal_count.load(), refused + 1) << name;
        EXPECT_EQ(g_tools[1].outline_count, 0) << name;
    }
    refusal_say();
    const int refused = g_refusal_count.load();
    read_table("all_kinds.ttl");
    EXPECT_EQ(g_tools[19].type, TOOL_OUTLINE);
    // The opposite case: an outline that can be read must not raise the count.
    EXPECT_EQ(g_refusal_count.load(), refused);
}

}  // namespace

namespace {

// The base point changes how each later table is read, so it goes back to 0 even when a test
// fails.
class TtlBasePoint : public ToolTest {
protected:
    void TearDown() override {
        g_tool_base_point = 0;
        ToolTest::TearDown();
    }
};

TEST_F(TtlBasePoint, ShiftGrowsByTheBasePointHeight) {
    const char* text =
        "MAGAZINE 1 BALL 10, 30 LENGTH 80 SHIFT 1\n"
        "MAGAZINE 2 BULL 10, 2, 30 LENGTH 70\n"
        "MAGAZINE 3 FLAT 10, 30\n";
    // The height of the base point is added to the shift from the table. The ball starts at 1 and
    // gains its centre height 5 or its length 80. The bull nose starts at 0 and gains its corner
    // radius 2 for the F centre and R height, nothing for the ball centre, and its length 70 for
    // the two top bases.
    struct {
        int base;
        float ball, bull;
    } cases[] = {{BASE_BALL_CENTER, 1 + 5, 0}, {BASE_F_CENTER, 1 + 5, 2}, {BASE_R_HEIGHT, 1 + 5, 2},
                 {BASE_LENGTH_TOP, 1 + 80, 70}, {BASE_ARBOR_TOP, 1 + 80, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        g_tool_base_point = c.base;
        // The height is added while the table is read, so the new base point takes effect only
        // through another read.
        read_text(text);
        EXPECT_FLOAT_EQ(g_tool_arbor_shift[1], c.ball);
        EXPECT_FLOAT_EQ(g_tool_arbor_shift[2], c.bull);
        EXPECT_FLOAT_EQ(g_tool_arbor_shift[3], 0);  // no length line: left alone
    }
}

TEST_F(TtlRead, SelectingAnImportedToolLoadsItsModel) {
    read_table("all_kinds.ttl");
    tool_select(18, 1.0);
    EXPECT_EQ(g_tool_model.count, 3);
    EXPECT_STREQ(g_tool_model_path, "wedge.stl");
    // The model is moved by the import offset, which is 1 in z: the box starts at 1, and with the
    // flute length 10 its top lies at 11.
    EXPECT_DOUBLE_EQ(g_tool_model.box_min[2], 1);
    EXPECT_DOUBLE_EQ(g_tool_model.box_max[0], 3);
    EXPECT_DOUBLE_EQ(g_tool_model.corners[7][2], 11);
    // Every body radius of an imported tool is half its shaft.
    EXPECT_EQ(g_cur_tool_state.body_r, 3.0);
    EXPECT_EQ(g_cur_tool_radius, 3.0);
}

TEST_F(TtlRead, TheImportedToolsLineSetTakesTheShapeOfTheWorkAtEveryRead) {
    WorkModel& w = g_works[0];
    // The old work is freed before it is overwritten, since assigning a fresh WorkModel first
    // would lose its memory. A failed ASSERT inside leaves only this lambda, not the test.
    auto make_box = [&](double x, double y, double z) {
        work_free(&w);
        w = WorkModel{};
        w.slot_count = 1;
        const double corners[6] = {0, 0, 0, x, y, z};
        ASSERT_EQ(work_create_box_identity(&w, corners, 1.0), 1);
    };
    g_cur_work = 0;
    g_work_defined = 1;
    make_box(6, 5, 4);
    // The number from the command line goes before the table's own initial tool, which is 3, so
    // the imported tool 18 becomes current at each read.
    g_cmdline_tool_no = 18;
    read_table("all_kinds.ttl");
    EXPECT_EQ(g_tool_model.count, 3);
    EXPECT_TRUE(dexel_line_set_fits(&w));
    // A work of another size no longer matches the line set made for the first box, so the next
    // read has to build it anew.
    make_box(3, 3, 3);
    read_table("all_kinds.ttl");
    EXPECT_TRUE(dexel_line_set_fits(&w));
    // At pitch 1 a side of 3 has 4 grid lines, which makes 4 * 4 = 16 lines along z.
    EXPECT_EQ(g_dexel_scratch.z_lines, 16);
    // With a solid tool current the set is not kept.
    g_cmdline_tool_no = 3;
    read_table("all_kinds.ttl");
    EXPECT_EQ(g_dexel_scratch.x_counts, nullptr);
    // The fixture is the plain TtlRead, with no TearDown of its own for these globals, so the test
    // clears the tool number and the work itself.
    g_cmdline_tool_no = 0;
    work_free(&w);
    w.nx = 0;
    g_work_defined = 0;
}

}  // namespace
