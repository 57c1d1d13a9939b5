// Closing the window while something runs, as a person closes it by its close box: the run and
// the command script are stopped and waited for, nothing is opened or asked afterwards, and
// the program ends with no thread of its own left behind.
#include "frame_fixture.h"

#include <chrono>
#include <cstdlib>

namespace {

class CloseTest : public FrameTest {
protected:
    std::string saved_path_;

    // The desktop's opener notes what it was given.
    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(dir_ / "bin");
        put("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> " + (dir_ / "opened.txt").string() + "\n");
        fs::permissions(dir_ / "bin/xdg-open", fs::perms::owner_all);
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", saved_path_.c_str(), 1);
        FrameTest::TearDown();
    }
    // The close box, then the end of the program: how long the window took to go.
    std::chrono::milliseconds close_by_the_close_box()
    {
        const auto t0 = std::chrono::steady_clock::now();
        g_main_frame->Close();
        EXPECT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000));
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(close_window(), 0);
        return std::chrono::duration_cast<std::chrono::milliseconds>(took);
    }
};

// The run's reports are written as after any stopped run, but not handed to the opener.
TEST_F(CloseTest, ClosingDuringARunStopsItAndOpensNothing)
{
    put("long.nc", zigzag(400));
    start();
    g_gui_open_documents = 1;
    define_stock();
    select_nc("long.nc");
    frame_command(ID_RUN_REAL, 0);
    ASSERT_TRUE(gui_wait_for([] { return g_run_mode.load() > 0; }, 5000));
    gui_pump(300);
    shoot("close_during_run_before.png", g_main_frame->GetScreenRect());
    const wxRect screen(0, 0, 1600, 1200);
    EXPECT_LT(close_by_the_close_box().count(), 5000);
    EXPECT_EQ(g_run_mode.load(), 0);
    EXPECT_TRUE(fs::exists(dir_ / "突出し長.txt"));
    // An opener started at the end would have written by now.
    gui_pump(500);
    EXPECT_FALSE(fs::exists(dir_ / "opened.txt")) << get("opened.txt");
    // Nothing is left on the screen.
    shoot("close_during_run_after.png", screen);
}

// A script waiting in SLEEP, started from the command line or dropped on the window: the close
// ends it at once, its next line is never run, and its thread is gone when the program ends.
TEST_F(CloseTest, ClosingDuringAScriptStopsItAndWaitsForIt)
{
    put("job.mac", "SLEEP 20000\nSAVE_WORK after.zev\n");
    for (bool dropped : {false, true}) {
        if (dropped) {
            start();
            define_stock();
            frame_drop_files({(dir_ / "job.mac").string()});
        } else {
            start({"job.mac", "-D", "(0,0,-20,100,80,0)"});
        }
        ASSERT_TRUE(gui_wait_for([] { return g_script_running.load() == 1; }, 5000)) << dropped;
        gui_pump(200);
        EXPECT_LT(close_by_the_close_box().count(), 5000) << dropped;
        EXPECT_EQ(g_script_running.load(), 0) << dropped;
        EXPECT_FALSE(frame_automation_running()) << dropped;
        EXPECT_FALSE(frame_drop_script_running()) << dropped;
        gui_pump(200);
        EXPECT_FALSE(fs::exists(dir_ / "after.zev")) << dropped;
        EXPECT_TRUE(take_boxes().empty()) << dropped;
        shoot(dropped ? "close_during_dropped_script_after.png" : "close_during_script_after.png",
              wxRect(0, 0, 1600, 1200));
    }
}

}  // namespace
