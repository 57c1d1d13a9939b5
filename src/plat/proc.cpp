/*
 * Starts other programs from argument vectors, reports how they ended, and sets this process's
 * signal handling and thread scheduling. The launching functions go through spawn, which refuses
 * while the sandbox is active, and exit_status turns the wait result into one number. They differ
 * in how they wait: blocking, draining a pipe first, polling so that a stop can be passed on, or
 * on a detached thread. Stop signals and pinning keep their state in file-level variables, set
 * before the handler or a later thread reads them.
 */
#include "plat/proc.h"

#include "plat/path.h"
#include "plat/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

std::vector<std::string> proc_split_args(const char* text)
{
    std::vector<std::string> args;
    const char* p = text ? text : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            p++;
        // Trailing blanks end here; without this test they would add an empty argument.
        if (!*p)
            break;
        std::string arg;
        // A closing quote ends only the quoted part, not the argument; a lone "" therefore yields
        // an empty argument, which is kept.
        while (*p && *p != ' ' && *p != '\t') {
            if (*p == '"') {
                p++;
                while (*p && *p != '"')
                    arg += *p++;
                if (*p == '"')
                    p++;
            } else {
                arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

namespace {

// The one gate to posix_spawnp. *pid has a meaning only when true is returned. The default env is
// evaluated at each call, so it is the environment of that moment.
bool spawn(const std::vector<std::string>& argv, pid_t* pid,
           const posix_spawn_file_actions_t* actions = nullptr, char* const* env = environ)
{
    if (argv.empty() || argv[0].empty() || plat_sandbox_active())
        return false;
    // Holds pointers into argv's strings, so argv must stay unchanged until the spawn call
    // returns.
    std::vector<char*> v;
    for (const std::string& a : argv)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    // A signal this program ignores would stay ignored in the other one.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // The result is an error number, not -1 with errno, hence the comparison with 0.
    const bool started = posix_spawnp(pid, v[0], actions, &attr, v.data(), env) == 0;
    posix_spawnattr_destroy(&attr);
    return started;
}

// An exit with 3 gives 3, a death by SIGKILL (9) gives 137; a program that itself exits with 137
// looks the same.
int exit_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int wait_child(pid_t pid)
{
    int status = 0;
    // A signal handled here can interrupt the wait; giving up then would leave the child unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return exit_status(status);
}

constexpr char EXEC_DEPTH_NAME[] = "VELMOR_EXEC_DEPTH";

}  // namespace

int proc_run_wait(const std::vector<std::string>& argv)
{
    pid_t pid;
    if (!spawn(argv, &pid))
        return -1;
    return wait_child(pid);
}

namespace {

// The program's standard output into out, read until it closes, its end awaited; limit_ms above
// 0: a program still running then is killed (its output read so far kept) and -2 returned.
int run_output(const std::vector<std::string>& argv, std::string* out, int limit_ms, bool quiet)
{
    out->clear();
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile, which would otherwise
    // hold the pipe open. The dup2 copy on descriptor 1 loses the flag and reaches the child.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool started = spawn(argv, &pid, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end must go before reading starts, or read would never see the end of the output.
    close(fds[1]);
    bool late = false;
    if (started) {
        using clock = std::chrono::steady_clock;
        // One deadline for the whole run: output that keeps arriving does not extend it.
        const auto deadline = clock::now() + std::chrono::milliseconds(limit_ms);
        char buf[4096];
        for (;;) {
            if (limit_ms > 0) {
                // Rounded down to whole milliseconds, so with 0.4 ms left the count is 0 and the
                // program is late.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - clock::now());
                pollfd p{fds[0], POLLIN, 0};
                const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
                if (ready < 0 && errno == EINTR)
                    continue;
                // 0 means time ran out; a poll error other than EINTR is treated the same way.
                if (ready <= 0) {
                    late = true;
                    break;
                }
            }
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            out->append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (!started)
        return -1;
    if (late)
        kill(pid, SIGKILL);
    // Also needed after the kill, to reap the child.
    const int status = wait_child(pid);
    return late ? -2 : status;
}

}  // namespace

int proc_run_output(const std::vector<std::string>& argv, std::string* out)
{
    return run_output(argv, out, 0, false);
}

int proc_run_output_within(const std::vector<std::string>& argv, std::string* out, int limit_ms)
{
    // A limit of 0 would mean no limit in run_output, so 0 and negative values become 1 ms.
    return run_output(argv, out, limit_ms > 0 ? limit_ms : 1, true);
}

int proc_exec_depth()
{
    const char* depth = std::getenv(EXEC_DEPTH_NAME);
    // Unset, non-numeric and negative values all count as 0.
    return depth ? std::max(0, std::atoi(depth)) : 0;
}

int proc_run_exec(const std::vector<std::string>& argv, const std::function<bool()>& stop)
{
    // At depth 1 the child gets VELMOR_EXEC_DEPTH=2. This string must outlive the spawn call,
    // since env only points to it.
    const std::string depth = std::string(EXEC_DEPTH_NAME) + "=" + std::to_string(proc_exec_depth() + 1);
    std::vector<char*> env;
    for (char** e = environ; *e; e++) {
        // Drops the inherited entry so that the new one is the only one. The '=' test keeps longer
        // names that merely begin alike.
        if (std::strncmp(*e, EXEC_DEPTH_NAME, sizeof EXEC_DEPTH_NAME - 1) != 0 ||
            (*e)[sizeof EXEC_DEPTH_NAME - 1] != '=')
            env.push_back(*e);
    }
    env.push_back(const_cast<char*>(depth.c_str()));
    env.push_back(nullptr);
    pid_t pid;
    if (!spawn(argv, &pid, nullptr, env.data()))
        return -1;
    bool asked = false;
    for (;;) {
        int status = 0;
        // Returns 0 while the child still runs, so the loop can go on to ask stop.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return exit_status(status);
        if (r < 0 && errno != EINTR)
            return -1;
        // SIGTERM is sent once and stop is not asked again; a child that ignores the signal is
        // still waited for.
        if (!asked && stop && stop()) {
            kill(pid, SIGTERM);
            asked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

std::atomic<int> s_stop_signals{0};
void (*s_stop_request)() = nullptr;
const char* s_second_stop_message = "";

void on_stop_signal(int)
{
    static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");
    // fetch_add gives the count before the increment: 0 for the first signal, 1 for the second.
    // SIGINT and SIGTERM share the count, which is never reset.
    if (s_stop_signals.fetch_add(1) == 0) {
        if (s_stop_request)
            s_stop_request();
        return;
    }
    // Only what is safe in a signal handler: write and _exit.
    ssize_t ignored = write(2, s_second_stop_message, std::strlen(s_second_stop_message));
    ignored = write(2, "\n", 1);
    (void)ignored;
    // Skips exit handlers, static destructors and stdio flushing, unlike exit.
    _exit(255);
}

}  // namespace

void proc_writes_fail_at_file_size_limit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void proc_catch_stop_signals(void (*request)(), const char* message)
{
    // Set before the handler is installed, because a signal may arrive right after sigaction. The
    // message pointer is kept, not copied, so its text must outlive the handler's use.
    s_stop_request = request;
    s_second_stop_message = message ? message : "";
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // Both signals are held off while the handler runs, so the count sees them one at a time;
    // interrupted reads and waits go on, as they would without a handler.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool proc_start_watched(const std::vector<std::string>& argv, std::function<void(int)> ended,
                        int* pid)
{
    pid_t child;
    if (!spawn(argv, &child))
        return false;
    // Written before the thread starts, so ended can already rely on it.
    if (pid)
        *pid = int(child);
    // Reaped beside the program, which goes on without waiting for it.
    std::thread([child, ended = std::move(ended)] {
        // Nobody joins this thread, so whatever ended refers to must live until the child is gone.
        const int status = wait_child(child);
        if (ended)
            ended(status);
    }).detach();
    return true;
}

bool proc_open_with_default(const char* path, std::function<void(int)> ended)
{
    if (!path || !*path)
        return false;
    return proc_start_watched({"xdg-open", plat_disk_name(path)}, std::move(ended));
}

namespace {

// The processors the program had before a thread was pinned (set at start-up, before any
// worker starts).
cpu_set_t s_all_processors;
bool s_pinned = false;

}  // namespace

bool proc_pin_thread(int processor)
{
    if (processor < 0 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t all;
    // The current mask decides: a thread pinned to processor 2 cannot be moved to 3 by a second
    // call.
    if (sched_getaffinity(0, sizeof all, &all) != 0 || !CPU_ISSET(processor, &all))
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    // Only the first successful pin saves the mask; a later one could start from an already
    // narrowed mask and lose the full set.
    if (!s_pinned)
        s_all_processors = all;
    s_pinned = true;
    return true;
}

void proc_lower_thread_priority()
{
    if (s_pinned)
        sched_setaffinity(0, sizeof s_all_processors, &s_all_processors);
    // Linux keeps a nice value per thread; a refusal leaves the thread as it was.
    const id_t tid = id_t(syscall(SYS_gettid));
    // getpriority may return -1 as a genuine nice value, so only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    // Relative to the thread's present value, so repeated calls add up: 0, 1, 2.
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, nice + 1);
}

bool proc_stderr_is_terminal()
{
    return isatty(2) == 1;
}
