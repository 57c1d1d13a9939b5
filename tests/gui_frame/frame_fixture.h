// The windowed program started as a person starts it, in a folder of its own with the default
// definitions that come with it, and closed again after each test; helpers to read what a person
// sees (caption, status bar, menus, message boxes) and what the program writes to stderr, and to
// wait for runs.
#pragma once

#include "gui/frame.h"
#include "gui/gui_app.h"
#include "gui/gui_frame.h"
#include "gui_env.h"

#include "defs/lang.h"
#include "defs/log.h"
#include "defs/panel_cells.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "sim/run_control.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

const std::string RES = std::string(VELMOR_TEST_DATA) + "/../../res/";

// A short program of the demo part: pocket, contour with arcs, drilling, two tool changes.
const std::string DEMO_NC = std::string(VELMOR_TEST_DATA) + "/../../examples/demo/demo.nc";

// Zigzags over the stock of define_stock one millimetre deep, after the lines given: long enough
// to act on while it cuts.
inline std::string zigzag(int lines, const std::string& head = "")
{
    std::string nc = "%\nO0002\nG90 G54 G17\n" + head + "T1 M06\nS3000 M03\nG00 X5. Y5. Z10.\n"
                     "G01 Z-1. F2000\n";
    char buf[64];
    for (int i = 0; i < lines; i++) {
        std::snprintf(buf, sizeof buf, "X%d. Y%d.\n", i % 2 ? 5 : 95, 5 + (i * 70) / lines);
        nc += buf;
    }
    return nc + "G00 Z10.\nM30\n%\n";
}

// Keeps what the program writes to its standard error while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const fs::path& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        restore();
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

// Closes every message box that opens while it lives (a person clicking its first button) and
// keeps what the boxes said.
class BoxCloser : public wxTimer {
public:
    struct Box {
        std::string title;
        std::string message;
    };
    std::vector<Box> boxes;
    int answer;
    explicit BoxCloser(int answer_ = wxID_OK) : answer(answer_) { Start(10); }
    // Only the newest box, whose modal loop is the innermost: ending an outer box's loop from
    // inside an inner one can leave the outer loop running with its box already answered.
    void Notify() override
    {
        for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(*it);
            if (box && box->IsModal()) {
                boxes.push_back({box->GetTitle().utf8_str().data(),
                                 box->GetMessage().utf8_str().data()});
                box->EndModal(answer);
                return;
            }
        }
    }
};

// A rapid into the demo stock: one crash of the kind every check records.
inline constexpr char RAPID_INTO_WORK[] =
    "%\nO0001\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\n"
    "G00 Z-5.\nG01 X60. F100\nM30\n%\n";

class FrameTest : public ::testing::Test {
protected:
    fs::path dir_;
    fs::path saved_cwd_;
    // Every message box is answered (its first button) and kept; a test takes the boxes it
    // expects, and any other box fails it at the end.
    std::unique_ptr<BoxCloser> boxes_;

    void SetUp() override
    {
        static int n = 0;
        saved_cwd_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("velmor_gui_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* f : {"velmor.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"})
            fs::copy_file(RES + f, dir_ / f);
        fs::copy_file(DEMO_NC, dir_ / "part.nc");
        fs::current_path(dir_);
    }

    void TearDown() override
    {
        close_window();
        if (boxes_) {
            for (const BoxCloser::Box& b : boxes_->boxes)
                ADD_FAILURE() << "unexpected message box: " << b.title << ": " << b.message;
            boxes_.reset();
        }
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }

    // The boxes shown so far, taken out of the unexpected ones.
    std::vector<BoxCloser::Box> take_boxes()
    {
        std::vector<BoxCloser::Box> out;
        if (boxes_)
            out.swap(boxes_->boxes);
        return out;
    }

    void put(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    std::string get(const std::string& name)
    {
        std::ifstream f(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Starts the program with these command-line words; English texts with the message file.
    void start(const std::vector<std::string>& args = {}, bool english = false)
    {
        if (english)
            fs::copy_file(RES + "velmor5000.mes", dir_ / "velmor5000.mes");
        if (!boxes_)
            boxes_ = std::make_unique<BoxCloser>();
        // A fresh process: no definition file named yet, Japanese until the message file.
        g_ttl_path[0] = g_ctl_path[0] = g_mtl_path[0] = g_nc_path[0] = 0;
        g_work_pitch = g_move_pitch = 0.0;
        g_nc_selected = g_english_ui = g_gui_open_documents = 0;
        g_exit_requested = g_job_failed = 0;
        gui_app_start_up(args);
        ASSERT_TRUE(gui_app_create_window(1));
        ASSERT_TRUE(gui_wait_for([] { return g_main_frame && g_main_frame->IsShown(); }, 5000));
        gui_pump(100);
    }

    // Closes the window as a person would and ends the program; its exit code.
    int close_window()
    {
        if (g_main_frame)
            frame_request_close();
        EXPECT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000));
        gui_pump(50);
        int code = gui_app_shut_down();
        log_close();
        return code;
    }

    static std::string utf8(const char* cp932) { return enc_to_utf8(cp932); }

    // What the screen shows in a rectangle, as a picture for a person to look at under the
    // build folder.
    static void shoot(const std::string& name, const wxRect& r)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const fs::path file = gui_shots_dir("gui_frame_shots") / name;
        EXPECT_TRUE(gui_read_screen(r).SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) << name;
    }

    static std::string caption()
    {
        return g_main_frame ? std::string(g_main_frame->GetTitle().utf8_str().data()) : "";
    }

    static std::string status(int part) { return utf8(frame_status_text_of(part).c_str()); }

    static bool enabled(int id)
    {
        wxMenuBar* m = g_main_frame->GetMenuBar();
        wxMenuItem* item = m->FindItem(menu_wx_id(id));
        return item && item->IsEnabled();
    }

    static bool checked(int id)
    {
        wxMenuItem* item = g_main_frame->GetMenuBar()->FindItem(menu_wx_id(id));
        return item && item->IsChecked();
    }

    // A box stock under the demo part (100 x 80 x 20, its top at Z 0).
    static void define_stock()
    {
        const double box[6] = {0, 0, -20, 100, 80, 0};
        ASSERT_TRUE(cmd_work_define_box(box));
        frame_follow_state();
    }

    // Selects an NC file the way a dropped file does.
    static void select_nc(const std::string& name)
    {
        frame_drop_files({(fs::current_path() / name).string()});
    }

    static bool wait_run_end(int ms = 30000)
    {
        return gui_wait_for([] { return g_run_mode.load() == 0 && !frame_run_busy(); }, ms);
    }

    // A left click on the middle of a cell of the panel.
    static void click_cell(int cell)
    {
        const PanelCell& c = g_panel_cells[cell];
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.m_x = (c.left + c.right) / 2;
        click.m_y = (c.top + c.bottom) / 2;
        click.m_leftDown = true;
        click.SetEventObject(g_main_frame->client);
        g_main_frame->client->GetEventHandler()->ProcessEvent(click);
    }

    // A left click of the 3D view at a point of its client area, as the mouse gives it.
    static void click_view(const wxPoint& at)
    {
        wxWindow* view = g_main_frame->view;
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.m_x = at.x;
            e.m_y = at.y;
            e.m_leftDown = type == wxEVT_LEFT_DOWN;
            e.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(e);
        }
        gui_pump(100);
    }

    static void key(int code, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_shiftDown = shift;
        event.SetEventObject(g_main_frame->client);
        g_main_frame->client->GetEventHandler()->ProcessEvent(event);
    }
};
