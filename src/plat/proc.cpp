#include "plat/proc.h"

#include "plat/path.h"
#include "plat/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

std::vector<std::string> proc_split_args(const char* text)
{
    std::vector<std::string> args;
    const char* p = text ? text : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        std::string arg;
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

bool spawn(const std::vector<std::string>& argv, pid_t* pid,
           const posix_spawn_file_actions_t* actions = nullptr)
{
    if (argv.empty() || argv[0].empty() || plat_sandbox_active())
        return false;
    std::vector<char*> v;
    for (const std::string& a : argv)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return posix_spawnp(pid, v[0], actions, nullptr, v.data(), environ) == 0;
}

int wait_child(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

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
    close(fds[1]);
    bool late = false;
    if (started) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::milliseconds(limit_ms);
        char buf[4096];
        for (;;) {
            if (limit_ms > 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - clock::now());
                pollfd p{fds[0], POLLIN, 0};
                const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
                if (ready < 0 && errno == EINTR)
                    continue;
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
    return run_output(argv, out, limit_ms > 0 ? limit_ms : 1, true);
}

bool proc_start_watched(const std::vector<std::string>& argv, std::function<void(int)> ended,
                        int* pid)
{
    pid_t child;
    if (!spawn(argv, &child))
        return false;
    if (pid)
        *pid = int(child);
    // Reaped beside the program, which goes on without waiting for it.
    std::thread([child, ended = std::move(ended)] {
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
    if (sched_getaffinity(0, sizeof all, &all) != 0 || !CPU_ISSET(processor, &all))
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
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
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, nice + 1);
}

bool proc_stderr_is_terminal()
{
    return isatty(2) == 1;
}
