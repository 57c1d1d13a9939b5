// Saving and loading the work as a person does under a window manager: the Save dialog asks before
// it replaces the file it will write, whatever part of its name was typed, and a load that fails
// leaves no extents of the work it released in the panel.
#include "wm_fixture.h"

#include "../gui_chooser.h"
#include "../gui_frame/dialogs.h"

#include "gui/gui_panel.h"
#include "work/work.h"

#include <wx/filedlg.h>

namespace {

// Work > Save as a person answers it: the first dialog takes the filter, then the name typed over
// the proposed one (or the proposed one as it stands), and Return; a dialog shown again after
// the question was answered No is cancelled. The proposed name as the first dialog showed it.
struct SaveAs {
    int filter;
    std::string typed;
    std::string shot;   // the picture of the first dialog before Return
    std::string proposed = "(no dialog)";
    int dialogs = 0;
    bool saved()
    {
        Dialogs hook;
        hook.action = [this](wxDialog* d) {
            auto* f = dynamic_cast<wxFileDialog*>(d);
            ASSERT_NE(f, nullptr);
            if (++dialogs > 1) {
                d->EndModal(wxID_CANCEL);
                return;
            }
            gui_wait_for([d] { return d->IsShownOnScreen() && !gui_chooser_name(d).empty(); }, 5000);
            proposed = gui_chooser_name(d);
            f->SetFilterIndex(filter);
            if (!typed.empty())
                f->SetFilename(wxString::FromUTF8(typed));
            const std::string name = typed.empty() ? proposed : typed;
            gui_wait_for([&] { return gui_chooser_name(d) == name; }, 3000);
            gui_pump(300);
            wm_shoot(shot);
            wxUIActionSimulator().Char(WXK_RETURN);
        };
        return frame_command(ID_WORK_SAVE, 0) == CMD_DONE;
    }
};

const char KEEP[] = "KEEP";

// The names in the folder, sorted.
std::vector<std::string> listing()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A stock loaded from stockA.zev, then Work > Save: the dialog proposes "stockA"; Return, a name
// typed without its suffix, the STL filter with a bare name and a name typed whole each ask once
// before the file that the save writes is replaced. No keeps the file and shows the dialog again;
// Yes replaces it, under the loaded file's suffix case, and makes no other file.
TEST_F(WmTest, SaveAsksBeforeItReplacesTheFileItWrites)
{
    const char* title[2] = {"形状データを保存", "Save Work"};
    for (bool english : {false, true}) {
        start({}, english);
        boxes_->Stop();
        define_stock();
        ASSERT_EQ(cmd_work_save_as((dir_ / "stockA.zev").c_str(), 1), CMD_DONE);
        frame_drop_files({(dir_ / "stockA.zev").string()});
        gui_pump(300);
        ASSERT_EQ(std::string(g_work_path), (dir_ / "stockA.zev").string());
        const struct {
            int filter;
            const char* typed;
            const char* written;
        } cases[] = {
            {0, "", "stockA.zev"},
            {0, "stockB", "stockB.zev"},
            {1, "target", "target.stl"},
            {0, "stockB.zev", "stockB.zev"},
        };
        for (const auto& c : cases) {
            for (const char* name : {"stockA.zev", "stockB.zev", "target.stl"})
                put(name, KEEP);
            const std::vector<std::string> before = listing();
            const std::string folder = dir_.string();
            const std::string question =
                english ? std::string("A file named “") + c.written + "” already exists.  Do you want to replace it?\n\n"
                              "The file already exists in “" + folder + "”.  Replacing it will overwrite its contents."
                        : std::string("“") + c.written + "”はすでに存在します。上書きしますか?\n\n“" + folder +
                              "”にファイルがすでに存在します。すべての内容を上書きします。";
            // No: the file stays, the dialog comes again.
            {
                const std::string shot = std::to_string(&c - cases) + (english ? "_en.png" : "_ja.png");
                BoxShooter no("save_question_" + shot, {}, wxID_NO);
                SaveAs save{c.filter, c.typed, "save_dialog_" + shot};
                EXPECT_FALSE(save.saved()) << c.written;
                EXPECT_EQ(no.shown, 1) << c.written;
                EXPECT_EQ(no.message, question) << c.written;
                EXPECT_EQ(no.title, title[english]) << c.written;
                EXPECT_EQ(save.dialogs, 2) << c.written;
                // The toolkit may have put the filter's suffix to it by the time it shows.
                if (!*c.typed) {
                    EXPECT_TRUE(save.proposed == "stockA" || save.proposed == "stockA.zev") << save.proposed;
                }
                EXPECT_TRUE(get(c.written) == KEEP) << c.written;
            }
            // Yes: replaced by the work, nothing else written.
            {
                BoxShooter yes("save_question_yes.png", {}, wxID_YES);
                SaveAs save{c.filter, c.typed, "save_dialog_yes.png"};
                EXPECT_TRUE(save.saved()) << c.written;
                EXPECT_EQ(yes.shown, 1) << c.written;
                EXPECT_EQ(save.dialogs, 1) << c.written;
                EXPECT_TRUE(get(c.written).size() > 100) << c.written;
            }
            EXPECT_EQ(listing(), before) << c.written;
        }
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// A stock file cut short, then an STL whose vertex is no number, loaded over a box stock through
// Work > Load: the box is released and the panel's six extent cells say so at once, as a full
// repaint draws them, with no resizing of the window.
TEST_F(WmTest, AFailedLoadLeavesNoExtentsInThePanel)
{
    for (bool english : {false, true}) {
        start({}, english);
        define_stock();
        ASSERT_EQ(cmd_work_save_as((dir_ / "stockB.zev").c_str(), 1), CMD_DONE);
        const std::string stock = get("stockB.zev");
        put("broken.zev", stock.substr(0, stock.size() / 2));
        put("broken.stl", "solid box\nfacet normal 0 0 1\nouter loop\nvertex abc 10 0\nvertex 0 10 0\n"
                          "vertex 0 0 0\nendloop\nendfacet\nendsolid box\n");
        for (const char* file : {"broken.zev", "broken.stl"}) {
            // The box's extents in the panel.
            define_stock();
            gui_panel_draw_group(PANE_INFO);
            gui_pump(300);
            Dialogs hook;
            hook.action = [this, file](wxDialog* d) {
                // The STL stock's read settings, as they stand.
                auto* f = dynamic_cast<wxFileDialog*>(d);
                if (!f) {
                    press_ok(d);
                    return;
                }
                const std::string path = (dir_ / file).string();
                f->SetPath(wxString::FromUTF8(path));
                gui_wait_for([&] { return f->GetPath().utf8_string() == path; }, 3000);
                d->EndModal(wxID_OK);
            };
            EXPECT_EQ(frame_command(ID_WORK_LOAD, 0), CMD_FAILED) << file;
            EXPECT_EQ(take_boxes().size(), 1u) << file;
            EXPECT_EQ(g_work_defined, 0) << file;
            gui_pump(500);
            wm_shoot(std::string("panel_after_failed_load_") + (std::strchr(file, 'z') ? "zev_" : "stl_") +
                     (english ? "en.png" : "ja.png"));
            // As a resize draws it: the whole panel from the state.
            EXPECT_TRUE(drawn_up_to_date(panel_cells(64, 76), [] { gui_panel_draw_group(PANE_INFO); }))
                << file;
        }
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}
