// What the files that come with the program give a first-time user: the view turns about the
// middle of the stock (machine definitions without a fixed view centre), a left drag with the
// right button held pans ("MOVE SWITCH=RBUTTONDOWN"), a real cut steps 1 mm at a time, and the
// editor keys and items open the desktop's text editor (the default editor "notepad").
#include "frame_fixture.h"

#include "defs/run_state.h"
#include "defs/settings.h"
#include "plat/path.h"
#include "view/view_input.h"
#include "view/view_nav.h"

namespace {

// The demo's files into the test's folder: what the demo job wrote (its out folder) is no part
// of them.
void copy_demo_files(const fs::path& to)
{
    const fs::path demo = fs::path(VELMOR_TEST_DATA) / ".." / ".." / "examples" / "demo";
    for (const auto& e : fs::directory_iterator(demo))
        if (e.is_regular_file())
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

TEST_F(FrameTest, ShippedFilesCentreTheViewOnTheStockAndPanWithTheRightButton)
{
    // Started in a folder with the files beside the program, then in the demo's folder.
    for (bool in_demo : {false, true}) {
        if (in_demo)
            copy_demo_files(dir_);
        start();
        EXPECT_EQ(g_mouse_move_switch, 1) << in_demo;
        // A step of 1 mm: the window redraws the view at every step of a real cut.
        EXPECT_EQ(g_move_pitch, 1.0) << in_demo;
        define_stock();
        frame_send_key_to_view('F');
        // The middle of the 100 x 80 x 20 box under the part.
        const double middle[3] = {50.0, 40.0, -10.0};
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(g_view_centre[a] * g_view_scale, middle[a], 1e-9) << in_demo << " " << a;
        EXPECT_EQ(close_window(), 0);
    }
}

// The demo's settings come as the window writes them back: a session in the demo's folder that
// changes nothing leaves the file as it was, byte for byte.
TEST_F(FrameTest, ASessionThatChangesNothingLeavesTheDemoSettingsAsTheyWere)
{
    copy_demo_files(dir_);
    const std::string shipped = get("velmor.ini");
    start();
    g_main_frame->SetSize(40, 30, 900, 700);
    gui_pump(100);
    EXPECT_EQ(close_window(), 0);
    EXPECT_EQ(get("velmor.ini"), shipped);
}

// Started where no settings file lies, the window reads the program folder's own and writes what
// changed into the user's configuration folder, never beside the program; the next start reads
// the user's.
TEST_F(FrameTest, AWindowStartedElsewhereKeepsItsSettingsInTheUsersFolder)
{
    const fs::path own = fs::path(plat_program_dir()) / "velmor.ini";
    const fs::path users = fs::path(std::getenv("XDG_CONFIG_HOME")) / "velmor" / "velmor.ini";
    ASSERT_FALSE(fs::exists(own)) << own << " is left from another run";
    fs::remove(dir_ / "velmor.ini");
    start();
    define_stock();
    EXPECT_EQ(close_window(), 0);
    const bool wrote_own = fs::exists(own);
    fs::remove(own);
    EXPECT_FALSE(wrote_own) << "the program folder's settings were written";
    std::ifstream in(users, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("INITIAL SIZE=(0,0,-20,100,80,0)\r\n"), std::string::npos) << written;

    start();
    EXPECT_EQ(std::string(g_ini_path), users.string());
    EXPECT_EQ(g_settings.box_min[2], -20.0);
    EXPECT_EQ(close_window(), 0);
    EXPECT_FALSE(fs::exists(own));
    fs::remove(own);
    fs::remove(users);
}

TEST_F(FrameTest, TheDefaultEditorIsTheDesktopsTextEditor)
{
    // The desktop: xdg-mime names an entry whose program notes the files it was given.
    const std::string data = std::string(VELMOR_TEST_DATA) + "/ext/";
    const std::string old_path = std::getenv("PATH");
    setenv("PATH", (data + "bin:" + old_path).c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir_ / "none").c_str(), 1);
    setenv("VL_TEXT_HANDLER", "velmor-test.desktop", 1);
    setenv("VL_EDITOR_ARGS", (dir_ / "args.txt").c_str(), 1);
    fs::create_directories(dir_ / "share/applications");
    put("share/applications/velmor-test.desktop",
        "[Desktop Entry]\nExec=" + data + "fake_editor.sh --new-window %F\nTerminal=false\n");
    start();
    select_nc("part.nc");
    const std::string expected[] = {std::string("--new-window\n") + g_ttl_path + "\n",
                                    std::string("--new-window\n") + g_nc_path + "\n"};
    frame_send_key_to_view(WXK_F2);
    EXPECT_TRUE(gui_wait_for([&] { return get("args.txt") == expected[0]; }, 5000))
        << get("args.txt");
    frame_command(ID_EDITOR, 0);
    EXPECT_TRUE(gui_wait_for([&] { return get("args.txt") == expected[1]; }, 5000))
        << get("args.txt");
    close_window();
    setenv("PATH", old_path.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "VL_TEXT_HANDLER", "VL_EDITOR_ARGS"})
        unsetenv(name);
}

}  // namespace
