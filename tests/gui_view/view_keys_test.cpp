// The view's keys as a person presses them in the view: navigation, display states, the
// perspective, backup and undo, and the search and deletion of a connected piece.
#include "view_fixture.h"

#include "defs/mach.h"
#include "defs/tool_select.h"
#include "gui/frame.h"
#include "kin/kin_chain.h"
#include "kin/kin_rotary.h"
#include "plat/path.h"
#include "shell/run_window.h"
#include "work/cut_limits.h"
#include "work/dexel.h"

#include <algorithm>

namespace {

class ViewKeys : public ViewWindow {
protected:
    // Moves the pointer over a point of the table (mm).
    void point_at(double x, double y, double z)
    {
        const wxPoint at = g_view_wnd->ClientToScreen(on_screen(x, y, z));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        ASSERT_TRUE(gui_wait_for([&] { return wxGetMousePosition() == at; }, 1000));
    }
    // Material on the Z line through grid point (x, y) of the current work.
    bool material_at(int x, int y) const
    {
        const WorkModel& w = g_works[0];
        return w.z_counts[y * w.nx + x] > 0;
    }
};

} // namespace

TEST_F(ViewKeys, NavigationKeysMoveTheView)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();
    g_zoom_rate = 2.0;
    point_at(50, 30, 20);
    key('W');
    EXPECT_DOUBLE_EQ(g_view_zoom, 2.0);
    key('S');
    EXPECT_DOUBLE_EQ(g_view_zoom, 1.0);
    key('D');
    EXPECT_DOUBLE_EQ(g_view_tilt, 10.0);
    key('U');
    key('U');
    EXPECT_DOUBLE_EQ(g_view_tilt, 350.0);
    key('4');
    EXPECT_DOUBLE_EQ(g_view_azimuth, 315.0);
    // R: the start angles and zoom again.
    g_view_zoom = 3.0;
    key('R');
    EXPECT_DOUBLE_EQ(g_view_azimuth, 0.0);
    EXPECT_DOUBLE_EQ(g_view_tilt, 0.0);
    EXPECT_DOUBLE_EQ(g_view_zoom, 1.0);
    // 8 twice: the second press changes nothing; with Ctrl held before, the zoom returns.
    key('8');
    EXPECT_DOUBLE_EQ(g_view_tilt, 90.0);
    g_view_zoom = 3.0;
    key('8');
    EXPECT_DOUBLE_EQ(g_view_zoom, 3.0);
    key(WXK_CONTROL, true);
    EXPECT_EQ(g_view_ctrl_held, 1);
    key('8', true);
    EXPECT_DOUBLE_EQ(g_view_zoom, 1.0);
    EXPECT_EQ(g_view_ctrl_held, 0);
    // '@' switches the perspective.
    const int perspective = g_view_perspective;
    wxKeyEvent at(wxEVT_CHAR);
    at.m_keyCode = '@';
    at.m_uniChar = '@';
    g_view_wnd->GetEventHandler()->ProcessEvent(at);
    EXPECT_EQ(g_view_perspective, !perspective);
    // T steps the tool display down, wrapping to see-through.
    g_tool_display = 0;
    g_alpha_settings.tool = 0.5f;
    key('T');
    EXPECT_EQ(g_tool_display, 2);
    key('t');
    EXPECT_EQ(g_tool_display, 1);
    // The zoom box ignores every key until it is drawn.
    key('Z');
    key('T');
    EXPECT_EQ(g_tool_display, 1);
}

