// The tool display pane: the magazine's pots around the ready pot, the picture of the current
// tool and its texts in both languages, turning the magazine by clicks, the wheel and "1-st",
// the zoom of the picture and the change of tools by a click on the ready pot.
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "ext/script_state.h"
#include "gui/gui_cmd.h"
#include "gui/pane_tool.h"
#include "gui_dlg/driver.h"
#include "gui_dlg/fixture.h"
#include "gui_env.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"
#include "defs/lang.h"
#include "defs/shell_state.h"
#include "defs/run_state.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace {

class ToolPaneTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        load_demo_definitions();
        g_cur_tool_no = 1;
        tool_select(1, g_work_pitch);
        g_ready_tool_no = g_next_tool_no = 1;
        if (!pane_tool_window())
            gui_cmd_run(ID_TOOL_PANE, 0);
        ASSERT_NE(pane_tool_window(), nullptr);
        pane_tool_window()->Move(0, 0);
        gui_wait_for([] { return pane_tool_window()->IsShownOnScreen(); }, 3000);
        gui_pump(50);
    }
    void TearDown() override
    {
        if (pane_tool_window())
            gui_cmd_run(ID_TOOL_PANE, 0);
        g_english_ui = 0;
        DialogTest::TearDown();
    }
    wxDialog* pane() { return static_cast<wxDialog*>(pane_tool_window()); }
    void repaint()
    {
        pane()->Refresh();
        pane()->Update();
        for (int i = 0; i < 3; i++) {
            wxTheApp->Yield(true);
            gui_pump(15);
        }
    }
    // What the pane shows.
    wxImage picture()
    {
        const wxSize size = pane()->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        {
            wxMemoryDC mem(bitmap);
            wxClientDC from(pane());
            mem.Blit(0, 0, size.x, size.y, &from, 0, 0);
        }
        return bitmap.ConvertToImage();
    }
    void click(int x, int y)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(x, y));
        down.SetEventObject(pane());
        pane()->ProcessWindowEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(wxPoint(x, y));
        up.SetEventObject(pane());
        pane()->ProcessWindowEvent(up);
    }
    void wheel(int rotation)
    {
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelRotation = rotation;
        e.m_wheelDelta = 120;
        e.SetEventObject(pane());
        pane()->ProcessWindowEvent(e);
    }
};

}  // namespace

