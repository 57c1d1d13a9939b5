// velmor-batch as a process on programs that would run for a long while and on stop requests: a
// stopped run of every kind, every road to the data check answering a stop signal as a stopped
// run does, a request that comes before the run, SLEEP and EXEC answering one, a second one,
// scripts that EXEC the batch program on themselves, and names that are no regular file (a
// device, a FIFO) refused before they are opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string STOP_DATA = std::string(VELMOR_TEST_DATA) + "/batch/";
const std::string HANUC = std::string(VELMOR_BUILD_DIR) + "/bin/hanuc.ctl";

// About 10^12 blocks: three sub-programs each called 9999 times by the one above.
const char NESTED[] = "%\nO0001\nG90 G54 T1 M06\nG0 X0 Y0 Z5.\nG1 Z-1. F100\nM98 P1 L9999\nM30\n"
                      "O1\nM98 P2 L9999\nM99\nO2\nM98 P3 L9999\nM99\nO3\nG1 X1.\nG90\nM99\n%\n";

std::string read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct StopJob {
    std::string dir;

    StopJob()
    {
        char tmpl[] = "/tmp/velmor-stop-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        write("velmor.ini", read(STOP_DATA + "velmor.ini"));
        write("velmor5000.mes", read(STOP_DATA + "velmor5000.mes"));
    }
    ~StopJob() { std::system(("rm -rf " + dir).c_str()); }
    StopJob(const StopJob&) = delete;
    StopJob& operator=(const StopJob&) = delete;
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir + name, std::ios::binary) << text;
    }
    std::string file(const std::string& name) const { return read(dir + name); }
    bool exists(const std::string& name) const { return access((dir + name).c_str(), F_OK) == 0; }
};

// Starts the program in a process group of its own, which a hang's end kills whole (programs it
// started among them).
pid_t start(const StopJob& job, const std::vector<std::string>& args)
{
    const std::string exe = VELMOR_BATCH_EXE;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(job.dir.c_str()) != 0)
            _exit(99);
        FILE* err = std::freopen("err.txt", "w", stderr);
        FILE* out = std::freopen("out.txt", "w", stdout);
        (void)err, (void)out;
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(98);
    }
    return pid;
}

// True while the process has the named file open and has read from it: the data check runs
// (finding the file opens it without reading).
bool reading(pid_t pid, const std::string& name)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        char target[512];
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        const std::string t = target;
        if (t.size() < name.size() || t.compare(t.size() - name.size(), name.size(), name) != 0)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e->d_name);
        std::string key;
        long long pos = 0;
        if (info >> key >> pos && key == "pos:" && pos > 0)
            found = true;
    }
    closedir(d);
    return found;
}

// Waits for the process's end; a process that is still there after a long while is killed with
// its group (a hang) and gives -1.
int wait_end(pid_t pid)
{
    int rc = 0;
    for (int i = 0; i < 6000; ++i) {
        if (waitpid(pid, &rc, WNOHANG) == pid)
            return WIFEXITED(rc) ? WEXITSTATUS(rc) : -2;
        usleep(5000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &rc, 0);
    return -1;
}

// The programs the process has started and not yet reaped.
std::vector<pid_t> children(pid_t pid)
{
    std::vector<pid_t> found;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(tasks.c_str());
    if (!d)
        return found;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + e->d_name + "/children");
        for (pid_t child; in >> child;)
            found.push_back(child);
    }
    closedir(d);
    return found;
}

// How many processes the process group holds.
int group_size(pid_t group)
{
    int n = 0;
    DIR* d = opendir("/proc");
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        // The fields after the command's closing parenthesis: state, parent, group.
        const size_t close = line.rfind(')');
        std::istringstream rest(close == std::string::npos ? "" : line.substr(close + 1));
        std::string state;
        pid_t parent = 0, pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != "Z")
            n++;
    }
    if (d)
        closedir(d);
    return n;
}

// Waits until test() holds, at most a long while; false when it never did.
template <typename Test>
bool wait_for(Test test)
{
    for (int i = 0; i < 12000; ++i) {
        if (test())
            return true;
        usleep(5000);
    }
    return false;
}

