// The automation of the command line and the road of scripts in the window: the automation waits
// for the first paint, every command a script sends runs on the GUI thread while the script
// waits for it, with its requests set before and cleared after.
#include "frame_fixture.h"

#include "defs/tool.h"
#include "script/script.h"
#include "gui/frame_post.h"
#include "gui/gui_cmd.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

TEST_F(FrameTest, CommandLineProgramIsSelectedOnceTheWindowShows)
{
    start({"part.nc"}, true);
    ASSERT_TRUE(gui_wait_for([] { return g_nc_selected == 1; }, 5000));
    ASSERT_TRUE(gui_wait_for([] { return !frame_automation_running(); }, 5000));
    gui_pump(50);
    EXPECT_EQ(caption(), "OGUMA VMC - part.nc(atc,hanuc,oguma)Check-YOON");
    // Nothing asked the program to end: the window stays.
    EXPECT_NE(g_main_frame, nullptr);
}

std::atomic<int> s_sender_returned{0};
std::atomic<int> s_handler_on_gui{0};
std::atomic<int> s_handler_saw_return{-1};
std::atomic<long> s_handler_arg{0};

int slow_handler(int, intptr_t arg)
{
    s_handler_on_gui = gui_on_gui_thread() ? 1 : 0;
    s_handler_arg = long(arg);
    wxMilliSleep(100);
    s_handler_saw_return = s_sender_returned.load();
    return 1;
}

const int s_registered = gui_cmd_register(999990, slow_handler);

TEST_F(FrameTest, ScriptCommandWaitsForItsHandler)
{
    (void)s_registered;
    start();
    s_sender_returned = 0;
    std::thread script([] {
        g_script_road.send(999990, 7);
        s_sender_returned = 1;
    });
    ASSERT_TRUE(gui_wait_for([] { return s_sender_returned.load() == 1; }, 5000));
    script.join();
    EXPECT_EQ(s_handler_on_gui.load(), 1);
    EXPECT_EQ(s_handler_arg.load(), 7);
    EXPECT_EQ(s_handler_saw_return.load(), 0);
}

// LOAD_TTL sets the path request, the window's handler reads the file from it, the request is
// cleared when the command has returned; a missing program's message box is answered on the GUI
// thread while the script waits.
TEST_F(FrameTest, ScriptRequestsFrameTheirCommands)
{
    fs::copy_file(dir_ / "atc.ttl", dir_ / "other.ttl");
    put("defs.mac", "LOAD_TTL other.ttl\nSELECT_NCDATA missing.nc\n");
    start({}, true);
    std::snprintf(g_script_path, SCRIPT_PATH_SIZE, "defs.mac");
    g_script_running = 1;
    std::thread script([] { script_run(); });
    ASSERT_TRUE(gui_wait_for([] { return g_script_running.load() == 0; }, 10000));
    script.join();
    gui_pump(50);
    EXPECT_EQ(std::string(g_ttl_path), "other.ttl");
    EXPECT_EQ(g_ttl_state, 1);
    EXPECT_EQ(g_auto_path_given, 0);
    EXPECT_EQ(g_auto_select_nc, 0);
    EXPECT_EQ(caption(), "OGUMA VMC - Not Selected(other,hanuc,oguma)Check-YOON");
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "The NC data does not exist.");
    EXPECT_EQ(boxes[0].message, "missing.nc");
}

}  // namespace
