// Runs in the window: the menus a run greys and gives back, the caption of each run mode, the
// keys that change it, an alarm box with its sounds, the stop, the pause with its blinking GO
// and the exit code of a stopped job.
#include "frame_fixture.h"

#include "defs/panel_cells.h"
#include "gui/gui_panel.h"
#include "nc/nc_state.h"
#include "shell/run_window.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

TEST_F(FrameTest, RunGreysItsMenusAndGivesThemBack)
{
    start();
    define_stock();
    select_nc("part.nc");
    EXPECT_TRUE(enabled(ID_WORK_SAVE));
    EXPECT_EQ(frame_command(ID_RUN_RESULT, 0), CMD_DONE);
    EXPECT_EQ(g_run_mode.load(), 3);
    EXPECT_EQ(caption(), "OGUMA VMC - part.nc(atc,hanuc,oguma) - 加工 : 結果表示 干渉チェック-YOON");
    for (int id : {ID_NC_SELECT, ID_NC_SELECT_FIT, ID_NC_CHECK, ID_WORK_LOAD, ID_WORK_SAVE,
                   ID_VICE_MODEL, ID_RUN_REAL, ID_RUN_RESULT, ID_PATH, ID_PATH_NOROT, ID_LOAD_TTL,
                   ID_LOAD_MTL, ID_COLORS, ID_MOVIE})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {ID_EDITOR, ID_EXIT, ID_ROTARY_REAL, ID_BLOCK_SKIP, ID_CUT_CHECKS, ID_PERSPECTIVE,
                   ID_VERSION})
        EXPECT_TRUE(enabled(id)) << id;
    // A command the menus grey that reaches the window some other way waits as well.
    EXPECT_EQ(frame_command(ID_WORK_SAVE, 0), CMD_REFUSED);
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
    for (int id : {ID_NC_SELECT, ID_WORK_LOAD, ID_WORK_SAVE, ID_RUN_REAL, ID_PATH, ID_LOAD_TTL,
                   ID_COLORS, ID_MOVIE})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_EQ(caption(), "OGUMA VMC - part.nc(atc,hanuc,oguma) 干渉チェック-YOON");
    EXPECT_EQ(status(3), "");
}

// The panel module records the program position it is asked to show.
std::vector<std::array<double, 3>> s_shown_positions;
const GuiPanelOps s_position_panel = {
    [](wxDC& dc, int group) {
        if (group == PANE_POSITIONS_ALL || group == PANE_POSITIONS)
            s_shown_positions.push_back({g_prog_pos[0], g_prog_pos[1], g_prog_pos[2]});
        panel_info_ops().draw_group(dc, group);
    },
    [](wxDC& dc, int cell, const char* text, int style) { panel_info_ops().draw_cell(dc, cell, text, style); },
    [](const wxMouseEvent& e) { return panel_info_ops().mouse(e); },
};