TEST_F(ToolPaneTest, PotsFollowTheReadyPotAroundTheMagazine)
{
    ASSERT_EQ(g_magazine_top, 11);
    g_ready_tool_no = 1;
    // The upper row shows 7..11 from the right, pot 5 the ready tool, the lower row 2..6.
    const int want[11] = {7, 8, 9, 10, 11, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(pane_pot_tool(i), want[i]) << i;
    wheel(-360);
    EXPECT_EQ(pane_ready_pot(), 9);
    EXPECT_EQ(g_next_tool_no, 9) << "the turn is the tool a following M6 loads";
    wheel(60);
    EXPECT_EQ(pane_ready_pot(), 10);
    wheel(240);
    EXPECT_EQ(pane_ready_pot(), 1);
    // A click on pot 0 turns five steps back, on pot 10 five steps on.
    const wxSize c = pane()->GetClientSize();
    const int s = c.x / 11 + 1;
    click(c.x - s - 3 + s / 2, 20);
    EXPECT_EQ(pane_ready_pot(), 7);
    click(c.x - s - 3 + s / 2, c.y - 20);
    EXPECT_EQ(pane_ready_pot(), 1);
    // "1-st" from pot 9 goes on through 10 and 11 to 1; from pot 3 back through 2.
    pane_set_ready_pot(9);
    wxCommandEvent first(wxEVT_BUTTON, 1016);
    pane()->FindWindow(1016)->ProcessWindowEvent(first);
    EXPECT_EQ(pane_ready_pot(), 1);
    EXPECT_EQ(g_next_tool_no, 1);
}

TEST_F(ToolPaneTest, ReadyPotChangesTheToolAndThePictureZooms)
{
    g_ready_tool_no = 2;
    repaint();
    EXPECT_EQ(g_pane_ready_drawn, 2);
    const wxSize c = pane()->GetClientSize();
    const int s = c.x / 11 + 1;
    const int ready_x = c.x - s - 3 - 4 * s - s + s / 2;
    click(ready_x, c.y / 2);
    EXPECT_EQ(g_cur_tool_no, 2);
    EXPECT_EQ(g_cur_tool.type, TOOL_BALL);
    // The ready tool is current now: clicking again changes nothing.
    click(ready_x, c.y / 2);
    EXPECT_EQ(g_cur_tool_no, 2);
    // The picture steps through the zoom states.
    EXPECT_EQ(g_tool_pane_zoom, 0);
    click(20, 20);
    EXPECT_EQ(g_tool_pane_zoom, 1);
    click(20, 20);
    click(20, 20);
    EXPECT_EQ(g_tool_pane_zoom, 0);
    // During a run the pane leaves the magazine alone.
    g_run_mode = 1;
    wheel(120);
    click(20, 20);
    g_run_mode = 0;
    EXPECT_EQ(pane_ready_pot(), 2);
    EXPECT_EQ(g_tool_pane_zoom, 0);
}

TEST_F(ToolPaneTest, PictureAndTextsInBothLanguages)
{
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        repaint();
        const std::string title = pane()->GetTitle().utf8_string();
        const std::string want = std::string("flat 10") +
                                 (english ? "(Arbor Exists) in " : "(保持具定義有り) 工具設定ファイル=") +
                                 g_ttl_path + (english ? " Move Pitch=1.00" : " 移動ピッチ=1.00");
        EXPECT_EQ(title, want);
        EXPECT_EQ(pane_dim_label(0), english ? "Dia " : "直径");
        EXPECT_EQ(pane_dim_label(7), english ? "Len " : "突出");
        EXPECT_EQ(pane_dim_label(13), "ARad");
        screenshot(pane(), english ? "tool_pane_en" : "tool_pane_ja");
    }
    // The picture: the tool's white outline on black, centred in the left third.
    const wxSize c = pane()->GetClientSize();
    const wxImage shown = picture();
    int white = 0, black = 0;
    for (int y = 5; y < c.y - 5; y++)
        for (int x = 5; x < (2 * c.y) / 3 - 5; x++) {
            const int r = shown.GetRed(x, y), g = shown.GetGreen(x, y), b = shown.GetBlue(x, y);
            white += r == 255 && g == 255 && b == 255;
            black += r == 0 && g == 0 && b == 0;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, white);
}

namespace {

// The box around the pixels of one text colour in a rectangle of a picture (empty when none):
// each channel of the colour full (1) or off (0), the text's smoothed edges included.
wxRect colour_box(const wxImage& image, const wxRect& in, int r, int g, int b)
{
    auto like = [](int channel, int on) { return on ? channel > 150 : channel < 90; };
    wxRect box;
    for (int y = in.y; y < in.GetBottom() + 1; y++)
        for (int x = in.x; x < in.GetRight() + 1; x++)
            if (like(image.GetRed(x, y), r) && like(image.GetGreen(x, y), g) && like(image.GetBlue(x, y), b))
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    return box;
}

}  // namespace

