// The data check runs on the window's thread, where no key reaches the window until it ends: the
// abort key held over the window in front stops it, as a stopped run ends.
#include "wm_fixture.h"

#include "nc/nc_check.h"
#include "shell/cmd.h"

#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// About 10^12 blocks: three sub-programs each called 9999 times by the one above.
const char NESTED[] = "%\nO0001\nG90 G54 T1 M06\nG0 X0 Y0 Z5.\nG1 Z-1. F100\nM98 P1 L9999\nM30\n"
                      "O1\nM98 P2 L9999\nM99\nO2\nM98 P3 L9999\nM99\nO3\nG1 X1.\nG90\nM99\n%\n";

TEST_F(WmTest, TheAbortKeyHeldStopsTheDataCheck)
{
    put("nest.nc", NESTED);
    start({"nest.nc"}, true);
    ASSERT_TRUE(gui_wait_for([] { return g_nc_selected > 0; }, 5000));
    g_main_frame->Raise();
    g_main_frame->view->SetFocus();
    ASSERT_TRUE(gui_wait_for([] { return g_main_frame->IsActive(); }, 3000));
    // Should the key go unseen, the run's stop request ends the check after a long while, and
    // the test fails instead of hanging.
    std::atomic<bool> done{false}, forced{false};
    std::thread guard([&] {
        for (int i = 0; i < 6000 && !done; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            forced = true;
            g_run_stop_req = 1;
        }
    });
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_ESCAPE);
    const int rc = frame_command(ID_NC_CHECK, 0);
    done = true;
    sim.KeyUp(WXK_ESCAPE);
    guard.join();
    EXPECT_FALSE(forced.load());
    EXPECT_EQ(rc, CMD_FAILED);
    EXPECT_EQ(g_check_stopped, 1);
    EXPECT_EQ(status(0), "The run was stopped.");
    // The request is answered: the menus work again and no report was written.
    EXPECT_EQ(g_run_stop_req.load(), 0);
    EXPECT_TRUE(enabled(ID_NC_CHECK));
    EXPECT_FALSE(fs::exists(dir_ / "verify.txt"));
    gui_pump(100);
    EXPECT_EQ(close_window(), 0);
}

}  // namespace
