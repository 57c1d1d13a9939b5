#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/editor.h"
#include "ext/editor_remote.h"
#include "ext/opener.h"
#include "ext_fixture.h"
#include "nc/nc_state.h"

#include <algorithm>
#include <chrono>
#include <thread>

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
        {"/usr/bin/gvim", 4, true},         {"GVIM.EXE", 4, true},
        {"emacsclient", 5, true},           {"/usr/bin/vim", -1, false},
        {"/usr/bin/emacs", -1, false},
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
    // A FIFO in its place (whose open waits for a reader) is no file to write: refused at once.
    const std::string fifo = (scratch_ / "FIFO.MAC").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::snprintf(g_editor_paths.macro_name, sizeof g_editor_paths.macro_name, "FIFO.MAC");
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
    editor_open_nc(0);
    EXPECT_EQ(g_editor_pid, first);
    // Case counts: another file, started in its turn.
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");
    editor_open_nc(0);
    const int32_t second = g_editor_pid;
    EXPECT_NE(second, first);
    for (int32_t pid : {first, second}) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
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
    // Recognised, not present.
    for (auto [name, kind] : {std::pair{"notepad", 0}, {"gvim", 4}, {"emacsclient", 5}}) {
        load_set("full");
        const std::string program = (scratch_ / name).string();
        std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", program.c_str());
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/a.nc");
        editor_open_nc(0);
        EXPECT_EQ(g_plugin_editor.handle, nullptr) << name;
        EXPECT_EQ(g_plugin_editor.find_window, nullptr) << name;
        EXPECT_FALSE(called("FIND /data/a.nc")) << name;
        EXPECT_EQ(g_editor_kind, kind) << name;
        plugin_unload_all();
    }
}

// The server an editor option names is the one every later call reaches; gvim without one gets
// this program's own.
TEST(EditorRemote, TheClientReachesTheServerTheOptionNames)
{
    using Args = std::vector<std::string>;
    struct Case {
        int32_t kind;
        Args args, open, client;
    } cases[] = {
        {EDITOR_KIND_GVIM, {"gvim", "--remote-silent", "+3", "/a.nc"},
         {"gvim", "--servername", "VELMOR", "--remote-silent", "+3", "/a.nc"},
         {"gvim", "--servername", "VELMOR"}},
        {EDITOR_KIND_GVIM, {"gvim", "--servername", "MINE", "--remote", "/a.nc"},
         {"gvim", "--servername", "MINE", "--remote", "/a.nc"}, {"gvim", "--servername", "MINE"}},
        {EDITOR_KIND_EMACS, {"emacsclient", "-n", "+3", "/a.nc"}, {"emacsclient", "-n", "+3", "/a.nc"},
         {"emacsclient"}},
        {EDITOR_KIND_EMACS, {"emacsclient", "-s", "work", "-n", "--socket-name=x", "-fy", "/a.nc"},
         {"emacsclient", "-s", "work", "-n", "--socket-name=x", "-fy", "/a.nc"},
         {"emacsclient", "-s", "work", "--socket-name=x", "-fy"}},
    };
    for (const Case& c : cases) {
        const Args open = editor_remote_open_args(c.kind, c.args);
        EXPECT_EQ(open, c.open) << c.args[1];
        EXPECT_EQ(editor_remote_client(c.kind, open), c.client) << c.args[1];
    }
    EXPECT_STREQ(editor_remote_line_option(EDITOR_KIND_GVIM), "--remote-silent +%2 %1");
    EXPECT_STREQ(editor_remote_line_option(EDITOR_KIND_EMACS), "-n +%2 %1");
}

