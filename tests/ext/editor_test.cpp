#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/editor.h"
#include "ext_fixture.h"

namespace {

const std::string k_fake_editor = std::string(VELMOR_TEST_DATA) + "/ext/fake_editor.sh";

// Environment variables set for a test's life and restored after it.
class EnvSet {
public:
    EnvSet(std::initializer_list<std::pair<const char*, std::string>> vars)
    {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~EnvSet()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class EditorTest : public ExtTest {
protected:
    void SetUp() override {
        ExtTest::SetUp();
        saved_ = g_editor_paths;
        args_ = (scratch_ / "args.txt").string();
        ::setenv("VL_EDITOR_ARGS", args_.c_str(), 1);
        ::unsetenv("VL_EDITOR_STAY");
        g_editor_kind = 0;
        g_editor_pid = 0;
        g_editor_nc_path[0] = 0;
        g_editor_follow = 0;
        std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", k_fake_editor.c_str());
    }
    void TearDown() override {
        g_editor_paths = saved_;
        g_editor_pid = 0;
        ::unsetenv("VL_EDITOR_ARGS");
        ::unsetenv("VL_EDITOR_STAY");
        ExtTest::TearDown();
    }
    // Waits for the started fake editor to end and returns the arguments it was given.
    std::vector<std::string> args_of(int32_t pid) {
        EXPECT_GT(pid, 0);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        std::vector<std::string> lines;
        std::ifstream in(args_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void set_option(const char* option) {
        std::snprintf(g_editor_paths.option, sizeof g_editor_paths.option, "%s", option);
    }
    EditorPaths saved_;
    std::string args_;
};

}  // namespace

TEST(EditorNames, TheKindComesFromTheEndOfTheProgramName)
{
    struct Case {
        const char* program;
        int32_t kind;
        bool known;
    } cases[] = {
        {"C:\\Tools\\maruo.exe", 1, true},  {"/opt/Hidemaru", 1, true},
        {"/usr/bin/terapad", 2, true},      {"K2Editor.EXE", 3, true},
        {"notepad.exe", 0, true},           {"/usr/bin/gedit", -1, false},
        {"MIW", -1, false},                 {"maruo.exe.bak", -1, false},
    };
    for (const Case& c : cases) {
        EditorRecognition r = editor_recognise(c.program);
        EXPECT_EQ(r.kind, c.kind) << c.program;
        EXPECT_EQ(r.known, c.known) << c.program;
    }
}

TEST(EditorArgs, TemplateIsSplitBeforeTheNamesAreInserted)
{
    const char* path = "/tmp/my prog;rm -rf x.nc";
    struct Case {
        const char* program;
        const char* option;
        std::vector<std::string> want;
    } cases[] = {
        {"/usr/bin/my editor", "+%2 %1", {"/usr/bin/my editor", "+12", path}},
        {"code", "-g %1:%2", {"code", "-g", std::string(path) + ":12"}},
        {"ed", "%1", {"ed", path}},
        {"ed", "\"--file=%1\" --line %2", {"ed", std::string("--file=") + path, "--line", "12"}},
        {"ed", "%3 100%", {"ed", "%3", "100%"}},
        {"ed", "", {"ed"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor_build_args(c.program, c.option, path, 12), c.want) << c.option;
}

// A second window of the program: the "ExecSelf" template expanded as the editor's, the NC
// program by its full name (the second window starts in the start folder, which need not be the
// current one), the arguments that name it left out when none is selected.
TEST_F(EditorTest, TheSecondWindowStartsWithTheProgramsOptionsOnTheNcFile)
{
    const std::filesystem::path saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch_);
    std::ofstream(scratch_ / "my part.nc") << "G0 X0\n";
    const std::string full = (scratch_ / "my part.nc").string();
    struct Case {
        const char* option;  // null: the built-in one
        const char* nc;
        std::vector<std::string> want;
    } cases[] = {
        {nullptr, "my part.nc", {"/opt/velmor", "-X2", full}},
        {nullptr, nullptr, {"/opt/velmor", "-X2"}},
        {nullptr, "", {"/opt/velmor", "-X2"}},
        {"-I \"my settings.ini\" --nc=%1 -X3", "my part.nc",
         {"/opt/velmor", "-I", "my settings.ini", "--nc=" + full, "-X3"}},
        {"-I x.ini --nc=%1 -X3", nullptr, {"/opt/velmor", "-I", "x.ini", "-X3"}},
        {"", "my part.nc", {"/opt/velmor"}},
    };
    for (const Case& c : cases) {
        std::snprintf(g_editor_paths.self_option, sizeof g_editor_paths.self_option, "%s",
                      c.option ? c.option : SETTINGS_SELF_OPTION);
        EXPECT_EQ(editor_self_args("/opt/velmor", c.nc), c.want) << (c.option ? c.option : "default");
    }
    std::filesystem::current_path(saved_cwd);
}

TEST(EditorMacro, SlotsMapToMenuCommands)
{
    const EditorPaths saved = g_editor_paths;
    struct Case {
        int32_t slot, want;
    } cases[] = {{-1, 283}, {0, 145}, {15, 160}, {16, 205}, {20, 209}, {30, 219}, {31, 234}, {80, 283}};
    for (const Case& c : cases) {
        g_editor_paths.macro_no = c.slot;
        editor_set_macro_command();
        EXPECT_EQ(g_editor_macro_cmd, c.want) << c.slot;
    }
    g_editor_macro_cmd = 555;
    g_editor_paths.macro_no = 90;  // beyond the table: unchanged
    editor_set_macro_command();
    EXPECT_EQ(g_editor_macro_cmd, 555);
    g_editor_paths = saved;
}

TEST_F(EditorTest, JumpMacroIsWrittenBesideTheEditor)
{
    const std::string program = (scratch_ / "maruo.exe").string();
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", program.c_str());
    std::snprintf(g_editor_paths.macro_name, sizeof g_editor_paths.macro_name, "JUMP.MAC");
    const std::string macro = (scratch_ / "JUMP.MAC").string();
    for (auto [line, text] : {std::pair{0, "moveto 0,0;"}, {1, "moveto 0,0;"}, {12, "moveto 0,11;"}}) {
        ASSERT_TRUE(editor_write_jump_macro(1, line));
        std::ifstream in(macro);
        std::string got;
        std::getline(in, got);
        EXPECT_EQ(got, text) << line;
    }
    EXPECT_FALSE(editor_write_jump_macro(2, 5));
    std::snprintf(g_editor_paths.macro_name, sizeof g_editor_paths.macro_name, "/nonexistent/dir/M");
    EXPECT_FALSE(editor_write_jump_macro(1, 5));
}

TEST_F(EditorTest, TheEditorStartsWithAnArgumentVector)
{
    set_option("+%2 %1");
    const std::string nc = (scratch_ / "my prog;echo x.nc").string();
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", nc.c_str());
    editor_open_nc(-42);  // the picked line's magnitude
    EXPECT_EQ(args_of(g_editor_pid), (std::vector<std::string>{"+42", nc}));
    EXPECT_EQ(g_editor_follow, 0);
    EXPECT_EQ(g_editor_kind, 0);
}

TEST_F(EditorTest, TheSameFileIsOpenedOnce)
{
    ::setenv("VL_EDITOR_STAY", "30", 1);
    set_option("%1");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/A.NC");
    editor_open_nc(0);
    const int32_t first = g_editor_pid;
    ASSERT_GT(first, 0);
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");  // case does not matter
    editor_open_nc(0);
    EXPECT_EQ(g_editor_pid, first);
    ::kill(first, SIGTERM);
    ::waitpid(first, nullptr, 0);
}

TEST_F(EditorTest, AProgramThatCannotStartLeavesNoEditor)
{
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", "/nonexistent/editor");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");
    editor_open_nc(0);
    EXPECT_EQ(g_editor_pid, 0);
    EXPECT_EQ(g_editor_follow, 0);
    EXPECT_STREQ(g_editor_nc_path, "");
    EXPECT_EQ(editor_run("", "/data/a.ttl"), -1);
}

TEST_F(EditorTest, OtherDefinitionFilesGoAsOneArgument)
{
    const int32_t pid = editor_run(k_fake_editor.c_str(), "/data/tool table.ttl");
    EXPECT_EQ(args_of(pid), std::vector<std::string>{"/data/tool table.ttl"});
}

TEST_F(EditorTest, TheEditorPluginFollowsTheRun)
{
    load_set("full");
    set_option("%1");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");
    editor_open_nc(0);
    args_of(g_editor_pid);
    EXPECT_TRUE(called("FIND /data/a.nc"));
    EXPECT_EQ(g_editor_follow, 1);
    EXPECT_EQ(g_editor_can_jump, 1);
    editor_jump_to_line(g_editor_kind, 25, 300);
    editor_step_line(g_editor_kind, 1);
    editor_step_line(g_editor_kind, 7);
    editor_exit(g_editor_kind);
    const std::vector<std::string> want{"JUMP 25", "TOP", "DOWN 7", "EXIT"};
    std::vector<std::string> got = calls();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - 4, got.end()), want);
    EXPECT_EQ(g_editor_follow, 0);
}

// "notepad", the settings' default, is the desktop's text editor: the handler of text/plain by
// its desktop entry, else a graphical $VISUAL; never an editor that needs a terminal.
TEST_F(EditorTest, NotepadIsTheDesktopsTextEditor)
{
    const std::string path = std::string(VELMOR_TEST_DATA) + "/ext/bin:" + std::getenv("PATH");
    const EnvSet env{{"PATH", path},
                     {"XDG_DATA_HOME", (scratch_ / "share").string()},
                     {"XDG_DATA_DIRS", (scratch_ / "none").string()},
                     {"VL_TEXT_HANDLER", "velmor-test.desktop"}};
    std::filesystem::create_directories(scratch_ / "share/applications");
    const std::string entry = (scratch_ / "share/applications/velmor-test.desktop").string();
    const std::string nc = "/data/my part.nc";
    const std::string terminal_vim = "[Desktop Entry]\nExec=vim %F\nTerminal=true\n";
    struct Case {
        std::string desktop_entry;  // empty: no entry of that name
        std::string visual;         // empty: unset
        std::vector<std::string> before_file;  // the editor's own arguments; empty: nothing starts
    } cases[] = {
        {"[Desktop Entry]\nName=Text\nExec=" + k_fake_editor + " --new-window %U\nTerminal=false\n",
         "", {k_fake_editor, "--new-window"}},
        {"[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=" + k_fake_editor + "\n", "",
         {k_fake_editor}},
        {terminal_vim, "vi", {}},
        {terminal_vim, k_fake_editor + " -w", {k_fake_editor, "-w"}},
        {"", "emacs -nw", {}},
        {"", "", {}},
    };
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", "notepad");
    set_option("%1");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", nc.c_str());
    for (const Case& c : cases) {
        std::filesystem::remove(entry);
        if (!c.desktop_entry.empty())
            std::ofstream(entry) << c.desktop_entry;
        if (c.visual.empty())
            ::unsetenv("VISUAL");
        else
            ::setenv("VISUAL", c.visual.c_str(), 1);
        for (const std::string& file : {nc, std::string("/data/atc.ttl")}) {
            std::filesystem::remove(args_);
            g_editor_pid = 0;
            // The NC editor, and the definition files' editors, which default to the same.
            const int32_t pid = file == nc ? (editor_open_nc(0), g_editor_pid)
                                           : editor_run("notepad", file.c_str());
            if (c.before_file.empty()) {
                EXPECT_LE(pid, 0) << c.desktop_entry << c.visual;
                continue;
            }
            std::vector<std::string> want(c.before_file.begin() + 1, c.before_file.end());
            want.push_back(file);
            EXPECT_EQ(args_of(pid), want) << c.desktop_entry << c.visual;
        }
    }
    ::unsetenv("VISUAL");
}

TEST_F(EditorTest, ARecognisedEditorReleasesTheEditorPlugin)
{
    load_set("full");
    const std::string program = (scratch_ / "notepad").string();  // recognised, not present
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", program.c_str());
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");
    editor_open_nc(0);
    EXPECT_EQ(g_plugin_editor.handle, nullptr);
    EXPECT_EQ(g_plugin_editor.find_window, nullptr);
    EXPECT_FALSE(called("FIND /data/a.nc"));
    EXPECT_EQ(g_editor_kind, 0);
}
