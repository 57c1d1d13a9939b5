// What the other window modules plug into: the settings dialogs opened from the main window's
// menus as a person clicks them, owned by the main window, and a panel module that takes over
// the panel's drawing and clicks from the frame.
#include "frame_fixture.h"

#include "gui/gui_panel.h"
#include "plat/ui.h"

#include <wx/dialog.h>

#include <mutex>
#include <thread>

namespace {

// Closes the first modal dialog other than a message box that opens while it lives, with Cancel,
// and keeps its title and owner.
class DialogCloser : public wxTimer {
public:
    std::string title;
    wxWindow* parent = nullptr;
    int seen = 0;
    DialogCloser() { Start(10); }
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (d && d->IsModal() && !dynamic_cast<wxGenericMessageDialog*>(w)) {
                title = d->GetTitle().utf8_string();
                parent = d->GetParent();
                seen++;
                d->EndModal(wxID_CANCEL);
            }
        }
    }
};

// A menu item clicked: the menu event of the main window.
void click(int id)
{
    wxCommandEvent event(wxEVT_MENU, menu_wx_id(id));
    event.SetEventObject(g_main_frame);
    g_main_frame->GetEventHandler()->ProcessEvent(event);
}

TEST_F(FrameTest, SettingsMenusOpenTheirDialogsOwnedByTheMainWindow)
{
    for (int english = 0; english <= 1; english++) {
        start({}, english != 0);
        define_stock();
        // Options, display, offsets, work transformations and the version: one item of each
        // dialog module, the work items usable with a stock.
        const int items[] = {ID_VERSION,       ID_PITCH,       ID_CUT_CHECKS, ID_STRUCT_CHECKS,
                             ID_MOVIE,         ID_BLOCK_SKIP,  ID_ZOOM_RATE,  ID_STARTUP_STATE,
                             ID_DISPLAY_ONOFF, ID_DISCOLOR,    ID_D_OFFSETS,  ID_H_OFFSETS,
                             ID_WORK_COORDS,   ID_WORK_MOVE,   ID_WORK_ROTATE, ID_WORK_OFFSET,
                             ID_WORK_XYZ_CUT,  122,            128};
        for (int id : items) {
            // Zoom rate, discolouration, the pane settings and the tool parameters have no menu
            // item: the command menu, keys and scripts send them on the same road.
            const bool item = id != ID_ZOOM_RATE && id != ID_DISCOLOR && id != 122 && id != 128;
            DialogCloser closer;
            if (item) {
                ASSERT_TRUE(enabled(id)) << id;
                click(id);
            } else {
                EXPECT_EQ(g_main_frame->GetMenuBar()->FindItem(menu_wx_id(id)), nullptr) << id;
                frame_command(id, 0);
            }
            gui_pump(20);
            EXPECT_EQ(closer.seen, 1) << id;
            EXPECT_FALSE(closer.title.empty()) << id;
            EXPECT_EQ(closer.parent, g_main_frame) << id;
        }
        EXPECT_TRUE(take_boxes().empty());
        close_window();
    }
}

// The panel module records what it is asked to draw and which clicks it gets.
struct PanelRecord {
    std::mutex lock;
    std::vector<std::string> calls;
    bool off_gui_thread = false;
} s_record;

void note(const std::string& call)
{
    std::lock_guard<std::mutex> guard(s_record.lock);
    if (!wxThread::IsMain())
        s_record.off_gui_thread = true;
    s_record.calls.push_back(call);
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> guard(s_record.lock);
    return s_record.calls;
}

void forget_calls()
{
    std::lock_guard<std::mutex> guard(s_record.lock);
    s_record.calls.clear();
}

// The test's module installed while it lives; the information panel afterwards.
struct Installed {
    explicit Installed(const GuiPanelOps* ops) { gui_panel_install(ops); }
    ~Installed() { gui_panel_install(nullptr); }
};

const GuiPanelOps s_test_panel = {
    [](wxDC&, int group) { note("group " + std::to_string(group)); },
    [](wxDC&, int cell, const char* text, int style) {
        note("cell " + std::to_string(cell) + " " + text + " " + std::to_string(style));
    },
    [](const wxMouseEvent& e) {
        if (!e.LeftDown())
            return 0;
        note("click " + std::to_string(e.GetX()) + "," + std::to_string(e.GetY()) +
             (e.GetEventObject() == g_main_frame->client ? " client" : " elsewhere"));
        return 1;
    },
};

TEST_F(FrameTest, PanelModuleDrawsRequestsOfAnyThreadOnTheGuiThreadAndTakesTheClicks)
{
    Installed installed(&s_test_panel);
    start();
    ASSERT_TRUE(gui_wait_for([] { return !calls().empty(); }, 2000));
    // The first picture of the panel is all of it.
    EXPECT_EQ(calls().front(), "group " + std::to_string(PANE_INFO));
    forget_calls();
    // A fast run asks for the NC line after every block: the requests waiting for one paint
    // draw it once.
    std::thread worker([] {
        ui_panel_draw_group(PANE_POSITIONS);
        ui_panel_draw_cell(10, "\tSTOP", PANE_RAISED);
        for (int block = 0; block < 1000; block++)
            ui_panel_draw_group(PANE_NC_LINE);
    });
    worker.join();
    ASSERT_TRUE(gui_wait_for([] { return calls().size() >= 3; }, 2000));
    const std::vector<std::string> expected = {
        "group " + std::to_string(PANE_POSITIONS),
        "cell 10 \tSTOP " + std::to_string(PANE_RAISED),
        "group " + std::to_string(PANE_NC_LINE)};
    gui_pump(50);
    EXPECT_EQ(calls(), expected);
    EXPECT_FALSE(s_record.off_gui_thread);

    forget_calls();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 20;
    down.m_y = 30;
    down.m_leftDown = true;
    down.SetEventObject(g_main_frame->client);
    g_main_frame->client->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(calls(), std::vector<std::string>{"click 20,30 client"});

    // The information panel again: nothing reaches the module any more.
    gui_panel_install(nullptr);
    forget_calls();
    ui_panel_draw_group(PANE_INFO);
    gui_pump(50);
    EXPECT_TRUE(calls().empty());
}

}  // namespace