TEST_F(ViewKeys, DeleteRemovesThePieceUnderThePointerAndCUndoesIt)
{
    box_work(0, 0, 0, 100, 60, 20, 1.0, 2);
    // A slab through the whole stock splits it into two pieces, x <= 45 and x >= 55.
    g_xyz_cut_remove = 1;
    for (int32_t& f : g_xyz_cut_limit_set)
        f = 1;
    const double lo[3] = {45.5, -10, -10}, hi[3] = {54.5, 70, 30};
    ASSERT_TRUE(work_xyz_cut(&g_works[0], lo, hi));
    view_work_changed(0);
    const Picture two = picture();
    screenshot(two, "two_pieces.png");
    point_at(20, 30, 20);
    key(WXK_DELETE);
    EXPECT_FALSE(material_at(20, 30));
    EXPECT_TRUE(material_at(80, 30));
    const Picture one = picture();
    screenshot(one, "left_piece_deleted.png");
    EXPECT_LT(lit(one), lit(two) * 6 / 10);
    EXPECT_EQ(g_points_option, 0) << "the start point was marked only while searching";
    // Undo brings it back; Shift+Delete keeps the piece under the pointer instead.
    key('C');
    EXPECT_TRUE(material_at(20, 30));
    EXPECT_EQ(lit(picture()), lit(two));
    key(WXK_DELETE, false, true);
    EXPECT_TRUE(material_at(20, 30));
    EXPECT_FALSE(material_at(80, 30));
}

TEST_F(ViewKeys, BackupKeepsAStateThatUndoReturnsTo)
{
    box_work(0, 0, 0, 100, 60, 20, 1.0, 2);
    const Picture whole = picture();
    key('B');
    EXPECT_EQ(g_works[0].top_slot, 1);
    const double lo[3] = {-10, -10, 10.5}, hi[3] = {110, 70, 30};
    g_xyz_cut_remove = 1;
    ASSERT_TRUE(work_xyz_cut(&g_works[0], lo, hi));
    view_work_changed(0);
    const Picture lower = picture();
    EXPECT_NE(lower.rgb, whole.rgb);
    key('C');
    EXPECT_EQ(picture().rgb, whole.rgb);
}

namespace {

std::string s_opened;

} // namespace

TEST_F(ViewKeys, FunctionKeysOpenTheDefinitionsInTheirEditorsAndTheHelp)
{
    // An "editor" that notes the file it was given.
    put("record.sh", "#!/bin/sh\necho \"$1\" >> " + path("opened.txt") + "\n");
    fs::permissions(dir_ / "record.sh", fs::perms::owner_all);
    const EditorPaths saved = g_editor_paths;
    for (char* e : {g_editor_paths.ttl_editor, g_editor_paths.ctl_editor, g_editor_paths.mtl_editor,
                    g_editor_paths.def_editor})
        std::snprintf(e, SETTINGS_PATH_SIZE, "%s", path("record.sh").c_str());
    put("verify_form.def", "template\n");
    auto opened_lines = [this] {
        std::string all = get("opened.txt");
        return (int)std::count(all.begin(), all.end(), '\n');
    };
    key(WXK_F4);
    ASSERT_TRUE(gui_wait_for([&] { return opened_lines() == 1; }, 3000));
    key(WXK_F3);
    ASSERT_TRUE(gui_wait_for([&] { return opened_lines() == 2; }, 3000));
    key(WXK_F2);
    ASSERT_TRUE(gui_wait_for([&] { return opened_lines() == 3; }, 3000));
    key(WXK_F2, true);
    ASSERT_TRUE(gui_wait_for([&] { return opened_lines() == 4; }, 3000));
    const std::string expected = std::string(g_mtl_path) + "\n" + g_ctl_path + "\n" + g_ttl_path + "\n" +
                                 path("verify_form.def") + "\n";
    EXPECT_EQ(get("opened.txt"), expected);
    g_editor_paths = saved;
    // F1: the help pages beside the program, opened by the desktop.
    g_run_open_result = [](const char* p) { s_opened = p; };
    key(WXK_F1);
    g_run_open_result = nullptr;
    EXPECT_EQ(fs::path(s_opened).lexically_normal(),
              (fs::path(plat_program_dir()) / "HELP/index.htm").lexically_normal());
}

