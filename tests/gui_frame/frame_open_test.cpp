// Files that other programs show: when the desktop's opener finds no program, or the editor
// cannot be had, the window says so once per session and kind, naming the file (and for the
// editor the setting to change); the run log keeps every failure.
#include "frame_fixture.h"

#include "defs/settings.h"
#include "ext/editor.h"
#include "ext/editor_remote.h"
#include "gui/gui_cmd.h"
#include "shell/run_window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

class OpenTest : public FrameTest {
protected:
    std::string saved_path_;

    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(dir_ / "bin");
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", saved_path_.c_str(), 1);
        FrameTest::TearDown();
    }
    void program(const std::string& name, const std::string& body)
    {
        put("bin/" + name, "#!/bin/sh\n" + body);
        fs::permissions(dir_ / "bin" / name, fs::perms::owner_all);
    }
    // The boxes once count boxes were shown, after a moment for any further box to come.
    std::vector<BoxCloser::Box> boxes_after(size_t count)
    {
        gui_wait_for([&] { return boxes_->boxes.size() >= count; }, 5000);
        gui_pump(200);
        return take_boxes();
    }
    int log_lines(const std::string& text)
    {
        const std::string log = get("velmor.log");
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
};

TEST_F(OpenTest, AnOpenerWithoutAProgramIsToldOncePerKind)
{
    program("xdg-open", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    const char* why[2] = {
        "このファイルを表示するプログラムがデスクトップにありません（xdg-open の終了状態 3）。",
        "The desktop has no program that shows this file (xdg-open ended with status 3)."};
    for (bool english : {true, false}) {
        start({}, english);
        g_gui_open_documents = 1;
        const std::string help = g_help_path;
        // The help page from the menu and a report of a run.
        gui_cmd_run(ID_HELP, 0);
        run_open_result("length.txt");
        const auto boxes = boxes_after(2);
        ASSERT_EQ(boxes.size(), 2u);
        std::vector<std::string> messages{boxes[0].message, boxes[1].message};
        std::sort(messages.begin(), messages.end());
        std::vector<std::string> want{utf8(help.c_str()) + "\n\n" + why[english],
                                      std::string("length.txt\n\n") + why[english]};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(messages, want);
        for (const BoxCloser::Box& b : boxes)
            EXPECT_EQ(b.title, "VELMOR5000");
        // Once more: the run log has them, no box comes.
        gui_cmd_run(ID_HELP, 0);
        run_open_result("length.txt");
        EXPECT_TRUE(gui_wait_for([&] { return log_lines(enc_sjis(why[english])) == 4; }, 5000))
            << get("velmor.log");
        gui_pump(200);
        EXPECT_TRUE(take_boxes().empty());
        close_window();
        fs::remove(dir_ / "velmor5000.mes");
        fs::remove(dir_ / "velmor.log");
    }
}

TEST_F(OpenTest, AnEditorThatCannotShowTheFileNamesTheSetting)
{
    // The desktop names no text editor and no $VISUAL is set.
    program("xdg-mime", "exit 0\n");
    const char* saved_visual = std::getenv("VISUAL");
    const std::string visual = saved_visual ? saved_visual : "";
    unsetenv("VISUAL");
    const std::string setting = " Set EXEC_PROGRAM in section ExecEditor of velmor.ini.";
    start({}, true);
    select_nc("part.nc");
    frame_command(ID_EDITOR, 0);
    auto boxes = boxes_after(1);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string nc = (dir_ / "part.nc").string();
    EXPECT_EQ(boxes[0].message,
              nc + "\n\nThe desktop names no graphical text editor." + setting);
    EXPECT_EQ(boxes[0].title, "VELMOR5000");
    // An editor of the settings that fails is the same kind: the run log has it, no box.
    program("broken-editor", "exit 1\n");
    const std::string editor = (dir_ / "bin/broken-editor").string();
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", editor.c_str());
    frame_command(ID_EDITOR, 0);
    const std::string failed = nc + " - The editor " + editor + " ended with status 1." + setting;
    EXPECT_TRUE(gui_wait_for([&] { return log_lines(failed) == 1; }, 5000)) << get("velmor.log");
    gui_pump(200);
    EXPECT_TRUE(take_boxes().empty());
    close_window();
    // The next session tells it again, in Japanese.
    fs::remove(dir_ / "velmor5000.mes");
    put("velmor.ini", get("velmor.ini") + "\n[ExecEditor]\nEXEC_PROGRAM=" + editor + "\n");
    start();
    select_nc("part.nc");
    frame_command(ID_EDITOR, 0);
    boxes = boxes_after(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, nc + "\n\nエディタ " + editor +
                                    " が終了状態 1 で終わりました。 velmor.ini の ExecEditor "
                                    "セクションの EXEC_PROGRAM にエディタを設定して下さい。");
    if (saved_visual)
        setenv("VISUAL", visual.c_str(), 1);
}

// The editor that follows (gvim's stand-in of tests/data/ext/remote, named by the settings)
// closes the file this program opened in it when the window closes, with "CLOSE END=YES" only;
// the editor and its server stay.
TEST_F(OpenTest, TheEditorClosesItsFileWithTheWindowWhenAsked)
{
    fs::copy_file(std::string(VELMOR_TEST_DATA) + "/ext/remote/gvim", dir_ / "bin/gvim");
    setenv("VL_EDITOR_LOG", (dir_ / "editor.log").c_str(), 1);
    const std::string ini = get("velmor.ini");
    const std::string nc = (dir_ / "part.nc").string();
    const std::string close = "gvim\t--servername\tVELMOR\t--remote-expr\texecute(";
    for (const char* close_end : {"YES", "NO"}) {
        fs::remove(dir_ / "editor.log");
        put("velmor.ini", ini + "\n[ExecEditor]\nEXEC_PROGRAM=gvim\nCLOSE END=" + close_end + "\n");
        start();
        select_nc("part.nc");
        frame_command(ID_EDITOR, 0);
        EXPECT_TRUE(gui_wait_for([] { return g_editor_follow.load() == 1; }, 5000)) << close_end;
        EXPECT_NE(get("editor.log").find("gvim\t--servername\tVELMOR\t--remote-silent\t+1\t" + nc + "\n"),
                  std::string::npos)
            << get("editor.log");
        EXPECT_EQ(get("editor.log").find(close), std::string::npos);
        close_window();
        const std::string calls = get("editor.log");
        const size_t at = calls.rfind('\n', calls.size() - 2);
        const std::string last = calls.substr(at == std::string::npos ? 0 : at + 1);
        if (std::string(close_end) == "YES")
            EXPECT_EQ(last.compare(0, close.size(), close), 0) << calls;
        else
            EXPECT_EQ(calls.find(close), std::string::npos) << calls;
        editor_remote_forget(false);
        g_editor_follow = 0;
    }
    unsetenv("VL_EDITOR_LOG");
}

}  // namespace
