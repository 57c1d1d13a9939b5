// The automation of the command line and the road of scripts in the window: the automation waits
// for the first paint, every command a script sends runs on the GUI thread while the script
// waits for it, with its requests set before and cleared after.
#include "frame_fixture.h"

#include "defs/tool.h"
#include "work/work.h"
#include "script/script.h"
#include "gui/frame_post.h"
#include "gui/gui_cmd.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/stat.h>

namespace {

TEST_F(FrameTest, CommandLineProgramIsSelectedOnceTheWindowShows)
{
    start({"part.nc"}, true);
    ASSERT_TRUE(gui_wait_for([] { return g_nc_selected == 1; }, 5000));
    ASSERT_TRUE(gui_wait_for([] { return !frame_automation_running(); }, 5000));
    gui_pump(50);
    EXPECT_EQ(caption(), "OGUMA VMC - part.nc(atc,hanuc,oguma)Check-YOON");
    // Nothing asked the program to end: the window stays.
    EXPECT_NE(g_main_frame, nullptr);
}

std::atomic<int> s_sender_returned{0};
std::atomic<int> s_handler_on_gui{0};
std::atomic<int> s_handler_saw_return{-1};
std::atomic<long> s_handler_arg{0};

int slow_handler(int, intptr_t arg)
{
    s_handler_on_gui = gui_on_gui_thread() ? 1 : 0;
    s_handler_arg = long(arg);
    wxMilliSleep(100);
    s_handler_saw_return = s_sender_returned.load();
    return 1;
}

const int s_registered = gui_cmd_register(999990, slow_handler);

TEST_F(FrameTest, ScriptCommandWaitsForItsHandler)
{
    (void)s_registered;
    start();
    s_sender_returned = 0;
    std::thread script([] {
        g_script_road.send(999990, 7);
        s_sender_returned = 1;
    });
    ASSERT_TRUE(gui_wait_for([] { return s_sender_returned.load() == 1; }, 5000));
    script.join();
    EXPECT_EQ(s_handler_on_gui.load(), 1);
    EXPECT_EQ(s_handler_arg.load(), 7);
    EXPECT_EQ(s_handler_saw_return.load(), 0);
}

// LOAD_TTL sets the path request, the window's handler reads the file from it, the request is
// cleared when the command has returned; a missing program's message box is answered on the GUI
// thread while the script waits.
TEST_F(FrameTest, ScriptRequestsFrameTheirCommands)
{
    fs::copy_file(dir_ / "atc.ttl", dir_ / "other.ttl");
    put("defs.mac", "LOAD_TTL other.ttl\nSELECT_NCDATA missing.nc\n");
    start({}, true);
    std::snprintf(g_script_path, SCRIPT_PATH_SIZE, "defs.mac");
    g_script_running = 1;
    std::thread script([] { script_run(); });
    ASSERT_TRUE(gui_wait_for([] { return g_script_running.load() == 0; }, 10000));
    script.join();
    gui_pump(50);
    EXPECT_EQ(std::string(g_ttl_path), "other.ttl");
    EXPECT_EQ(g_ttl_state, 1);
    EXPECT_EQ(g_auto_path_given, 0);
    EXPECT_EQ(g_auto_select_nc, 0);
    EXPECT_EQ(caption(), "OGUMA VMC - Not Selected(other,hanuc,oguma)Check-YOON");
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "The NC data does not exist.");
    EXPECT_EQ(boxes[0].message, "missing.nc\n\nThe NC data does not exist.");
}