// The run's worker thread shows that the run has begun.
bool run_begun(pid_t pid)
{
    int n = 0;
    if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n > 1;
}

// Zigzags long enough that a run is still cutting when a stop request comes.
std::string long_program()
{
    std::string nc = "%\nO0002\nG90 G54\nT1 M06\nG00 X0. Y0. Z5.\nG01 Z-3. F200\n";
    for (int i = 0; i < 400; ++i)
        nc += "G01 X50. Y" + std::to_string(i % 40) + ".5 F500\nX0.\n";
    return nc + "G00 Z50.\nM30\n%\n";
}

std::vector<std::string> defs(const std::string& ctl)
{
    return {"-T", STOP_DATA + "tools.ttl", "-C", ctl, "-M", STOP_DATA + "mill.mtl"};
}

// The definitions the settings name, beside them in the job's folder (for scripts that start
// the program again).
void copy_definitions(const StopJob& job)
{
    for (const char* name : {"tools.ttl", "mill.ctl", "mill.mtl"})
        job.write(name, read(STOP_DATA + name));
}

}  // namespace

TEST(BatchStop, StoppedQuietRunExitsWithTheFailureCode)
{
    StopJob job;
    job.write("long.nc", long_program());
    std::vector<std::string> args = defs(STOP_DATA + "mill.ctl");
    args.insert(args.end(), {"long.nc", "-X6", "-D", "(0,0,-10,50,40,0)", "-P", "(0.5,0.05)", "-O", "cut.zev"});
    pid_t pid = start(job, args);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_for([&] { return run_begun(pid); }));
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_end(pid), 255);
    EXPECT_NE(job.file("err.txt").find("the run was stopped"), std::string::npos) << job.file("err.txt");
    // The job still goes on to its save after the stopped run.
    EXPECT_TRUE(job.exists("cut.zev"));
}

TEST(BatchStop, EveryRoadToTheDataCheckAnswersAStopSignal)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* script;
    } cases[] = {
        {"-V", {"nest.nc", "-V"}, nullptr},
        {"-V5", {"nest.nc", "-V5"}, nullptr},
        {"-V6", {"nest.nc", "-V6"}, nullptr},
        {"-X6 without a stock", {"nest.nc", "-X6", "-O", "cut.zev"}, nullptr},
        {"VERIFY", {"job.mac"}, "SELECT_NCDATA nest.nc\nVERIFY\nEXIT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopJob job;
        job.write("nest.nc", NESTED);
        job.write("verify_form.def", "TIME $TIME\n");
        if (c.script)
            job.write("job.mac", c.script);
        std::vector<std::string> args = defs(HANUC);
        args.insert(args.end(), c.args.begin(), c.args.end());
        pid_t pid = start(job, args);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_for([&] { return reading(pid, "/nest.nc"); }));
        kill(pid, SIGINT);
        EXPECT_EQ(wait_end(pid), 255) << job.file("err.txt");
        EXPECT_NE(job.file("err.txt").find("the run was stopped"), std::string::npos) << job.file("err.txt");
        // A check cut short makes no report and no stock.
        EXPECT_FALSE(job.exists("verify.txt"));
        EXPECT_FALSE(job.exists("cut.zev"));
    }
}

