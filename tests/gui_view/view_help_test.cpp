// The help: F1 in the view and the Help menu's item open one page, the help file of the settings
// (HELP/index.htm of the start folder, else beside the program), through the desktop's program;
// the page that comes with the program is built beside it.
#include "view_fixture.h"

#include "defs/settings.h"
#include "defs/util.h"
#include "gui/gui_frame.h"
#include "shell/cmd.h"

#include <cstdlib>

namespace {

std::string s_desktop;

} // namespace

class HelpWindow : public ViewWindow {
protected:
    // What the menu command hands the desktop's opener: here one that notes what it was given.
    std::string opened_by(int command)
    {
        fs::create_directories(dir_ / "bin");
        put("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> " + path("opened.txt") + "\n");
        fs::permissions(dir_ / "bin/xdg-open", fs::perms::owner_all);
        const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (path("bin") + ":" + saved_path).c_str(), 1);
        const int saved_open = g_gui_open_documents;
        g_gui_open_documents = 1;
        gui_cmd_run(command, 0);
        gui_wait_for([this] { return exists("opened.txt") && !get("opened.txt").empty(); }, 5000);
        g_gui_open_documents = saved_open;
        setenv("PATH", saved_path.c_str(), 1);
        return exists("opened.txt") ? get("opened.txt") : "(nothing opened)";
    }
};

TEST_F(HelpWindow, F1AndTheHelpMenuOpenTheSameHelpPage)
{
    // A help folder in the start folder is the one the settings name.
    fs::create_directories(dir_ / "HELP");
    put("HELP/index.htm", "<html></html>\n");
    ini_read_settings();
    ASSERT_EQ(std::string(g_help_path), "HELP/index.htm");
    g_run_open_result = [](const char* p) { s_desktop = p; };
    key(WXK_F1);
    g_run_open_result = nullptr;
    EXPECT_EQ(s_desktop, "HELP/index.htm");
    EXPECT_EQ(opened_by(ID_HELP), "HELP/index.htm\n");
}

// Help > Home Page: the README that comes beside the program, next to the help pages.
TEST_F(HelpWindow, TheHomePageIsTheReadmeBesideTheProgram)
{
    ini_read_settings();
    EXPECT_EQ(opened_by(ID_WEB_PAGE), std::string(g_prog_dir) + "README.md\n");
}

TEST(HomePage, TheBuildPutsTheReadmeBesideTheProgram)
{
    auto text = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string shipped = text(std::string(VELMOR_BUILD_DIR) + "/bin/README.md");
    EXPECT_FALSE(shipped.empty());
    EXPECT_TRUE(shipped == text(std::string(VELMOR_TEST_DATA) + "/../../README.md"))
        << "bin/README.md is not the README";
    EXPECT_TRUE(fs::is_directory(std::string(VELMOR_BUILD_DIR) + "/bin/HELP"));
}

// The page beside the built programs: keys, mouse, menus and the command line, in English and
// in Japanese.
TEST(HelpPage, ComesWithTheProgramInBothLanguages)
{
    std::ifstream in(std::string(VELMOR_BUILD_DIR) + "/bin/HELP/index.htm", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part : {"<meta charset=\"utf-8\">", "id=\"mouse\"", "id=\"keys\"", "id=\"menus\"",
                             "id=\"commandline\"", "lang=\"ja\"", "3D 表示のキー", "コマンドライン",
                             "<kbd>F1</kbd>", "<code>-X1</code>", "</html>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}
