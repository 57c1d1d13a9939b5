// A report opened after a run in Japanese: the desktop's opener gets the report's name as it
// stands on the disk (UTF-8), and shows it.
#include "wm_fixture.h"

#include <csignal>
#include <cstdlib>

namespace {

TEST_F(WmTest, TheJapaneseLengthReportOpensUnderItsDiskName)
{
    // The desktop's opener: notes what it was given and whether that file exists, then shows it
    // in a window of its own.
    fs::create_directories(dir_ / "bin");
    put("bin/xdg-open", "#!/bin/sh\n"
                        "if [ -f \"$1\" ]; then s=exists; else s=missing; fi\n"
                        "echo \"$1 $s\" >> " + (dir_ / "opened.txt").string() + "\n"
                        "xmessage -geometry 500x200+900+100 -title \"$1\" -file \"$1\" &\n"
                        "echo $! > " + (dir_ / "viewer.pid").string() + "\n");
    fs::permissions(dir_ / "bin/xdg-open", fs::perms::owner_all);
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path).c_str(), 1);
    start();
    g_gui_open_documents = 1;
    g_main_frame->SetSize(0, 0, 860, 700);
    define_stock();
    select_nc("part.nc");
    frame_command(ID_RUN_RESULT, 0);
    ASSERT_TRUE(wait_run_end());
    const bool opened = gui_wait_for([this] { return fs::exists(dir_ / "viewer.pid"); }, 5000);
    setenv("PATH", saved_path.c_str(), 1);
    ASSERT_TRUE(opened);
    gui_pump(700);
    wm_shoot("report_open_ja.png");
    const pid_t viewer = std::atoi(get("viewer.pid").c_str());
    if (viewer > 0)
        kill(viewer, SIGTERM);
    EXPECT_EQ(get("opened.txt"), "突出し長.txt exists\n");
    EXPECT_TRUE(fs::exists(dir_ / "突出し長.txt"));
    EXPECT_EQ(close_window(), 0);
}

}  // namespace
