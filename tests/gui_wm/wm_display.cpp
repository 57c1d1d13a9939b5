// The display of the window-manager tests: a virtual X server of their own with the openbox
// window manager on it, as on a desktop, started before the toolkit connects (the toolkit's
// test environment opens $DISPLAY when the tests begin) and ended when the program ends.
#include "wm_display.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

pid_t s_server = 0;
pid_t s_wm = 0;
std::string s_display;

pid_t spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Whether a window manager has announced itself on the display's root window.
bool wm_running()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != 0) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &n, &after, &data) == Success && n == 1;
        if (data)
            XFree(data);
    }
    XCloseDisplay(d);
    return found;
}

void stop()
{
    for (pid_t* pid : {&s_wm, &s_server}) {
        if (*pid > 0) {
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = 0;
        }
    }
}

// Listing the tests needs no display.
bool listing_tests()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
    return cmdline.find("--gtest_list_tests") != std::string::npos;
}

void start()
{
    if (listing_tests())
        return;
    // The server writes the number of the display it took to the pipe. It must not reset when
    // its last client leaves (the probe below, before the window manager connects): a reset
    // writes the number again, to a pipe no longer read.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    s_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24",
                      "-nolisten", "tcp", "-noreset"},
                     &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number and its line end come in two writes: the pipe stays open until the second.
    std::string number;
    char c;
    while (s_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        stop();
        return;
    }
    s_display = ":" + number;
    setenv("DISPLAY", s_display.c_str(), 1);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    s_wm = spawn({"openbox", "--sm-disable"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_wm > 0 && !wm_running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!wm_running())
        stop();
    std::atexit(stop);
}

const bool s_started = (start(), true);

}  // namespace

bool wm_display_ready()
{
    (void)s_started;
    return s_wm > 0 && !s_display.empty();
}
