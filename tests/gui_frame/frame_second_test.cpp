// X over the view starts a second window: the windowed program itself, in the start folder, on
// the NC program of this one with this program's option "-X2" (select it, fit a stock, cut).
#include "frame_fixture.h"

#include "gui/view_window.h"

#include <signal.h>
#include <unistd.h>

namespace {

const fs::path VELMOR = fs::path(VELMOR_BATCH_EXE).parent_path() / "velmor";

struct Child {
    pid_t pid;
    std::vector<std::string> args;
    fs::path cwd;
};

// The processes this one started that run the windowed program, with their arguments and folder.
std::vector<Child> started_windows()
{
    std::vector<Child> found;
    const fs::path program = fs::canonical(VELMOR);
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        std::istringstream rest(close == std::string::npos ? "" : line.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        std::error_code err;
        if (ppid != ::getpid() || fs::read_symlink(e.path() / "exe", err) != program)
            continue;
        Child c{pid_t(std::stol(name)), {}, fs::read_symlink(e.path() / "cwd", err)};
        std::ifstream cmdline(e.path() / "cmdline", std::ios::binary);
        for (std::string arg; std::getline(cmdline, arg, '\0');)
            c.args.push_back(arg);
        found.push_back(c);
    }
    return found;
}

TEST_F(FrameTest, XStartsASecondWindowOnTheProgram)
{
    ASSERT_TRUE(fs::exists(VELMOR)) << VELMOR;
    start({"part.nc"});
    ASSERT_TRUE(gui_wait_for([] { return g_nc_selected == 1 && !frame_automation_running(); }, 5000));
    g_gui_self_program = VELMOR.c_str();
    frame_send_key_to_view('X');
    g_gui_self_program = nullptr;
    std::vector<Child> windows;
    // Its arguments are there once the program has taken over the process.
    ASSERT_TRUE(gui_wait_for([&] {
        windows = started_windows();
        return !windows.empty() && !windows[0].args.empty();
    }, 10000));
    ASSERT_EQ(windows.size(), 1u);
    const Child second = windows[0];
    EXPECT_EQ(second.args, (std::vector<std::string>{VELMOR.string(), "-X2", (dir_ / "part.nc").string()}));
    EXPECT_EQ(second.cwd, fs::canonical(dir_));
    // It comes up on the program and cuts it (its texts are English: the message file lies
    // beside it), while this one stays as it was.
    std::string title;
    const bool cutting = gui_wait_for([&] {
        for (const ScreenWindow& w : gui_screen_stack())
            if (w.title.find("part.nc") != std::string::npos &&
                w.title.find("Cutting : Real") != std::string::npos)
                title = w.title;
        return !title.empty();
    }, 90000);
    ::kill(second.pid, SIGKILL);
    EXPECT_TRUE(cutting) << "no window cutting part.nc";
    EXPECT_EQ(title.rfind("OGUMA VMC - part.nc", 0), 0u) << title;
    EXPECT_EQ(g_run_mode.load(), 0);
}

}  // namespace
