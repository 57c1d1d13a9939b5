// What every test program of the window shares: the toolkit started once for the whole program
// (on the X11 backend, on the virtual display scripts/test provides) and ways to let it run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class wxImage;
class wxRect;

// Processes pending toolkit events for about ms milliseconds.
void gui_pump(int ms);
// Processes events until done() holds or timeout_ms passes; returns done()'s last value.
bool gui_wait_for(const std::function<bool()>& done, int timeout_ms);
// What the display shows in a rectangle of the screen, read from the X server over a connection
// of its own (the virtual display has no window manager and no compositor, so the screen holds
// exactly what the windows drew); empty pixels when no display answers.
wxImage gui_read_screen(const wxRect& r);
// A window on the screen as the X server shows it: its title and its place, with the window
// manager's frame around it when one manages it.
struct ScreenWindow {
    unsigned long id;
    std::string title;
    int x, y, width, height;
};
// The shown top-level windows from the bottom of the stack to its top: the window manager's
// list when one runs, else the server's own order of the root's children.
std::vector<ScreenWindow> gui_screen_stack();
// The index of the first window of that title in the stack, or -1.
int gui_screen_find(const std::vector<ScreenWindow>& stack, const std::string& title);
// The folder of the build tree where a test keeps its pictures for a person to look at, made if
// missing; never the working folder, so pictures stay out of the source tree.
std::filesystem::path gui_shots_dir(const char* folder);
