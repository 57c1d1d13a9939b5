// The information panel and the docked panes speak the language in use and only it: every cell
// of the panel in its states (no stock and a stock, each coordinate display and stop mode, the
// frames of the measured point and the extents, a measuring click that misses and one that
// hits), the tool pane's caption, buttons and dimension labels, and the command menu.
#include "gui_frame/frame_fixture.h"
#include "gui_frame/panel_record.h"
#include "gui_lang.h"
#include "gui_panel/picture.h"

#include "defs/ctl.h"
#include "defs/tool.h"
#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"
#include "shell/pane_info.h"
#include "view/pick.h"
#include "view/view_nav.h"

namespace {

class PanelLanguage : public FrameTest {
protected:
    // Every cell text of the panel's groups as they stand now (UTF-8).
    static std::vector<std::string> panel_texts()
    {
        PaneCells cells;
        for (auto fill : {pane_cells_coord_mode, pane_cells_jog, pane_cells_axis_values,
                          pane_cells_buttons, pane_cells_stop_mode, pane_cells_axis_letters,
                          pane_cells_measure_labels, pane_cells_measured_point, pane_cells_measure,
                          pane_cells_work_heading, pane_cells_extent_labels,
                          pane_cells_work_extents})
            fill(cells);
        pane_cells_positions(1, cells);
        std::vector<std::string> out;
        for (const PaneCellText& c : cells)
            out.push_back(enc_to_utf8(c.text.c_str()));
        return out;
    }

    // The panel in every mode its buttons step through.
    static std::vector<std::string> panel_texts_in_every_mode()
    {
        std::vector<std::string> out;
        for (int coord = 0; coord < 3; coord++)
            for (int stop = 0; stop < 5; stop++)
                for (int frame = 0; frame < 2; frame++) {
                    g_coord_disp_mode = coord;
                    g_stop_mode = stop;
                    g_measure_in_work = g_extents_in_work = frame;
                    for (std::string& t : panel_texts())
                        out.push_back(std::move(t));
                }
        g_coord_disp_mode = 0;
        g_stop_mode = 1;
        g_measure_in_work = g_extents_in_work = 0;
        return out;
    }

    // The texts the panel was asked to draw into single cells (the measuring click's message).
    static std::vector<std::string> drawn_cells()
    {
        std::vector<std::string> out;
        std::lock_guard<std::mutex> guard(s_drawn.lock);
        for (const std::string& call : s_drawn.calls)
            if (call.rfind("cell ", 0) == 0)
                out.push_back(enc_to_utf8(call.substr(call.find(' ', 5) + 1).c_str()));
        return out;
    }
};

}  // namespace

TEST_F(PanelLanguage, ThePanelAndThePanesSpeakOnlyTheLanguageInUse)
{
    put("velmor.ini", get("velmor.ini") + "\n[Save]\nVIEW_P=1\nVIEW_T=1\n");
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        g_main_frame->SetSize(1200, 800);
        ASSERT_TRUE(gui_wait_for([] { return cmd_menu_window() && pane_tool_window(); }, 5000));
        std::vector<std::pair<std::string, std::string>> texts;  // where, text
        auto take = [&texts](const std::string& where, const std::vector<std::string>& from) {
            for (const std::string& t : from)
                texts.emplace_back(where, t);
        };
        take("panel without a stock", panel_texts_in_every_mode());
        {
            RecordedPanel recorded;
            frame_command(250, 0);
            // The view's corner shows no stock: the click measures nothing.
            click_view(wxPoint(2, 2));
            define_stock();
            gui_pump(200);
            bool hit = false;
            const wxSize size = g_main_frame->view->GetClientSize();
            for (int y = size.y / 4; y < size.y && !hit; y += size.y / 16)
                for (int x = size.x / 4; x < size.x && !hit; x += size.x / 16)
                    if (view_pick_driver(x, y, 0)) {
                        click_view(wxPoint(x + 1, y + 1));
                        hit = g_measure_count > 0;
                    }
            EXPECT_TRUE(hit) << "no point of the stock measured";
            take("panel cell", drawn_cells());
            save_window_picture(g_main_frame->client,
                                english ? "panel_language_en" : "panel_language_ja");
        }
        take("panel with a stock", panel_texts_in_every_mode());
        take("tool pane", gui_window_texts(pane_tool_window()));
        for (int i = 0; i < 25; i++)
            texts.emplace_back("tool pane label", pane_dim_label(i));
        take("command menu", gui_window_texts(cmd_menu_window()));
        // The tool table's name for its tool and the table's file are names; the dimension
        // labels that both languages share are the abbreviations of the tool's parameters.
        std::vector<std::string> names = {enc_to_utf8(g_ttl_path),
                                          g_cur_tool.name ? enc_to_utf8(g_cur_tool.name) : ""};
        for (const char* shared : {"TopR", "Cp-w", "Tp-L", "ARad", "BRad", "Aang", "Bang"})
            names.push_back(shared);
        for (const auto& [where, text] : texts)
            for (const std::string& w : foreign_words(text, english, names))
                ADD_FAILURE() << where << (english ? " English" : " Japanese") << ": \"" << text
                              << "\" holds \"" << w << "\"";
        const wxImage screen = gui_read_screen(g_main_frame->GetScreenRect());
        const fs::path file = gui_shots_dir("gui_pan_shots") /
                              (english ? "window_language_en.png" : "window_language_ja.png");
        EXPECT_TRUE(screen.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
        close_window();
        fs::remove(dir_ / "velmor5000.mes");
    }
}
