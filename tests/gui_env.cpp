/*
 * Starts the GUI toolkit once for a test program, moves its events along while a test waits, and
 * reads back what the X server shows. The environment registers itself during static
 * initialization; gtest then sets it up before the first test and tears it down after the last.
 * The event loop is made active but not run here, so the waiting functions dispatch events by
 * hand. The screen readers bypass the toolkit and open an X connection for each call, so a test
 * must let pending paints and moves happen before it looks.
 */
#include "gui_env.h"

#include <wx/gdicmn.h>
#include <wx/image.h>


#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The key-state queries and window placement need X11, not Wayland.
        setenv("GDK_BACKEND", "x11", 1);
        // Must precede wxEntryStart, which otherwise looks for an application object of its own.
        // The toolkit takes ownership, and wxEntryCleanup deletes it.
        wxApp::SetInstance(new TestApp);
        static int argc = 1;
        static char name[] = "velmor-test";
        static char* argv[] = {name, nullptr};
        // A failed ASSERT leaves SetUp at once, so TearDown can meet a null loop_.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // A failed toolkit assertion fails the test instead of waiting for a click on its box.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE() << "toolkit assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                          << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
        });
        // Without an active loop the toolkit reports no pending events, and timers, paints and
        // posted events would never be dispatched.
        loop_ = new wxEventLoop;
        wxEventLoopBase::SetActive(loop_);
    }
    void TearDown() override
    {
        // Deactivated before the delete, so the toolkit never holds a pointer to a dead loop.
        wxEventLoopBase::SetActive(nullptr);
        delete loop_;
        if (wxTheApp)
            wxTheApp->OnExit();
        wxEntryCleanup();
    }
    wxEventLoop* loop_ = nullptr;
};

// gtest owns and deletes the environment; the variable exists only to make the call run before
// main.
const auto* s_env = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

} // namespace

void gui_pump(int ms)
{
    // The condition never holds, so the wait ends by its deadline. With ms 0 it returns before any
    // event is dispatched.
    gui_wait_for([] { return false; }, ms);
}

bool gui_wait_for(const std::function<bool()>& done, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0. The deadline is checked only between rounds, so a slow handler can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        // Gives other threads time to work and keeps the wait from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Last: the X headers define names (None, Status) that clash with what comes above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

wxImage gui_read_screen(const wxRect& r)
{
    // The image starts black, which is what a failed read returns.
    wxImage image(r.width, r.height);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    XImage* x = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width),
                          unsigned(r.height), AllPlanes, ZPixmap);
    if (x) {
        for (int y = 0; y < r.height; y++)
            for (int col = 0; col < r.width; col++) {
                const unsigned long p = XGetPixel(x, col, y);
                // Takes the pixel as 0xRRGGBB: 0x336699 gives 51, 102, 153.
                image.SetRGB(col, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

std::filesystem::path gui_shots_dir(const char* folder)
{
    // An absolute folder would replace the build directory instead of extending it.
    const std::filesystem::path dir = std::filesystem::path(VELMOR_BUILD_DIR) / folder;
    std::filesystem::create_directories(dir);
    return dir;
}

namespace {

// A property of 32-bit items (longs on the client side).
std::vector<unsigned long> longs(Display* d, Window w, const char* name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // A missing property or one of another type leaves the result empty; at most 1024 items are
    // read.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual,
                           &format, &n, &after, &data) == Success && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + n);
    }
    if (data)
        XFree(data);
    return out;
}

std::string title_of(Display* d, Window w)
{
    std::string title;
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so a title is cut after 4096 bytes.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &actual, &format, &n, &after,
                           &data) == Success && data)
        title.assign(reinterpret_cast<const char*>(data), n);
    if (data)
        XFree(data);
    return title;
}

}  // namespace

std::vector<ScreenWindow> gui_screen_stack()
{
    std::vector<ScreenWindow> stack;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return stack;
    const Window root = DefaultRootWindow(d);
    std::vector<unsigned long> ids = longs(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const bool managed = !ids.empty();
    // An empty list also counts as unmanaged. XQueryTree gives the children bottom first, the same
    // order as the manager's list.
    if (!managed) {
        Window parent = 0, top = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, root, &top, &parent, &children, &count) && children)
            ids.assign(children, children + count);
        if (children)
            XFree(children);
    }
    for (unsigned long id : ids) {
        XWindowAttributes a;
        // The root's children include unmapped windows, which are dropped here; a listed window is
        // kept whatever its map state.
        if (!XGetWindowAttributes(d, Window(id), &a) || (!managed && a.map_state != IsViewable))
            continue;
        int x = 0, y = 0;
        Window child;
        // A managed window usually sits inside its frame, so its own x and y are relative to that
        // parent; translating its origin gives screen coordinates.
        XTranslateCoordinates(d, Window(id), root, 0, 0, &x, &y, &child);
        std::vector<unsigned long> e = longs(d, Window(id), "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // A window without frame extents gets four zeros, so its place stays that of the bare
        // window.
        e.resize(4, 0);  // left, right, top, bottom
        // With extents 5, 5, 30, 5, an 800 x 600 window at (110, 130) becomes 810 x 635 at (105,
        // 100).
        stack.push_back({id, title_of(d, Window(id)), x - int(e[0]), y - int(e[2]),
                         a.width + int(e[0] + e[1]), a.height + int(e[2] + e[3])});
    }
    XCloseDisplay(d);
    return stack;
}

int gui_screen_find(const std::vector<ScreenWindow>& stack, const std::string& title)
{
    // The search runs from the bottom, so of two equal titles the lower window is found; a larger
    // index means nearer the top.
    for (size_t i = 0; i < stack.size(); i++)
        if (stack[i].title == title)
            return int(i);
    return -1;
}