// The pane's texts follow the panel font of -F, and in every pot the diameter (yellow), the
// length (magenta), "Ready" (red) and the tool number (cyan) keep apart, whatever its height.
TEST_F(ToolPaneTest, PotTextsKeepApartInThePanelFont)
{
    const int32_t saved = g_panel_font_height;
    for (int height : {0, 20}) {
        g_panel_font_height = height;
        gui_cmd_run(ID_TOOL_PANE, 0);
        gui_cmd_run(ID_TOOL_PANE, 0);
        ASSERT_NE(pane_tool_window(), nullptr);
        pane()->Move(0, 0);
        gui_wait_for([this] { return pane()->IsShownOnScreen(); }, 3000);
        // The toolkit keeps a font's height in points: a pixel either way.
        EXPECT_NEAR(pane()->GetFont().GetPixelSize().y, height ? height : 13, 1);
        // Tool 2 waits in the ready pot beside tool 1 in the spindle; tool 3 follows it.
        g_ready_tool_no = 2;
        repaint();
        const wxImage shown = picture();
        const wxSize c = pane()->GetClientSize();
        const int s = c.x / 11 + 1;
        // The ready pot and the lower row's first pot (tool 3).
        const wxRect ready(c.x - s - 3 - 5 * s, c.y / 2 - (c.y / 2 - c.y / 12 - 5) / 2,
                           s - 2, c.y / 2 - c.y / 12 - 5);
        const wxRect lower(c.x - s - 3 - 4 * s, c.y / 2 + c.y / 12, s - 2, c.y / 2 - c.y / 12 - 5);
        for (const wxRect& pot : {ready, lower}) {
            const wxRect boxes[] = {colour_box(shown, pot, 1, 1, 0), colour_box(shown, pot, 1, 0, 1),
                                    colour_box(shown, pot, 1, 0, 0), colour_box(shown, pot, 0, 1, 1)};
            for (int a = 0; a < 4; a++)
                for (int b = a + 1; b < 4; b++)
                    EXPECT_FALSE(boxes[a].Intersects(boxes[b]))
                        << "font " << height << ", texts " << a << " and " << b << " in the pot at " << pot.x
                        << "," << pot.y;
            // The diameter, the length and the number are there in every pot that holds a tool.
            EXPECT_FALSE(boxes[0].IsEmpty());
            EXPECT_FALSE(boxes[1].IsEmpty());
            EXPECT_FALSE(boxes[3].IsEmpty());
        }
        EXPECT_FALSE(colour_box(shown, ready, 1, 0, 0).IsEmpty()) << "Ready";
        screenshot(pane(), height ? "tool_pane_font20" : "tool_pane_font13");
    }
    g_panel_font_height = saved;
}

// The saved alarm move's marks are red plus marks on the picture of its tool, each at its radius
// and height scaled as the tool is (from the axis at the middle, up from the tip 5 pixels above
// the bottom); a picture of another tool has none.
TEST_F(ToolPaneTest, AlarmMarksAreRedPlusesOnThePictureOfTheirTool)
{
    const AlarmMarks marks{2, {4.0, 5.0}, {0.0, 30.0}};
    const wxSize c = pane()->GetClientSize();
    const wxRect frame(wxPoint(5, 5), wxPoint((2 * c.y) / 3 - 5 - 1, c.y - 5 - 1));
    const double k = pane_tool_scale(pane_look_current(), 0, frame.width, frame.height);
    ASSERT_GT(k, 0.0);
    const wxPoint origin(frame.x + frame.width / 2, frame.GetBottom() + 1 - 5);
    auto red = [](const wxImage& image, wxPoint p) {
        return image.GetRed(p.x, p.y) == 255 && image.GetGreen(p.x, p.y) == 0 && image.GetBlue(p.x, p.y) == 0;
    };
    for (int32_t tool : {1, 2}) {
        SCOPED_TRACE(tool);
        sim_record_set_tool(tool, marks);
        repaint();
        const wxImage shown = picture();
        for (int i = 0; i < 2; i++) {
            const wxPoint at(origin.x + int(marks.radius[i] * k + 0.5), origin.y - int(marks.height[i] * k + 0.5));
            for (const wxPoint d : {wxPoint(0, 0), wxPoint(-1, 0), wxPoint(1, 0), wxPoint(0, -1), wxPoint(0, 1)})
                EXPECT_EQ(red(shown, at + d), tool == 1) << "mark " << i << " at " << (at + d).x << "," << (at + d).y;
        }
        if (tool == 1)
            screenshot(pane(), "tool_pane_alarm_marks");
    }
    sim_record_set_tool(-1, AlarmMarks{});
}
