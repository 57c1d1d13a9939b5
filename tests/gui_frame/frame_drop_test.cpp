// Files dropped on the main window, through its drop target: each kind in its pass, the first
// file of a kind only, and a dropped command script that cuts on a thread of its own.
#include "frame_fixture.h"

#include "defs/settings.h"
#include "defs/tool.h"
#include "script/script.h"

#include <wx/dnd.h>

#include <cstdlib>

namespace {

void drop(const std::vector<std::string>& names)
{
    wxArrayString files;
    for (const std::string& n : names)
        files.Add(wxString::FromUTF8((fs::current_path() / n).string()));
    auto* target = dynamic_cast<wxFileDropTarget*>(g_main_frame->client->GetDropTarget());
    ASSERT_NE(target, nullptr);
    target->OnDropFiles(10, 10, files);
}

TEST_F(FrameTest, DroppedFilesTakeTheirPasses)
{
    fs::copy_file(dir_ / "atc.ttl", dir_ / "mine.ttl");
    fs::copy_file(dir_ / "hanuc.ctl", dir_ / "mine.ctl");
    fs::copy_file(dir_ / "part.nc", dir_ / "second.nc");
    start();
    drop({"second.nc", "mine.ttl", "part.nc", "mine.ctl"});
    EXPECT_EQ(std::string(g_ttl_path), (dir_ / "mine.ttl").string());
    EXPECT_EQ(std::string(g_ctl_path), (dir_ / "mine.ctl").string());
    EXPECT_EQ(g_ttl_state, 1);
    // Of two programs the first is selected.
    EXPECT_EQ(caption(), "OGUMA VMC - second.nc(mine,mine,oguma) 干渉チェック-YOON");
    EXPECT_EQ(g_nc_selected, 1);
    EXPECT_TRUE(enabled(ID_RUN_REAL));
    // A name longer than a path buffer is refused whole, never cut into another file's name.
    const std::string long_name = "/tmp/" + std::string(300, 'n') + ".nc";
    frame_drop_files({long_name});
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "ファイル名が長すぎます");
    EXPECT_EQ(boxes[0].message, long_name + "\n\nファイル名が長すぎます");
    EXPECT_EQ(caption(), "OGUMA VMC - second.nc(mine,mine,oguma) 干渉チェック-YOON");
}

// A script dropped on the window runs beside it and cuts as the same script does in the batch
// program: the stock it saves is the same byte for byte.
TEST_F(FrameTest, DroppedScriptCuts)
{
    put("cut.mac", "SELECT_NCDATA part.nc\nCUT(RESULT)\nSAVE_WORK window.zev\n");
    put("batch.mac", "SELECT_NCDATA part.nc\nCUT(RESULT)\nSAVE_WORK batch.zev\nEXIT\n");
    const std::string cmd = "cd " + dir_.string() + " && " + VELMOR_BATCH_EXE +
                            " batch.mac -D \"(0,0,-20,100,80,0)\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    start({}, true);
    define_stock();
    drop({"cut.mac"});
    EXPECT_TRUE(frame_drop_script_running());
    // The status bar names the line that runs.
    ASSERT_TRUE(gui_wait_for([] { return status(9).rfind("Runnning MAC:", 0) == 0; }, 10000));
    // A second script dropped meanwhile is not started.
    drop({"cut.mac"});
    ASSERT_TRUE(gui_wait_for([] { return !frame_drop_script_running(); }, 30000));
    gui_pump(50);
    ASSERT_TRUE(fs::exists(dir_ / "window.zev"));
    EXPECT_EQ(get("window.zev"), get("batch.zev"));
    EXPECT_EQ(caption(), "OGUMA VMC - part.nc(atc,hanuc,oguma)Check-YOON");
}

}  // namespace
