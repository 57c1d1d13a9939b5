// A panel module for the window's tests: it records what the panel is asked to draw (with the
// line the run shows at each drawing of the NC line) and draws it as the information panel does,
// so that pictures stay true.
#pragma once

#include "gui/gui_panel.h"
#include "sim/run_control.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct Drawn {
    std::mutex lock;
    std::vector<std::string> calls;
    std::set<int> lines;
};
inline Drawn s_drawn;

inline void record_call(const std::string& call)
{
    std::lock_guard<std::mutex> guard(s_drawn.lock);
    s_drawn.calls.push_back(call);
}

inline int drawn(const std::string& call)
{
    std::lock_guard<std::mutex> guard(s_drawn.lock);
    return int(std::count(s_drawn.calls.begin(), s_drawn.calls.end(), call));
}

inline size_t lines_drawn()
{
    std::lock_guard<std::mutex> guard(s_drawn.lock);
    return s_drawn.lines.size();
}

inline const GuiPanelOps s_recording_panel = {
    [](wxDC& dc, int group) {
        if (group == PANE_NC_LINE) {
            int line = 0;
            char text[RUN_SHOWN_TEXT_SIZE];
            run_copy_shown_line(&line, text);
            std::lock_guard<std::mutex> guard(s_drawn.lock);
            s_drawn.lines.insert(line);
        }
        record_call("group " + std::to_string(group));
        panel_info_ops().draw_group(dc, group);
    },
    [](wxDC& dc, int cell, const char* text, int style) {
        record_call("cell " + std::to_string(cell) + " " + text);
        panel_info_ops().draw_cell(dc, cell, text, style);
    },
    [](const wxMouseEvent& e) { return panel_info_ops().mouse(e); },
};

// Installed while it lives, with nothing recorded yet.
struct RecordedPanel {
    RecordedPanel()
    {
        std::lock_guard<std::mutex> guard(s_drawn.lock);
        s_drawn.calls.clear();
        s_drawn.lines.clear();
        gui_panel_install(&s_recording_panel);
    }
    ~RecordedPanel() { gui_panel_install(nullptr); }
};