TEST(BatchStop, NamesThatAreNoRegularFileAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* said;      // in stderr
        const char* logged;    // in the run log
    } cases[] = {
        {"NC file on a device", {"zero.nc", "-V"}, 2, "The NC data is not a regular file.", ""},
        {"NC file a FIFO", {"fifo.nc", "-V6"}, 2, "The NC data is not a regular file.", ""},
        {"sub-program on a device, -V", {"main.nc", "-V"}, 0, "",
         "sub-program zero is not a regular file; the call is skipped"},
        {"sub-program on a device, a run", {"main.nc", "-D", "(-10,-10,-10,10,10,0)", "-X6"}, 0, "",
         "sub-program zero is not a regular file; the call is skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopJob job;
        ASSERT_EQ(symlink("/dev/zero", (job.dir + "zero.nc").c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", (job.dir + "zero").c_str()), 0);
        ASSERT_EQ(mkfifo((job.dir + "fifo.nc").c_str(), 0600), 0);
        job.write("main.nc", "%\nO0001\nG90 G54 T1 M06\nG0 X0 Y0 Z5.\nM98 <zero>\nG1 Z-1. F100\nM30\n%\n");
        std::vector<std::string> args = defs(STOP_DATA + "mill.ctl");
        args.insert(args.end(), c.args.begin(), c.args.end());
        pid_t pid = start(job, args);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(wait_end(pid), c.status) << job.file("err.txt");
        EXPECT_NE(job.file("err.txt").find(c.said), std::string::npos) << job.file("err.txt");
        EXPECT_NE(job.file("velmor.log").find(c.logged), std::string::npos) << job.file("velmor.log");
    }
}

// Every kind of run that a stop request ends tells its caller so: a shell must not take a cut
// that did not finish for success. The save asked for still follows the stopped run.
TEST(BatchStop, EveryStoppedRunExitsWithTheFailureCode)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* script;
    } cases[] = {
        {"-X2", {"long.nc", "-X2"}, nullptr},
        {"-X3", {"long.nc", "-X3"}, nullptr},
        {"-X4", {"long.nc", "-X4"}, nullptr},
        {"-X5", {"long.nc", "-X5"}, nullptr},
        {"a script that goes on", {"job.mac"}, "SELECT_NCDATA long.nc\nCUT(REAL)\nCONTINUE\nSAVE_WORK cut.zev\nEXIT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopJob job;
        job.write("long.nc", long_program());
        if (c.script)
            job.write("job.mac", c.script);
        std::vector<std::string> args = defs(STOP_DATA + "mill.ctl");
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-D", "(0,0,-10,50,40,0)", "-P", "(0.5,0.05)"});
        if (!c.script)
            args.insert(args.end(), {"-O", "cut.zev"});
        pid_t pid = start(job, args);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_for([&] { return run_begun(pid); }));
        kill(pid, SIGINT);
        EXPECT_EQ(wait_end(pid), 255) << job.file("err.txt");
        EXPECT_NE(job.file("err.txt").find("the run was stopped"), std::string::npos) << job.file("err.txt");
        EXPECT_TRUE(job.exists("cut.zev"));
    }
}

// A stop request that comes while the stock is read, before any run: the job ends there, nothing
// cut or written.
TEST(BatchStop, ARequestBeforeTheRunIsKept)
{
    StopJob job;
    job.write("long.nc", long_program());
    // A stock of some 35 MB, read long enough for the request to come during it.
    pid_t maker = start(job, {"-D", "(0,0,-20,100,80,0)", "-P", "(0.1,1)", "-O", "big.zev"});
    ASSERT_EQ(wait_end(maker), 0) << job.file("err.txt");
    std::vector<std::string> args = defs(STOP_DATA + "mill.ctl");
    args.insert(args.end(), {"big.zev", "long.nc", "-X6", "-O", "cut.zev"});
    pid_t pid = start(job, args);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_for([&] { return reading(pid, "/big.zev"); }));
    kill(pid, SIGINT);
    EXPECT_EQ(wait_end(pid), 255) << job.file("err.txt");
    EXPECT_NE(job.file("err.txt").find("velmor-batch: stopped by a stop request: nothing further is cut or written\n"),
              std::string::npos)
        << job.file("err.txt");
    EXPECT_FALSE(job.exists("cut.zev"));
    // No run began: a run names its program in the run log.
    EXPECT_EQ(job.file("velmor.log").find("long.nc"), std::string::npos) << job.file("velmor.log");
}