namespace {

// What the program asks gvim and emacsclient, as the stand-ins (tests/data/ext/remote) write
// it: the program's name and its arguments, tab-separated.
struct RemoteCalls {
    const char* name;
    int32_t kind;
    std::string (*holds)(const std::string& file);
    std::string (*open)(const std::string& file, int line);
    std::string (*go)(const std::string& file, int line);
    std::string (*forward)(const std::string& file);
    std::string (*close)(const std::string& file);
};

std::string vim_buffer(const std::string& f)
{
    return "get(map(filter(getbufinfo(), {_, b -> b.name ==# '" + f + "'}), {_, b -> b.bufnr}), 0, -1)";
}
std::string emacs_buffer(const std::string& f, const std::string& body)
{
    return "(let ((b (find-buffer-visiting \"" + f + "\"))) (when b " + body + ") nil)";
}
const std::string VIM = "gvim\t--servername\tVELMOR\t--remote-expr\t";
const std::string EMACS = "emacsclient\t--eval\t";

const RemoteCalls k_gvim{
    "gvim", EDITOR_KIND_GVIM,
    [](const std::string& f) {
        return VIM + "len(filter(getbufinfo({'bufloaded': 1}), {_, b -> b.name ==# '" + f + "'}))";
    },
    [](const std::string& f, int line) {
        return "gvim\t--servername\tVELMOR\t--remote-silent\t+" + std::to_string(line) + "\t" + f;
    },
    [](const std::string& f, int line) {
        return VIM + "win_execute(bufwinid(" + vim_buffer(f) + "), 'call cursor(" +
               std::to_string(line) + ", 1) | redraw')";
    },
    [](const std::string&) { return VIM + "foreground()"; },
    [](const std::string& f) {
        const std::string b = vim_buffer(f);
        return VIM + "execute(" + b + " > 0 && bufloaded(" + b + ") && !getbufvar(" + b +
               ", '&modified') ? 'bdelete ' . " + b + " : '')";
    },
};
const RemoteCalls k_emacs{
    "emacsclient", EDITOR_KIND_EMACS,
    [](const std::string& f) { return EMACS + "(if (find-buffer-visiting \"" + f + "\") t nil)"; },
    [](const std::string& f, int line) {
        return "emacsclient\t-n\t+" + std::to_string(line) + "\t" + f;
    },
    [](const std::string& f, int line) {
        return EMACS + emacs_buffer(f, "(with-current-buffer b (save-restriction (widen) "
                                       "(goto-char (point-min)) (forward-line " +
                                           std::to_string(line - 1) +
                                           ") (dolist (w (get-buffer-window-list b nil t)) "
                                           "(set-window-point w (point)))))");
    },
    [](const std::string& f) {
        return EMACS + emacs_buffer(f, "(let ((w (get-buffer-window b t))) (if w (progn "
                                       "(select-frame-set-input-focus (window-frame w)) "
                                       "(select-window w)) (pop-to-buffer b)))");
    },
    [](const std::string& f) {
        return EMACS + emacs_buffer(f, "(unless (buffer-modified-p b) (kill-buffer b))");
    },
};

// The stand-ins of gvim and emacsclient first on PATH, the run log in the scratch folder, the
// NC file a name with a blank.
class RemoteEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        path_ = std::getenv("PATH");
        ::setenv("PATH", (std::string(VELMOR_TEST_DATA) + "/ext/remote:" + path_).c_str(), 1);
        calls_ = (scratch_ / "editor.log").string();
        ::setenv("VL_EDITOR_LOG", calls_.c_str(), 1);
        ::unsetenv("VL_EDITOR_SILENT");
        std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", scratch_.c_str());
        set_option("%1");
        nc_ = (scratch_ / "my part.nc").string();
        std::ofstream(nc_) << "G0 X1.\nM30\n";
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", nc_.c_str());
        g_line_no = 0;
        opener_reset();
    }
    void TearDown() override
    {
        editor_remote_forget(false);
        g_editor_follow = 0;
        g_dir_log[0] = 0;
        ::setenv("PATH", path_.c_str(), 1);
        ::unsetenv("VL_EDITOR_LOG");
        ::unsetenv("VL_EDITOR_SILENT");
        EditorTest::TearDown();
    }
    void use(const RemoteCalls& editor)
    {
        std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", editor.name);
    }
    // The calls so far, a call repeated at once (an answer awaited) as one.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> lines;
        std::ifstream in(calls_);
        for (std::string line; std::getline(in, line);)
            if (lines.empty() || lines.back() != line)
                lines.push_back(line);
        return lines;
    }
    // The calls after the open: the first asks whether the editor holds the file, and the
    // open and the questions that wait for its answer may come in any order (the open runs
    // beside the program). Expects that part.
    std::vector<std::string> after_open(const RemoteCalls& e, int line) const
    {
        std::vector<std::string> calls = asked();
        size_t n = 0;
        int opens = 0;
        while (n < calls.size() && (calls[n] == e.holds(nc_) || calls[n] == e.open(nc_, line)))
            opens += calls[n++] == e.open(nc_, line);
        EXPECT_GE(n, 2u) << e.name;
        EXPECT_EQ(opens, 1) << e.name;
        if (!calls.empty()) {
            EXPECT_EQ(calls[0], e.holds(nc_)) << e.name;
        }
        return std::vector<std::string>(calls.begin() + std::ptrdiff_t(n), calls.end());
    }
    // Waits until `done` holds: the stand-in editors run beside the program, and on a loaded
    // machine a start of theirs can take seconds.
    template <class Done>
    static bool wait_until(Done done)
    {
        for (int i = 0; i < 1000; i++) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Waits until the last call is this one (lines go to the editor from a thread of their own).
    bool last_asked(const std::string& call) const
    {
        return wait_until([&] {
            const std::vector<std::string> lines = asked();
            return !lines.empty() && lines.back() == call;
        });
    }
    std::string run_log() const
    {
        std::ifstream in(scratch_ / "velmor.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path_, calls_, nc_;
};

}  // namespace

// Opened at the picked line, the editor is followed once it answers that it holds the file:
// jumps and steps move it to their lines, a second open only brings it forward, and the exit
// closes the buffer this program opened (when it holds no unsaved edits), never the editor.
TEST_F(RemoteEditorTest, GvimAndEmacsclientFollowThroughTheirRemoteInterface)
{
    for (const RemoteCalls* e : {&k_gvim, &k_emacs}) {
        std::filesystem::remove(calls_);
        std::filesystem::remove(calls_ + ".held");
        use(*e);
        editor_open_nc(-12);
        EXPECT_EQ(g_editor_kind, e->kind) << e->name;
        EXPECT_EQ(g_editor_follow, 1) << e->name;
        EXPECT_EQ(g_editor_can_jump, 1) << e->name;
        EXPECT_TRUE(after_open(*e, 12).empty()) << e->name;
        editor_jump_to_line(g_editor_kind, 25, 300);
        EXPECT_TRUE(last_asked(e->go(nc_, 25))) << e->name;
        editor_step_line(g_editor_kind, 7);
        EXPECT_TRUE(last_asked(e->go(nc_, 7))) << e->name;
        // Line 0, after a stop: the program's start.
        editor_step_line(g_editor_kind, 0);
        EXPECT_TRUE(last_asked(e->go(nc_, 1))) << e->name;
        editor_open_nc(0);
        EXPECT_TRUE(last_asked(e->forward(nc_))) << e->name;
        editor_exit(g_editor_kind);
        EXPECT_EQ(g_editor_follow, 0) << e->name;
        const std::vector<std::string> want{e->go(nc_, 25), e->go(nc_, 7),      e->go(nc_, 1),
                                            e->holds(nc_),  e->forward(nc_),    e->close(nc_)};
        EXPECT_EQ(after_open(*e, 12), want) << e->name;
        // Forgotten: the next line goes nowhere.
        editor_step_line(g_editor_kind, 9);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(after_open(*e, 12), want) << e->name;
    }
}

// A file the editor held before this program opened it is the user's: the exit leaves it open.
TEST_F(RemoteEditorTest, TheExitLeavesAFileItFoundOpen)
{
    for (const RemoteCalls* e : {&k_gvim, &k_emacs}) {
        std::filesystem::remove(calls_);
        std::ofstream(calls_ + ".held") << nc_ << "\n";
        use(*e);
        editor_open_nc(0);
        ASSERT_EQ(g_editor_follow, 1) << e->name;
        editor_exit(g_editor_kind);
        // The editor answers at once, maybe before the open has written its call.
        const std::string open = e->open(nc_, 1);
        auto opened = [&] {
            const std::vector<std::string> calls = asked();
            return std::find(calls.begin(), calls.end(), open) != calls.end();
        };
        wait_until(opened);
        EXPECT_TRUE(after_open(*e, 1).empty()) << e->name;
    }
}

// An editor that does not answer, or that cannot be started, is not followed; each is said once
// in the run log (and in one message box), an editor that failed not once more as not answering.
TEST_F(RemoteEditorTest, AnEditorThatDoesNotAnswerIsNotFollowed)
{
    ::setenv("VL_EDITOR_SILENT", "1", 1);
    const std::string setting = " Set EXEC_PROGRAM in section ExecEditor of velmor.ini.\n";
    struct Case {
        std::string program;
        std::string said;
    } cases[] = {
        {"gvim", " - The editor gvim did not answer: it does not follow the run." + setting},
        // emacsclient finds no server and fails.
        {"emacsclient", " - The editor emacsclient ended with status 1." + setting},
        {(scratch_ / "bin/gvim").string(),
         " - The editor " + (scratch_ / "bin/gvim").string() + " cannot be started." + setting},
    };
    g_english_ui = 1;
    for (const Case& c : cases) {
        std::filesystem::remove(scratch_ / "velmor.log");
        std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "%s", c.program.c_str());
        editor_open_nc(0);
        EXPECT_EQ(g_editor_follow, 0) << c.program;
        EXPECT_FALSE(editor_remote_following()) << c.program;
        // The failure of a start is told by the thread that waits for the editor.
        wait_until([&] { return run_log().find(c.said) != std::string::npos; });
        const std::string log = run_log();
        EXPECT_NE(log.find(nc_ + c.said), std::string::npos) << c.program << log;
        EXPECT_EQ(log.find(" - The editor", log.find(c.said) + 1), std::string::npos) << log;
    }
    g_english_ui = 0;
}

