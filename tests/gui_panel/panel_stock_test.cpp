// A new stock starts without the picks of the old one: the NC-line bar shows the program again
// and the measured points, their results and the red mark of the last pick are gone, whether
// the stock is made by a work dialog or loaded from a file.
#include "gui_frame/frame_fixture.h"
#include "gui_panel/picture.h"

#include "plat/ui.h"
#include "shell/pane_hooks.h"
#include "view/fixed_gl.h"
#include "view/pick.h"
#include "view/view_input.h"
#include "view/view_nav.h"

#include <wx/modalhook.h>

#include <algorithm>

namespace {

// Confirms each work dialog the command shows, as OK does.
class ConfirmDialogs : public wxModalDialogHook {
public:
    ConfirmDialogs() { Register(); }
    ~ConfirmDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* d) override
    {
        if (dynamic_cast<wxGenericMessageDialog*>(d))
            return wxID_NONE;
        d->CallAfter([d] {
            wxWindow* ok = d->FindWindow(wxID_OK);
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(press);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class NewStock : public FrameTest {
protected:
    // A point of the view where the pick finds a surface that a line of the program cut.
    static wxPoint cut_point()
    {
        const wxSize size = g_main_frame->view->GetClientSize();
        for (int y = size.y / 8; y < size.y; y += size.y / 16)
            for (int x = size.x / 8; x < size.x; x += size.x / 16)
                if (view_pick_driver(x, y, 0) && g_picked_line_no > 0)
                    return wxPoint(x, y);
        return wxPoint(-1, -1);
    }

    // Pixels of the picked line's number (red or yellow) in the NC-line label.
    static int number_pixels()
    {
        const wxImage image = window_picture(g_main_frame->client);
        const PanelCell& label = g_panel_cells[0];
        int n = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                n += image.GetRed(x, y) > 200 && image.GetBlue(x, y) < 80;
        return n;
    }

    // Cuts the demo part into the stock and finds a point of the view on a cut surface.
    static wxPoint cut_stock()
    {
        define_stock();
        select_nc("part.nc");
        frame_command(ID_RUN_RESULT, 0);
        EXPECT_TRUE(wait_run_end());
        gui_pump(200);
        return cut_point();
    }

    // The NC-line bar as the panel shows it.
    static wxImage nc_bar()
    {
        const PanelCell& c = g_panel_cells[1];
        return window_picture(g_main_frame->client)
            .GetSubImage(wxRect(g_panel_cells[0].left, c.top, c.right - g_panel_cells[0].left,
                                c.bottom - c.top));
    }

    // Nothing of the picks is left after the new stock: the bar shows what its state shows when
    // drawn anew (the program, or the line the last run showed), no point is measured and none
    // is marked.
    void expect_forgotten(const std::string& how, int state)
    {
        gui_pump(200);
        EXPECT_EQ(g_panel_nc_state.load(), state) << how;
        EXPECT_EQ(g_picked_line_no, 0) << how;
        EXPECT_EQ(g_measure_count, 0) << how;
        EXPECT_EQ(g_points_option, 0) << how;
        for (double r : g_measure_results)
            EXPECT_EQ(r, 0.0) << how;
        EXPECT_EQ(number_pixels(), 0) << how;
        const wxImage bar = nc_bar();
        ui_panel_draw_group(PANE_NC_LINE);
        gui_pump(200);
        const wxImage redrawn = nc_bar();
        EXPECT_TRUE(bar.GetWidth() == redrawn.GetWidth() &&
                    std::equal(bar.GetData(), bar.GetData() + 3 * bar.GetWidth() * bar.GetHeight(),
                               redrawn.GetData()))
            << how << ": the bar still shows what was picked or measured";
    }
};

}  // namespace

TEST_F(NewStock, ClearsTheLastPickAndMeasure)
{
    for (bool english : {false, true}) {
        start({}, english);
        g_main_frame->SetSize(1200, 800);
        const std::string lang = english ? "_en" : "_ja";

        // The line that cut a point picked: its number in red beside its text, the point marked.
        wxPoint at = cut_stock();
        ASSERT_GE(at.x, 0) << "no cut surface in the view";
        frame_command(254, 0);
        click_view(at);
        ASSERT_EQ(g_panel_nc_state.load(), 6);
        ASSERT_GT(g_picked_line_no, 0);
        ASSERT_GT(g_points_option, 0);
        ASSERT_GT(number_pixels(), 0);
        save_window_picture(g_main_frame->client, "stock_line_picked" + lang);
        {
            // Work > Define by 2 Points > OK.
            ConfirmDialogs ok;
            EXPECT_EQ(frame_command(ID_WORK_TWO_POINTS, 0), CMD_DONE);
        }
        expect_forgotten("a stock by two points", 1);
        save_window_picture(g_main_frame->client, "stock_new" + lang);

        // Two points measured, then a stock file dropped on the window.
        const std::string zev = (dir_ / "stock.zev").string();
        ASSERT_EQ(cmd_work_save_as(zev.c_str(), 1), CMD_DONE);
        at = cut_stock();
        ASSERT_GE(at.x, 0) << "no cut surface in the view";
        frame_command(250, 0);
        click_view(at);
        click_view(at + wxPoint(12, 8));
        ASSERT_GE(g_measure_count, 1);
        ASSERT_GT(g_points_option, 0);
        save_window_picture(g_main_frame->client, "stock_measured" + lang);
        frame_drop_files({zev});
        expect_forgotten("a loaded stock", 2);
        save_window_picture(g_main_frame->client, "stock_loaded" + lang);
        close_window();
        fs::remove(dir_ / "velmor5000.mes");
    }
}
