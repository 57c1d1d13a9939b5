// The tool pane's picture of a tool: the corner, oval and disc curves in pixels, the outline of
// the cutter and its shank by the length record (necks, tapers and the dotted part a height
// check of type C leaves unknown), an imported tool's DXF outline with its arcs and the greys of
// its neck and holder, the holder's steps, and the picture as drawn.
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "gui/pane_tool.h"
#include "gui_dlg/driver.h"
#include "gui_dlg/fixture.h"
#include "gui_env.h"
#include "nc/nc_state.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace {

using Points = std::vector<PanePoint>;

class ToolPictureTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        load_demo_definitions();
    }
    void TearDown() override
    {
        g_check_switches.height_check_type = 0;
        DialogTest::TearDown();
    }
    // Tool n of a tool table given as text, looked at as the pane looks at it.
    ToolLook look(const std::string& ttl, int32_t n)
    {
        set_path(g_ttl_path, m_dir->write("pictures.ttl", ttl));
        ttl_read();
        g_cur_tool_no = n;
        tool_select(n, 0.0);
        return pane_look_current();
    }
};

std::string text(const Points& p)
{
    std::string s;
    for (const PanePoint& q : p)
        s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    return s;
}

std::string text(const std::vector<PaneStroke>& strokes)
{
    const char* pens[] = {"white", "dotted", "mid", "light"};
    std::string s;
    for (const PaneStroke& st : strokes)
        s += std::string(pens[st.pen]) + ":" + text(st.points) + "\n";
    return s;
}

}  // namespace

// The curves at 10 pixels a millimetre, each point its radius and height times 10 plus half a
// pixel, truncated, a point like the one before left out.
TEST_F(ToolPictureTest, CornerOvalAndDiscCurvesInPixels)
{
    // A bull nose of radius 2 on a 10 mm cutter: the corner's centre at radius 3, height 2.
    const ToolLook bull = look("MAGAZINE 1 BULL 10, 2, 30\nLENGTH 80\n", 1);
    EXPECT_EQ(text(pane_tool_tip_points(bull, bull.def.type, 10)),
              "(30,0)(33,0)(36,1)(39,2)(42,4)(44,6)(46,8)(48,11)(49,14)(50,17)(50,20)");
    // The same given with R -2: a concave corner under the F height 2, bulging into the tool.
    const ToolLook concave = look("MAGAZINE 1 BULL 10, -2, 30\nLENGTH 80\n", 1);
    EXPECT_EQ(text(pane_concave_arc_points(concave, concave.def.corner_radius, 10)),
              "(30,0)(30,3)(31,6)(32,9)(34,12)(36,14)(38,16)(41,18)(44,19)(47,20)(50,20)");
    EXPECT_EQ(text(pane_concave_arc_points(bull, 2, 10)), "");
    // Bottom angle 10 and side angle 5: the corner runs from 10 to 85 degrees.
    const ToolLook angled = look("MAGAZINE 1 CUTTER 10, 2, 0, 0, 10, 5, 30\nLENGTH 80\n", 1);
    EXPECT_EQ(text(pane_tool_tip_points(angled, angled.def.type, 10)),
              "(35,6)(37,7)(40,8)(42,9)(44,11)(46,12)(48,14)(49,17)(50,19)(51,22)(51,24)");
    // An oval end of radial semi-axis 5 and axial semi-axis 3 on a 10 mm cutter: a quarter.
    const ToolLook oval = look("MAGAZINE 1 OVAL 10, 3, 5, 30\nLENGTH 80\n", 1);
    EXPECT_EQ(text(pane_ball_arc_points(oval, 10, 5, 3, 10)),
              "(0,0)(8,0)(15,1)(23,3)(29,6)(35,9)(40,12)(45,16)(48,21)(49,25)(50,30)");
    // A T-slot cutter of 20 mm, disc 3 thick widened to 4 by its lower radius 2, upper radius 1.
    const ToolLook tslot = look("MAGAZINE 1 T-THROW 20, 3, 2, 1, 8\nLENGTH 80\n", 1);
    EXPECT_EQ(text(pane_corner_arc_points(tslot, 1, 10)),
              "(100,30)(100,32)(100,33)(99,35)(98,36)(97,37)(96,38)(95,39)(93,40)(92,40)(90,40)");
    EXPECT_EQ(text(pane_corner_arc_points(tslot, 0, 10)), "");
    // A ball end has no angles: from the tip round to the side.
    const ToolLook ball = look("MAGAZINE 1 BALL 10, 30\nLENGTH 80\n", 1);
    const Points quarter = pane_tool_tip_points(ball, ball.def.type, 10);
    EXPECT_EQ(quarter.front(), (PanePoint{0, 0}));
    EXPECT_EQ(quarter.back(), (PanePoint{50, 50}));
    EXPECT_EQ(quarter.size(), 11u);
}