// A rapid move into the stock ends the run with alarm 1: the error sound, then the alarm sound,
// then the box captioned with the alarm and naming the program, the alarm again below the name
// (window managers cut long captions); the tool goes back to where the run started, and the
// panel shows it there.
TEST_F(FrameTest, AlarmBoxWithItsSounds)
{
    put("rapid.nc", RAPID_INTO_WORK);
    std::string ini = get("velmor.ini");
    ini.replace(ini.find("SOUND=OFF"), 9, "SOUND=ON");
    put("velmor.ini", ini);
    const char* alarms[2] = {"工具が破損しました(G00干渉) --- Jキーで干渉位置と往復",
                             "The tool was dameged. (G00 interference)"};
    for (bool english : {false, true}) {
        start({}, english);
        EXPECT_EQ(g_sound_on, 1);
        define_stock();
        select_nc("rapid.nc");
        double before[5];
        std::memcpy(before, g_prog_pos, sizeof before);
        const int hand = frame_sound_requests("SystemHand");
        const int pokin = frame_sound_requests("pokin.wav");
        gui_panel_install(&s_position_panel);
        s_shown_positions.clear();
        frame_command(ID_RUN_RESULT, 0);
        ASSERT_TRUE(wait_run_end());
        gui_pump(100);
        gui_panel_install(nullptr);
        EXPECT_EQ(run_last_outcome().kind, RUN_END_ALARM);
        EXPECT_EQ(run_last_outcome().alarm_code, 1);
        const auto boxes = take_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, alarms[english]);
        EXPECT_EQ(boxes[0].message, (dir_ / "rapid.nc").string() + "\n\n" + alarms[english]);
        EXPECT_EQ(frame_sound_requests("SystemHand"), hand + 1);
        EXPECT_EQ(frame_sound_requests("pokin.wav"), pokin + 1);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(g_prog_pos[i], before[i]) << i;
        ASSERT_FALSE(s_shown_positions.empty());
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(s_shown_positions.back()[size_t(i)], before[i]) << i;
        EXPECT_TRUE(enabled(ID_RUN_RESULT));
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// Esc (the abort key) during a real-cutting run stops it: the tool returns to the start, the
// menus come back, and without -X5 or -X6 the program's exit code stays 0.
TEST_F(FrameTest, AbortKeyStopsTheRun)
{
    put("long.nc", zigzag(400));
    start();
    define_stock();
    select_nc("long.nc");
    double before[5];
    std::memcpy(before, g_prog_pos, sizeof before);
    frame_command(ID_RUN_REAL, 0);
    EXPECT_EQ(caption(), "OGUMA VMC - long.nc(atc,hanuc,oguma) - 加工 : 実切削:1 干渉チェック-YOON");
    gui_pump(300);
    ASSERT_GT(g_run_mode.load(), 0);
    key(WXK_ESCAPE);
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(run_last_outcome().kind, RUN_END_STOPPED);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(g_prog_pos[i], before[i]) << i;
    EXPECT_TRUE(enabled(ID_NC_SELECT));
    EXPECT_EQ(close_window(), 0);
}

// The keys of a run: Right and Left change the redraw step (never below 1), Tab and Shift+Tab
// the mode, F5 turns it to result only, whose timer ticks every 100 ms.
TEST_F(FrameTest, KeysChangeTheRunMode)
{
    put("long.nc", zigzag(400));
    start({}, true);
    define_stock();
    select_nc("long.nc");
    frame_command(ID_RUN_REAL, 0);
    const std::string head = "OGUMA VMC - long.nc(atc,hanuc,oguma) - Cutting : ";
    key(WXK_RIGHT);
    EXPECT_EQ(caption(), head + "Real:2Check-YOON");
    key(WXK_LEFT);
    key(WXK_LEFT);
    EXPECT_EQ(caption(), head + "Real:1Check-YOON");
    key(WXK_TAB);
    EXPECT_EQ(caption(), head + "Skip:1Check-YOON");
    key(WXK_TAB, true);
    EXPECT_EQ(caption(), head + "Real:1Check-YOON");
    key(WXK_F5);
    EXPECT_EQ(g_run_mode.load(), 3);
    EXPECT_EQ(caption(), head + "ResultCheck-YOON");
    gui_wait_for([] { return g_main_frame->run_timer.GetInterval() == 100; }, 2000);
    EXPECT_EQ(g_main_frame->run_timer.GetInterval(), 100);
    // A click on the panel's ESC cell stops the run.
    click_cell(11);
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(run_last_outcome().kind, RUN_END_STOPPED);
}

// Single-block mode halts before each block: STOP in part 3, "G or ESC" blinking in part 4; G
// goes on to the next block, Esc ends the run.
TEST_F(FrameTest, PauseBlinksAndGoContinues)
{
    start({}, true);
    define_stock();
    select_nc("part.nc");
    frame_command(ID_STOP_NONE + 3, 0);
    EXPECT_TRUE(checked(ID_STOP_NONE + 3));
    frame_command(ID_RUN_RESULT, 0);
    ASSERT_TRUE(gui_wait_for([] { return status(3) == "STOP"; }, 5000));
    ASSERT_TRUE(gui_wait_for([] { return status(4) == "G or ESC"; }, 3000));
    ASSERT_TRUE(gui_wait_for([] { return status(4).empty(); }, 3000));
    int line = 0;
    char text[RUN_SHOWN_TEXT_SIZE];
    run_copy_shown_line(&line, text);
    key('G');
    ASSERT_TRUE(gui_wait_for(
        [line] {
            int now = 0;
            char t[RUN_SHOWN_TEXT_SIZE];
            run_copy_shown_line(&now, t);
            return now > line && g_run_paused.load();
        },
        5000));
    key(WXK_ESCAPE);
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(run_last_outcome().kind, RUN_END_STOPPED);
    EXPECT_EQ(status(3), "");
    frame_command(ID_STOP_NONE, 0);
}

// -X5 asks for the failure exit code: a run of the command line that is stopped ends the
// program with -1 once the automation has closed the window.
TEST_F(FrameTest, StoppedJobExitsWithMinusOne)
{
    put("long.nc", zigzag(2000));
    start({"long.nc", "-X5", "-D", "(0,0,-20,100,80,0)"});
    ASSERT_TRUE(gui_wait_for([] { return g_run_mode.load() > 0; }, 10000));
    frame_run_stop_request();
    ASSERT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000));
    EXPECT_EQ(close_window(), -1);
}

// -X6 with -O: the quiet job of the command line cuts, saves and closes the window by itself.
TEST_F(FrameTest, QuietJobCutsSavesAndCloses)
{
    start({"part.nc", "-X6", "-D", "(0,0,-20,100,80,0)", "-O", "out.zev"});
    EXPECT_EQ(g_batch_quiet, 1);
    ASSERT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000));
    EXPECT_EQ(close_window(), 0);
    EXPECT_TRUE(fs::exists(dir_ / "out.zev"));
    EXPECT_EQ(g_job_failed.load(), 0);
}

}  // namespace
