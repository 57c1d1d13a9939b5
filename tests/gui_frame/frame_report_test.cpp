// The reports of a run in the window: one that cannot be written is said in the message box the
// other reports' failures get, with the report's name, in both languages.
#include "frame_fixture.h"

#include "shell/run_window.h"

namespace {

// A rapid into the stock with INTERFERENCE=STOP is recorded in "interference.txt" and the run
// goes on; a folder of that name keeps the report from being written, which a box says once.
TEST_F(FrameTest, AReportThatCannotBeWrittenIsSaidInItsBox)
{
    put("rapid.nc", RAPID_INTO_WORK);
    std::string ini = get("velmor.ini");
    ini.replace(ini.find("INTERFERENCE=YES"), 16, "INTERFERENCE=STOP");
    put("velmor.ini", ini);
    fs::create_directory(dir_ / "interference.txt");
    for (bool english : {false, true}) {
        start({}, english);
        define_stock();
        select_nc("rapid.nc");
        frame_command(ID_RUN_RESULT, 0);
        // The finding halts the run before its next block: G lets it go on.
        for (int resumed = 0; g_run_mode.load() > 0 && resumed < 10; resumed++) {
            if (!gui_wait_for([] { return g_run_mode.load() == 0 || g_run_paused.load(); }, 10000) ||
                g_run_mode.load() == 0)
                break;
            key('G');
        }
        ASSERT_TRUE(wait_run_end());
        EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
        const auto boxes = take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "interference.txt");
        EXPECT_EQ(boxes[0].message, english ? "Write protect" : "書き込み禁止");
        EXPECT_TRUE(fs::is_directory(dir_ / "interference.txt"));
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