// The outline of the whole tool at 2 pixels a millimetre: the right half from the tip up the
// shank, across the top only where a holder sits, down the left side and back to the tip.
TEST_F(ToolPictureTest, OutlineFollowsTheLengthRecord)
{
    struct Case {
        const char* name;
        const char* ttl;
        const char* strokes;
    } const cases[] = {
        {"flat end mill, no holder: the shank stays open at the top",
         "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n",
         "white:(0,0)(10,0)(10,160)\n"
         "white:(-10,160)(-10,0)(0,0)\n"},
        {"with a holder the top edge is drawn",
         "MAGAZINE 1 FLAT 10, 30\nLENGTH 80 ARBOR 40, 50\n",
         "white:(0,0)(10,0)(10,160)(-10,160)(-10,0)(0,0)\n"},
        {"no length record: a shank six radii tall",
         "MAGAZINE 1 FLAT 10, 30\n",
         "white:(0,0)(10,0)(10,60)\n"
         "white:(-10,60)(-10,0)(0,0)\n"},
        {"LENGTH2 with a neck of 8 mm under 30 mm, a 10 mm taper to a 12 mm shank",
         "MAGAZINE 1 FLAT 10, 20\nLENGTH2 80, 30;8, 10, 12\n",
         "white:(0,0)(10,0)(10,40)(8,40)(8,60)(10,60)(12,80)(12,160)(-12,160)(-12,80)(-10,60)"
         "(-8,60)(-8,40)(-10,40)(-10,0)(0,0)\n"},
        {"LENGTH2 without a neck: the taper from the flutes' radius",
         "MAGAZINE 1 FLAT 10, 20\nLENGTH2 80, 30, 10, 12\n",
         "white:(0,0)(10,0)(10,60)(12,80)(12,160)\n"
         "white:(-12,160)(-12,80)(-10,60)(-10,0)(0,0)\n"},
        {"LENGTH3: two tapers, 10 and 20 degrees, to a 16 mm shank",
         "MAGAZINE 1 FLAT 10, 20\nLENGTH3 80, 30, 10, 10, 20, 16\n",
         "white:(0,0)(10,0)(10,60)(14,80)(16,87)(16,160)\n"
         "white:(-16,160)(-16,87)(-14,80)(-10,60)(-10,0)(0,0)\n"},
        {"a corner of radius 3 under a flank leaning out 5 degrees to the flute length 30",
         "MAGAZINE 1 CUTTER 6, 3, 0, 0, 0, 5, 30\nLENGTH 80\n",
         "white:(0,0)(1,0)(2,0)(3,1)(4,1)(5,2)(6,3)(6,4)(6,5)(11,60)(11,160)\n"
         "white:(-11,160)(-11,60)(-6,5)(-6,4)(-6,3)(-5,2)(-4,1)(-3,1)(-2,0)(-1,0)(0,0)\n"},
        {"a T-slot cutter: the disc's rim, its upper corner and its top in to the shaft",
         "MAGAZINE 1 T-THROW 20, 3, 2, 1, 8\nLENGTH 80\n",
         "white:(0,0)(16,0)(17,0)(18,0)(18,1)(19,1)(19,2)(20,2)(20,3)(20,4)(20,6)(20,7)(19,7)(19,8)"
         "(18,8)(8,8)(8,160)\n"
         "white:(-8,160)(-8,8)(-18,8)(-19,8)(-19,7)(-20,7)(-20,6)(-20,4)(-20,3)(-20,2)(-19,2)(-19,1)"
         "(-18,1)(-18,0)(-17,0)(-16,0)(0,0)\n"},
    };
    for (const Case& c : cases) {
        const ToolLook t = look(c.ttl, 1);
        EXPECT_EQ(text(pane_tool_outline(t, 2.0)), c.strokes) << c.name;
    }
}