// The file goes to the editor as a string of its language: Vim doubles a single quote, Emacs
// Lisp escapes a double one.
TEST_F(RemoteEditorTest, TheFileIsQuotedForTheEditor)
{
    ::setenv("VL_EDITOR_SILENT", "1", 1);
    nc_ = (scratch_ / "it's \"one\".nc").string();
    std::ofstream(nc_) << "M30\n";
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", nc_.c_str());
    const std::string dir = scratch_.string() + "/";
    struct Case {
        const RemoteCalls* editor;
        std::string holds;
    } cases[] = {
        {&k_gvim, VIM + "len(filter(getbufinfo({'bufloaded': 1}), {_, b -> b.name ==# '" + dir +
                      "it''s \"one\".nc'}))"},
        {&k_emacs, EMACS + "(if (find-buffer-visiting \"" + dir + "it's \\\"one\\\".nc\") t nil)"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(calls_);
        use(*c.editor);
        editor_open_nc(0);
        const std::vector<std::string> calls = asked();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.holds);
    }
}

// The editor is open on one file only: a second file whose name the first begins with, or that
// differs from it in case alone, is another file, opened in its turn, and the lines go to it.
TEST_F(RemoteEditorTest, AFileOfALikeNameIsAnotherFile)
{
    struct Case {
        const char* open;
        const char* then;
    } const cases[] = {{"part.nc2", "part.nc"}, {"part.nc2", "PART.NC2"}};
    for (const RemoteCalls* e : {&k_gvim, &k_emacs})
        for (const Case& c : cases) {
            std::filesystem::remove(calls_);
            std::filesystem::remove(calls_ + ".held");
            use(*e);
            const std::string first = (scratch_ / c.open).string(), second = (scratch_ / c.then).string();
            std::ofstream(first) << "G0 X1.\nM30\n";
            std::ofstream(second) << "G0 X2.\nM30\n";
            std::snprintf(g_nc_path, sizeof g_nc_path, "%s", first.c_str());
            editor_open_nc(0);
            ASSERT_EQ(g_editor_follow, 1) << e->name;
            std::snprintf(g_nc_path, sizeof g_nc_path, "%s", second.c_str());
            editor_open_nc(0);
            const std::vector<std::string> calls = asked();
            EXPECT_NE(std::find(calls.begin(), calls.end(), e->open(second, 1)), calls.end())
                << e->name << " " << c.then;
            editor_jump_to_line(g_editor_kind, 5, 0);
            EXPECT_TRUE(last_asked(e->go(second, 5))) << e->name << " " << c.then;
            editor_remote_forget(false);
            g_editor_follow = 0;
        }
}