// A command-line job that names a settings, colour or definition file the program cannot read is
// refused as velmor-batch refuses it: the file is named with the places it was looked for, nothing
// is cut or written, and the program ends with status 2. Quiet (-X6), the window closes by itself.
TEST_F(FrameTest, ACommandLineJobRefusesTheFilesItCannotRead)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> named;
        const char* file;
    } cases[] = {
        {{"-I", "missing.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"}, "missing.ini"},
        {{"-I", "fifo.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"}, "fifo.ini"},
        {{"-IC", "missing.ctc", "atc.ttl", "hanuc.ctl", "oguma.mtl"}, "missing.ctc"},
        {{"missing.ttl", "hanuc.ctl", "oguma.mtl"}, "missing.ttl"},
        {{"atc.ttl", "missing.ctl", "oguma.mtl"}, "missing.ctl"},
        {{"atc.ttl", "hanuc.ctl", "missing.mtl"}, "missing.mtl"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"part.nc", "-X6", "-D", "(0,0,-20,100,80,0)"};
        args.insert(args.end(), c.named.begin(), c.named.end());
        args.insert(args.end(), {"-O", "o2.zev"});
        StderrCapture err(dir_ / "stderr.txt");
        start(args);
        EXPECT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000)) << c.file;
        EXPECT_EQ(close_window(), 2) << c.file;
        // The name as given, then the places looked in, the first of them the job's folder.
        const std::string said = err.text();
        EXPECT_NE(said.find(std::string(c.file) + " (" + (g_english_ui ? "looked for: " : "探した場所: ") +
                            (dir_ / c.file).string()),
                  std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(dir_ / "o2.zev")) << c.file;
        EXPECT_FALSE(fs::exists(dir_ / "missing.ini")) << c.file;
        EXPECT_EQ(g_work_defined, 0) << c.file;
    }
    // Shown in the window, the job is refused the same way; the window stays, nothing done.
    start({"part.nc", "-X2", "-D", "(0,0,-20,100,80,0)", "missing.ttl", "hanuc.ctl", "oguma.mtl"}, true);
    gui_pump(500);
    const auto boxes = take_boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].title, "The definition file cannot be opened.");
    EXPECT_EQ(boxes[0].message.rfind("missing.ttl (looked for: ", 0), 0u) << boxes[0].message;
    EXPECT_NE(g_main_frame, nullptr);
    EXPECT_EQ(g_work_defined, 0);
    EXPECT_EQ(g_nc_selected, 0);
    EXPECT_EQ(close_window(), 2);
}

// A command-line job that could not be carried out as asked ends the windowed program with
// status 2, as velmor-batch ends: a script line said as a failure, an option where a file
// belongs, a request withdrawn (said too, as the batch program says it). A job done as asked
// ends it with 0.
TEST_F(FrameTest, ACommandLineJobEndsWithTheStatusOfTheBatchProgram)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        int code;
        std::vector<std::string> said;  // box texts, or stderr lines when quiet
    } cases[] = {
        {"script lines that fail", {"t.mac"}, "LOAD_WORK\nFOO bar\nEXECUTE prog\nSET_PITCH 0.5,inf\nEXIT\n", 2,
         {"t.mac line 1: LOAD_WORK needs a file", "t.mac line 2: FOO: no such keyword; the line is ignored",
          "t.mac line 3: EXEC needs a program", "t.mac line 4: the move pitch must not be below 0 and must be finite"}},
        {"a script done as asked", {"t.mac"}, "SET_PITCH 0.5\nEXIT\n", 0, {}},
        {"an option where a file belongs", {"part.nc", "-X6", "-O", "-D(0,0,-20,100,80,0)"}, "", 2,
         {"Command line: -O: file name missing"}},
        {"a withdrawn cut", {"-D", "(0,0,-20,100,80,0)", "-X6", "-O", "o.zev"}, "", 2,
         {"Command line: -X6: not run: no NC file was given"}},
        {"a cut done as asked", {"part.nc", "-X6", "-D", "(0,0,-20,100,80,0)", "-O", "o.zev"}, "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "velmor5000.mes");
        if (!c.script.empty())
            put("t.mac", c.script);
        StderrCapture err(dir_ / "stderr.txt");
        start(c.args, true);
        ASSERT_TRUE(gui_wait_for([] { return g_main_frame == nullptr; }, 30000));
        EXPECT_EQ(close_window(), c.code);
        const std::string said = err.text();
        std::vector<std::string> shown;
        for (const BoxCloser::Box& b : take_boxes())
            shown.push_back(b.title + ": " + b.message);
        for (const std::string& line : c.said) {
            const bool found = said.find(line + "\n") != std::string::npos ||
                               std::any_of(shown.begin(), shown.end(),
                                           [&](const std::string& s) { return s.find(line) != std::string::npos; });
            EXPECT_TRUE(found) << line << "\nstderr: " << said;
        }
        if (c.said.empty()) {
            EXPECT_TRUE(shown.empty()) << shown[0];
            EXPECT_EQ(said, "");
        }
    }
}

}  // namespace