// A height check of type C knows nothing of the tool above its flutes: the shank between the
// flute length and the neck's end is dotted on both sides.
TEST_F(ToolPictureTest, UnknownShankIsDotted)
{
    g_check_switches.height_check_type = 2;
    struct Case {
        const char* ttl;
        const char* strokes;
    } const cases[] = {
        {"MAGAZINE 1 FLAT 10, 20\nLENGTH 80\n",
         "white:(0,0)(10,0)(10,40)\n"
         "dotted:(10,40)(10,160)\n"
         "white:(10,160)(-10,160)\n"
         "dotted:(-10,160)(-10,40)\n"
         "white:(-10,40)(-10,0)(0,0)\n"},
        // An 8 mm shank under a 10 mm cutter: dotted up to the end of the neck, then the taper.
        {"MAGAZINE 1 FLAT 10, 20\nLENGTH2 80, 30, 10, 8\n",
         "white:(0,0)(10,0)(10,40)\n"
         "dotted:(10,40)(10,60)\n"
         "white:(10,60)(8,80)(8,160)(-8,160)(-8,80)(-10,60)\n"
         "dotted:(-10,60)(-10,40)\n"
         "white:(-10,40)(-10,0)(0,0)\n"},
    };
    for (const Case& c : cases) {
        const ToolLook t = look(c.ttl, 1);
        EXPECT_EQ(t.state.neck_r, 0.0) << c.ttl;
        EXPECT_EQ(text(pane_tool_outline(t, 2.0)), c.strokes) << c.ttl;
    }
}

// A tool drawn in DXF: the cutting edge white with its arc in ten chords, the neck mid grey, the
// holder light grey from the axis, then all of it mirrored.
TEST_F(ToolPictureTest, ImportedOutlineWithItsParts)
{
    auto line = [](int colour, double x1, double y1, double x2, double y2) {
        return "0\nLINE\n62\n" + std::to_string(colour) + "\n10\n" + std::to_string(x1) + "\n20\n" +
               std::to_string(y1) + "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
    };
    // A 14 mm cutter with a corner of radius 2, 20 mm of flutes, a 12 mm neck up to 40 mm and a
    // 30 mm holder on it.
    const std::string dxf = line(1, 0, 0, 5, 0) + "0\nARC\n62\n1\n10\n5\n20\n2\n40\n2\n50\n270\n51\n0\n" +
                            line(1, 7, 2, 7, 20) + line(2, 7, 20, 6, 20) + line(2, 6, 20, 6, 40) +
                            line(3, 6, 40, 15, 40) + line(3, 15, 40, 15, 60) + "0\nEOF\n";
    m_dir->write("cutter.dxf", dxf);
    const ToolLook t = look("MAGAZINE 1 IMPORT-TOOL \"" + m_dir->file("cutter.dxf") + "\"\n", 1);
    ASSERT_EQ(t.def.type, TOOL_OUTLINE);
    ASSERT_EQ(t.outline.size(), 7u);
    EXPECT_EQ(text(pane_tool_outline(t, 2.0)),
              "white:(0,0)(10,0)(11,0)(12,0)(12,1)(13,1)(13,2)(14,2)(14,3)(14,4)(14,40)\n"
              "mid:(14,40)(12,40)(12,80)\n"
              "light:(0,80)(12,80)(30,80)(30,120)\n"
              "white:(0,0)(-10,0)(-11,0)(-12,0)(-12,1)(-13,1)(-13,2)(-14,2)(-14,3)(-14,4)(-14,40)\n"
              "mid:(-14,40)(-12,40)(-12,80)\n"
              "light:(0,80)(-12,80)(-30,80)(-30,120)\n");
    // Without a length record the picture holds the drawing: twice its widest radius by its height.
    EXPECT_EQ(pane_tool_scale(t, 0, 70, 130), 2.0);
}

// Holders: ARBOR2 steps widen from the one below (the first from the cutter), ARBOR3 steps with
// a third value widen to the next diameter, and its last plain step carries a ledge.
TEST_F(ToolPictureTest, HolderStepsAndTheScaleThatHoldsThem)
{
    auto quads = [](const PaneHolder& h) {
        std::string s;
        for (const auto& q : h.steps)
            s += text(Points(q.begin(), q.end())) + "\n";
        for (const PaneStroke& l : h.ledges)
            s += "ledge " + text(l.points) + "\n";
        return s;
    };
    const ToolLook two = look("MAGAZINE 1 FLAT 10, 30\nLENGTH 80 ARBOR2 20, 30, 40, 20, 50\n", 1);
    EXPECT_EQ(quads(pane_tool_holder(two, 2.0)), "(-10,160)(10,160)(20,220)(-20,220)\n"
                                                 "(-20,220)(20,220)(40,260)(-40,260)\n");
    const ToolLook three = look("MAGAZINE 1 FLAT 10, 30\nLENGTH 80 ARBOR3 20, 30, 1, 40, 20, 0, 50\n", 1);
    EXPECT_EQ(quads(pane_tool_holder(three, 2.0)), "(-20,160)(20,160)(40,220)(-40,220)\n"
                                                   "(-40,220)(40,220)(40,260)(-40,260)\n"
                                                   "ledge (-50,260)(50,260)\n");
    // The whole tool: the holder's top at 130 and its widest part, the 50 mm ledge, fit 260 x 100
    // pixels; without the holder the 80 mm tool; the tip alone its 10 mm width.
    EXPECT_EQ(pane_tool_scale(three, 0, 110, 270), 2.0);
    EXPECT_EQ(pane_tool_scale(three, 1, 110, 270), 3.25);
    EXPECT_EQ(pane_tool_scale(three, 2, 110, 270), 10.0);
    // Without a length record the picture is three times as tall as the tool is wide.
    const ToolLook bare = look("MAGAZINE 1 FLAT 10, 30\n", 1);
    EXPECT_EQ(pane_tool_scale(bare, 0, 110, 270), 260.0 / 30.0);
}