TEST_F(ViewKeys, BracketsFollowTheTableAndJShowsTheAlarmMove)
{
    const MachineDef saved = g_machine_def;
    const int saved_rot = g_rot_type;
    struct Case {
        int key, rot_type, table_moves;
        int* flag;
        int toggles;
    };
    const Case cases[] = {
        {']', 2, 0, &g_view_follow_rotary, 1},  // a rotary table
        {']', 3, 0, &g_view_follow_rotary, 1},
        {']', 1, 0, &g_view_follow_rotary, 0},  // a HEAD machine has none
        {'[', 0, 1, &g_view_follow_table, 1},   // an axis moves the table
        {'[', 0, 0, &g_view_follow_table, 0},
    };
    for (const Case& c : cases) {
        g_rot_type = c.rot_type;
        g_machine_def.table_move_count = (uint8_t)c.table_moves;
        *c.flag = 0;
        wxKeyEvent e(wxEVT_CHAR);
        e.m_keyCode = c.key;
        e.m_uniChar = c.key;
        g_view_wnd->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(*c.flag, c.toggles) << (char)c.key << " rotary type " << c.rot_type;
        *c.flag = 0;
    }
    g_machine_def = saved;
    g_rot_type = saved_rot;

    // J: the position of the last alarm move and the current one change places.
    SimMoveRecord& r = g_sim_move_record;
    r.tool_no = 1;
    const double alarm_prog[5] = {10, 20, 30, 0, 0};
    for (int i = 0; i < 5; ++i)
        r.prog[i] = r.mach[i] = alarm_prog[i];
    g_tool_display = 1;
    g_prog_pos[0] = 1.0;
    key('J');
    EXPECT_EQ(g_prog_pos[0], 10.0);
    EXPECT_EQ(g_mach_pos[2], 30.0);
    EXPECT_EQ(r.prog[0], 1.0);
    key('J');
    EXPECT_EQ(g_prog_pos[0], 1.0);
    // Without a stored alarm move nothing changes.
    r.tool_no = -1;
    key('J');
    EXPECT_EQ(g_prog_pos[0], 1.0);
}

// The alarm move's marks say where its tool met the material, whichever of the two poses the
// view shows: J swaps the positions only, and the tool pane keeps marking that tool.
TEST_F(ViewKeys, JLeavesTheAlarmMarksWithTheRecordsTool)
{
    sim_record_set_tool(1, AlarmMarks{2, {4.0, 5.0}, {0.0, 1.0}});
    g_tool_display = 1;
    for (int press = 1; press <= 2; ++press) {
        key('J');
        const AlarmMarks m = sim_record_marks_of(1);
        EXPECT_EQ(g_sim_move_record.tool_no, 1) << press;
        ASSERT_EQ(m.count, 2) << press;
        EXPECT_EQ(m.radius[0], 4.0);
        EXPECT_EQ(m.height[1], 1.0);
    }
    sim_record_set_tool(-1, AlarmMarks{});
}

TEST_F(ViewKeys, IShowsWhereTheLastStoppedRunLeftTheTool)
{
    // The positions kept (as a stopped run keeps them), then the tool elsewhere.
    const double kept[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i)
        g_prog_pos[i] = kept[i];
    kin_to_machine();
    const double kept_mach = g_mach_pos[2];
    frame_run_keep_start_positions();
    g_prog_pos[0] = 1, g_prog_pos[1] = 2, g_prog_pos[2] = 3;
    kin_to_machine();
    g_tool_display = 1;
    key('I');
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g_prog_pos[i], kept[i]) << i;
    EXPECT_EQ(g_mach_pos[2], kept_mach);
    key('I');
    EXPECT_EQ(g_prog_pos[0], 1.0);
    // Without the tool shown nothing moves.
    g_tool_display = 0;
    key('I');
    EXPECT_EQ(g_prog_pos[0], 1.0);
}
