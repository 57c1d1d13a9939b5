// Commands the window serves itself: display switches with their check marks and status marks,
// sounds, Exit, the items whose panes are not there yet, and the reload of a definition file
// changed on disk when the window becomes active again.
#include "frame_fixture.h"

#include "defs/settings.h"
#include "defs/tool.h"

#include "plat/ui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST_F(FrameTest, DisplaySwitchesFollowTheirChecks)
{
    start({}, true);
    EXPECT_TRUE(checked(ID_PERSPECTIVE));
    EXPECT_EQ(status(8), "Disp ◎ ");
    frame_command(ID_PERSPECTIVE, 0);
    EXPECT_FALSE(checked(ID_PERSPECTIVE));
    EXPECT_EQ(status(8), "Disp ○ ");
    const bool axes = checked(ID_AXES);
    frame_command(ID_AXES, 0);
    EXPECT_EQ(checked(ID_AXES), !axes);
    EXPECT_EQ(g_settings.basic_axis != 0, !axes);
    frame_command(ID_ROTARY_REAL, 0);
    EXPECT_TRUE(checked(ID_ROTARY_REAL));
    frame_command(ID_ROTARY_REAL, 0);
    EXPECT_FALSE(checked(ID_ROTARY_REAL));
    frame_command(ID_TCP_MODE1, 0);
    EXPECT_TRUE(checked(ID_TCP_MODE1));
    EXPECT_FALSE(checked(ID_TCP_OFF));
    EXPECT_EQ(status(6), "TCL TYPE1");
    frame_command(ID_TCP_OFF, 0);
    EXPECT_EQ(status(6), "Normal");
}

TEST_F(FrameTest, SoundSwitchAndItemsWithoutTheirDialogs)
{
    start();
    EXPECT_EQ(g_sound_on, 0);
    const int before = frame_sound_requests("toolchg.wav");
    frame_command(ID_SOUND, 0);
    EXPECT_EQ(g_sound_on, 1);
    EXPECT_EQ(frame_sound_requests("toolchg.wav"), before + 1);
    frame_command(ID_SOUND, 0);
    EXPECT_EQ(g_sound_on, 0);
    // The panes of these items open and close again, without a message (the colour dialog has
    // tests of its own).
    for (int id : {ID_COMMAND_MENU, ID_TOOL_PANE}) {
        EXPECT_NE(frame_command(id, 0), CMD_REFUSED) << id;
        EXPECT_NE(frame_command(id, 0), CMD_REFUSED) << id;
    }
    EXPECT_EQ(frame_command(32951, 0), CMD_DONE);
    gui_pump(50);
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(FrameTest, ExitClosesTheWindow)
{
    start();
    frame_command(ID_EXIT, 0);
    EXPECT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 5000));
    EXPECT_EQ(close_window(), 0);
    // The settings were written back at the close.
    EXPECT_NE(get("velmor.ini").find("[Save]"), std::string::npos);
}

// The tool table saved by an editor while the program runs is read again when the window comes
// back to the front, once, with its message.
TEST_F(FrameTest, ChangedToolTableIsReadWhenTheWindowIsActivated)
{
    start({}, true);
    EXPECT_EQ(g_tools[11].defined, 0u);
    put("atc.ttl", get("atc.ttl") + "MAGAZINE 11 FLAT 12, 30 \"flat 12\"\n");
    fs::last_write_time(dir_ / "atc.ttl",
                        fs::last_write_time(dir_ / "atc.ttl") + std::chrono::seconds(2));
    wxActivateEvent activate(wxEVT_ACTIVATE, true);
    g_main_frame->GetEventHandler()->ProcessEvent(activate);
    gui_pump(50);
    auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Because the TTL-file has been update, it reads.");
    EXPECT_EQ(boxes[0].title, "VELMOR5000");
    EXPECT_EQ(g_tools[11].defined, 1u);
    g_main_frame->GetEventHandler()->ProcessEvent(activate);
    gui_pump(50);
    EXPECT_TRUE(take_boxes().empty());
}

// The window's message boxes carry the program's title as their caption, in both languages: a
// command refused for want of a work, and one refused during a run.
TEST_F(FrameTest, MessageBoxesCarryTheProgramsTitle)
{
    for (bool english : {true, false}) {
        start({}, english);
        const double v[3] = {1, 0, 0};
        EXPECT_EQ(cmd_work_move(v), CMD_FAILED);
        g_run_mode = 1;
        EXPECT_EQ(cmd_dispatch(ID_NC_SELECT, 0), CMD_REFUSED);
        g_run_mode = 0;
        gui_pump(50);
        const auto boxes = take_boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].message, english ? "No work exists to move." : "移動する被切削材がありません");
        for (const BoxCloser::Box& b : boxes)
            EXPECT_EQ(b.title, "VELMOR5000") << b.message;
        close_window();
        if (english)
            fs::remove(dir_ / "velmor5000.mes");
    }
}

// Two threads that each ask for a box before the window's thread runs: the second box opens
// inside the first one's modal loop, and both are answered and come back.
TEST_F(FrameTest, BoxesAskedForAtOnceByOtherThreadsBothComeBack)
{
    start();
    std::atomic<int> answered{0};
    std::vector<std::thread> askers;
    for (const char* text : {"first", "second"})
        askers.emplace_back([text, &answered] {
            ui_message_box(text, g_ui_app_title);
            answered++;
        });
    // Both requests are queued before the loop runs them.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(gui_wait_for([&] { return answered == 2; }, 5000));
    for (std::thread& t : askers)
        t.join();
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<std::string> messages{boxes[0].message, boxes[1].message};
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