// The picture as drawn: white outline, dotted grey where the shank is unknown, the holder
// filled grey in its light-grey outline; and a sheet of every kind of tool for a person to look
// at, in both languages.
TEST_F(ToolPictureTest, DrawnPictureOfEveryKind)
{
    g_check_switches.height_check_type = 2;
    ToolLook t = look("MAGAZINE 1 FLAT 10, 20\nLENGTH 80\n", 1);
    // 60 x 170 pixels hold the 80 mm tool at 2 pixels a millimetre: the tip at (30, 165).
    wxBitmap bitmap(60, 170);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        pane_draw_tool(dc, wxRect(0, 0, 60, 170), t, 0, 1.0, true);
    }
    const wxImage image = bitmap.ConvertToImage();
    // The toolkit smooths the dots' ends: grey is any level around the pen's 0x7F.
    auto grey = [&](int x, int y) {
        const int r = image.GetRed(x, y);
        return r > 90 && r < 140 && image.GetGreen(x, y) == r && image.GetBlue(x, y) == r;
    };
    auto white = [&](int x, int y) { return image.GetRed(x, y) == 255 && image.GetBlue(x, y) == 255; };
    int solid = 0, dots = 0, gaps = 0;
    for (int y = 126; y < 165; y++)
        solid += white(40, y);
    for (int y = 40; y < 120; y++) {
        dots += grey(40, y);
        gaps += !grey(40, y) && !white(40, y);
    }
    EXPECT_EQ(solid, 39) << "the flutes, 20 mm up the right side";
    EXPECT_GT(dots, 20) << "the shank above them, dotted";
    EXPECT_GT(gaps, 20);
    g_check_switches.height_check_type = 0;

    // The sheet: the picture of each kind, then its description, in both languages.
    const char* const kinds =
        "MAGAZINE 1 FLAT 10, 30\nLENGTH 80 ARBOR 30, 20, 40, 30\n"
        "MAGAZINE 2 BALL 10, 30\nLENGTH2 80, 40;8, 10, 12 ARBOR2 20, 30, 40, 20\n"
        "MAGAZINE 3 BULL 16, 3, 30\nLENGTH3 90, 40, 10, 10, 20, 20 ARBOR3 30, 30, 1, 40, 20, 0, 50\n"
        "MAGAZINE 4 TAPERBALL 2, 5, 40\nLENGTH 80\n"
        "MAGAZINE 5 DRILL 10, 31, 40\nLENGTH 90\n"
        "MAGAZINE 6 VERTICAL 20, 4, 30\nLENGTH 80\n"
        "MAGAZINE 7 OVALR 16, 4, 10, 2, 30\nLENGTH 80\n"
        "MAGAZINE 8 T-THROW 30, 5, 2, 1, 10\nLENGTH 60\n"
        "MAGAZINE 9 RADIUS 20, 4, 6\nLENGTH 60\n"
        "MAGAZINE 10 BULL 12, -2, 30\nLENGTH 80\n";
    // Each tool as the pane shows it, picture and columns, five to a row.
    const int n = 10, w = 360, h = 200;
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        wxImage sheet(5 * w, 2 * h);
        for (int i = 0; i < n; i++) {
            const ToolLook tool = look(kinds, i + 1);
            wxBitmap one(w, h);
            {
                wxMemoryDC dc(one);
                dc.SetBackground(*wxLIGHT_GREY_BRUSH);
                dc.Clear();
                dc.SetFont(wxFont(wxFontInfo(wxSize(0, 13))));
                const wxRect picture(5, 5, 2 * h / 3 - 10, h - 10);
                dc.SetBrush(*wxBLACK_BRUSH);
                dc.DrawRectangle(picture);
                pane_draw_tool(dc, picture, tool, 0, 1.0, false);
                ui_show_tool_description(dc, picture, tool, 1.0, false);
            }
            sheet.Paste(one.ConvertToImage(), (i % 5) * w, (i / 5) * h);
        }
        wxBitmap(sheet).SaveFile(
            (gui_shots_dir("screenshots") / (english ? "tool_kinds_en.png" : "tool_kinds_ja.png")).string(),
            wxBITMAP_TYPE_PNG);
    }
}