// SLEEP and EXEC answer a stop request at once (EXEC asks the program it started to end), and
// the script then ends as a stopped one.
TEST(BatchStop, SleepAndExecAnswerAStopRequest)
{
    struct Case {
        const char* what;
        const char* script;
    } cases[] = {
        {"SLEEP", "EXEC touch sleeping\nSLEEP 100000\nSAVE_WORK cut.zev\nEXIT\n"},
        {"EXEC", "EXEC sleep 100\nSAVE_WORK cut.zev\nEXIT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopJob job;
        copy_definitions(job);
        job.write("job.mac", c.script);
        pid_t pid = start(job, {"job.mac", "-D", "(0,0,-10,50,40,0)"});
        ASSERT_GT(pid, 0);
        std::vector<pid_t> started;
        if (std::string(c.what) == "SLEEP") {
            EXPECT_TRUE(wait_for([&] { return job.exists("sleeping") && children(pid).empty(); }));
            // The next line, the SLEEP, has begun.
            usleep(300000);
        } else {
            EXPECT_TRUE(wait_for([&] { return !(started = children(pid)).empty(); }));
        }
        kill(pid, SIGINT);
        EXPECT_EQ(wait_end(pid), 4) << job.file("err.txt");
        EXPECT_NE(job.file("err.txt").find("stopped by a stop request"), std::string::npos) << job.file("err.txt");
        EXPECT_FALSE(job.exists("cut.zev"));
        for (pid_t child : started)
            EXPECT_NE(kill(child, 0), 0) << "the program EXEC started still runs";
    }
}

// A script that EXECs the batch program on itself: the copies nest only a few deep, the deepest
// says why it refuses, and the chain ends.
TEST(BatchStop, AnExecOfTheBatchProgramNestsOnlyAFewDeep)
{
    StopJob job;
    copy_definitions(job);
    job.write("job.mac", std::string("EXEC ") + VELMOR_BATCH_EXE + " job.mac\nEXIT\n");
    pid_t pid = start(job, {"job.mac"});
    ASSERT_GT(pid, 0);
    // The top job and three nested copies at most, and a last one that refuses at once; a chain
    // that grows beyond them is ended here rather than left to grow. Built with the address
    // sanitizer, a program that ends is stopped by a leak-checking process of its own in its
    // group, one at a time as the copies end one after another.
#ifdef __SANITIZE_ADDRESS__
    const int bound = 6;
#else
    const int bound = 5;
#endif
    int most = 0;
    int rc = 0;
    for (int i = 0; i < 12000 && waitpid(pid, &rc, WNOHANG) != pid; ++i) {
        most = std::max(most, group_size(pid));
        if (most > bound) {
            kill(-pid, SIGKILL);
            waitpid(pid, &rc, 0);
            break;
        }
        usleep(5000);
    }
    EXPECT_LE(most, bound);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << job.file("err.txt");
    EXPECT_NE(job.file("err.txt").find("velmor-batch: started by command scripts' EXEC 4 deep (3 at most): the "
                                       "job is refused\n"),
              std::string::npos)
        << job.file("err.txt");
    EXPECT_NE(job.file("velmor.log").find("exit status 2"), std::string::npos) << job.file("velmor.log");
}

// The first request waits for what it stopped (here a program that does not end when asked); a
// second one ends the job at once.
TEST(BatchStop, ASecondStopRequestEndsTheJobAtOnce)
{
    StopJob job;
    copy_definitions(job);
    job.write("job.mac", "EXEC sh -c \"trap '' TERM; touch deaf; exec sleep 100\"\nEXIT\n");
    pid_t pid = start(job, {"job.mac"});
    ASSERT_GT(pid, 0);
    std::vector<pid_t> started;
    EXPECT_TRUE(wait_for([&] { return job.exists("deaf") && !(started = children(pid)).empty(); }));
    kill(pid, SIGINT);
    usleep(300000);
    int rc = 0;
    EXPECT_EQ(waitpid(pid, &rc, WNOHANG), 0) << "the first request ended the job";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_end(pid), 255) << job.file("err.txt");
    EXPECT_NE(job.file("err.txt").find("velmor-batch: a second stop request: ended at once\n"), std::string::npos)
        << job.file("err.txt");
    for (pid_t child : started)
        kill(child, SIGKILL);
}
