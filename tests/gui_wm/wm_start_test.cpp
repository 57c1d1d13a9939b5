// The window started under a window manager, as on a desktop: what it writes to stderr.
#include "wm_fixture.h"

namespace {

// The window with its status bar and both panes comes up and closes without a toolkit warning
// or a toolkit debug message (the panes are not placed before the window has a screen position).
TEST_F(WmTest, StartingWithBothPanesWritesNothingToStderr)
{
    with_both_panes();
    StderrCapture err(dir_ / "stderr.txt");
    start({"part.nc"});
    gui_pump(500);
    // The window keeps the size it was made with, its decoration included.
    EXPECT_EQ(g_main_frame->GetSize(), wxSize(1024, 768));
    close_window();
    const std::string text = err.text();
    EXPECT_EQ(text.find("CRITICAL"), std::string::npos) << text;
    EXPECT_EQ(text.find("BUG"), std::string::npos) << text;
    EXPECT_EQ(text.find("Debug:"), std::string::npos) << text;
}

// Under a window manager the stored placement is the window's, decoration included: it opens
// there and is written back unchanged, so it never creeps from one start to the next.
TEST_F(WmTest, TheStoredPlacementStaysPutFromStartToStart)
{
    put("velmor.ini", get("velmor.ini") + "\n[Save]\nDISPLAY=1\nX=60\nY=40\nWIDE=900\nHEIGHT=700\nSHOW=1\n");
    for (int run = 0; run < 2; run++) {
        start();
        EXPECT_TRUE(gui_wait_for([] { return g_main_frame->GetRect() == wxRect(60, 40, 900, 700); }, 3000))
            << run << ": " << g_main_frame->GetRect().x << "," << g_main_frame->GetRect().y << " "
            << g_main_frame->GetRect().width << "x" << g_main_frame->GetRect().height;
        close_window();
        const std::string ini = get("velmor.ini");
        for (const char* key : {"X=60\n", "Y=40\n", "WIDE=900\n", "HEIGHT=700\n"})
            EXPECT_NE(ini.find(key), std::string::npos) << run << " " << key << ini;
    }
}

// A request of the command line that does not fit with the others is withdrawn and said in a box
// before the window appears, in both languages; the window then does what remains, and the job
// ends with status 2, as in velmor-batch.
TEST_F(WmTest, AWithdrawnRequestIsSaidBeforeTheWindowAppears)
{
    const char* const said[2] = {
        "-O x.zev: 保存しません: -X1 はプログラムを選び被切削材の大きさを決めるだけで、切削しません",
        "-O x.zev: not written: -X1 selects the program and sizes the stock; it does not cut"};
    const char* const captions[2] = {"コマンドライン", "Command line"};
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        boxes_ = std::make_unique<BoxCloser>();
        boxes_->Stop();
        BoxShooter watch(std::string("withdrawn_request_") + (english ? "en.png" : "ja.png"));
        start({"part.nc", "-X1", "-O", "x.zev"}, english);
        watch.Stop();
        boxes_->Start(10);
        EXPECT_EQ(watch.message, said[english]);
        EXPECT_EQ(watch.title, captions[english]);
        ASSERT_TRUE(gui_wait_for([] { return g_nc_selected == 1 && !frame_automation_running(); }, 10000));
        EXPECT_EQ(close_window(), 2);
        EXPECT_FALSE(fs::exists(dir_ / "x.zev"));
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
