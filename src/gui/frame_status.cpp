// The caption and the ten-part status bar of the main window, the two progress bars in parts 0
// and 2, and the busy pump of long loops on the GUI thread.
#include "gui/frame.h"

#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/panel_cells.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "nc/nc_state.h"
#include "plat/clock.h"
#include "plat/enc.h"
#include "shell/status_text.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/alarm_flags.h"
#include "work/loop_hooks.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <chrono>

namespace {

constexpr int PARTS = 10;
int s_styles[PARTS];

wxStatusBar* bar()
{
    return g_main_frame ? g_main_frame->GetStatusBar() : nullptr;
}

uint32_t now_ms()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Status-bar field 8: the machine drawn or not, the view kept on the table, on the rotary table.
std::string display_switches()
{
    std::string s = lang_text("Disp", "描画");
    const bool first = g_machine_display != 0;
    const bool second = g_view_follow_table != 0;
    s += !first ? "|" : second ? "[" : " ";
    s += g_view_perspective ? "\x81\x9D" : "\x81\x9B";
    if (g_rot_type == 1)
        s += "|";
    else
        s += g_view_follow_rotary ? "]" : " ";
    return s;
}

std::string basic_model()
{
    std::string s = lang_text("Basic:", "基準:");
    s += g_basic_model_title[0] ? std::string(g_basic_model_title, strnlen(g_basic_model_title, 64))
                                : std::string("NONE");
    return s;
}

void show_bar(int which, int tenths)
{
    if (!g_main_frame || !g_main_frame->progress[which])
        return;
    wxGauge* gauge = g_main_frame->progress[which];
    if (tenths < 0) {
        gauge->Hide();
        if (which == 0) {
            frame_status_text(0, "", true);
            frame_status_text(1, "");
        } else {
            frame_status_text(2, "", true);
        }
        return;
    }
    gauge->SetValue(tenths > 1000 ? 1000 : tenths);
    gauge->Show();
}

// The progress display: the outer bar in part 0 with its percent text in part 1, the inner bar
// in part 2. The counts may be changed by the worker; the bars are moved on the GUI thread.
void status_sink(int tenths, const char* percent)
{
    std::string text = percent ? percent : "";
    gui_post([tenths, text] {
        show_bar(0, tenths);
        if (tenths >= 0)
            frame_status_text(1, text.c_str());
        ui_update_caption();
    });
}

void inner_sink(int tenths)
{
    gui_post([tenths] { show_bar(1, tenths); });
}

int edges_of_percent_cell()
{
    return g_status_bar_edges[1] - g_status_bar_edges[0];
}

}  // namespace

void frame_status_edges(int width, int edges[10])
{
    edges[0] = g_status_bar_edges[0];
    edges[1] = g_status_bar_edges[1];
    const int d = width - 190;
    for (int k = 2; k <= 8; k++)
        edges[k] = 190 + (k - 1) * d / 8;
    edges[9] = -1;
}

void frame_status_create()
{
    wxStatusBar* status = g_main_frame->CreateStatusBar(PARTS);
    // The percent cell is 50 pixels wide: the font is made small enough for "100.0%" to fit.
    wxFont font = status->GetFont();
    for (int points = font.GetPointSize(); points > 6; points--) {
        font.SetPointSize(points);
        status->SetFont(font);
        if (status->GetTextExtent("100.0%").GetWidth() + 12 <= edges_of_percent_cell())
            break;
    }
    for (int& s : s_styles)
        s = wxSB_NORMAL;
    for (int which = 0; which < 2; which++) {
        auto* gauge = new wxGauge(status, wxID_ANY, 1001, wxDefaultPosition, wxDefaultSize,
                                  wxGA_HORIZONTAL | wxGA_SMOOTH);
        gauge->SetName(which == 0 ? "ProgressBar" : "ProgressBar2");
        gauge->Hide();
        g_main_frame->progress[which] = gauge;
    }
    frame_status_text(0, "", true);
    frame_status_text(2, "", true);
    status->Bind(wxEVT_SIZE, [](wxSizeEvent& e) {
        e.Skip();
        frame_status_layout();
    });
    g_prog_status_sink = status_sink;
    g_prog_inner_sink = inner_sink;
    frame_status_layout();
}

void frame_status_layout()
{
    wxStatusBar* status = bar();
    if (!status)
        return;
    int edges[PARTS];
    frame_status_edges(g_main_frame->GetClientSize().GetWidth(), edges);
    int widths[PARTS];
    for (int k = 0; k < PARTS; k++)
        widths[k] = k == PARTS - 1 ? -1 : edges[k] - (k > 0 ? edges[k - 1] : 0);
    status->SetStatusWidths(PARTS, widths);
    // While the window manager fits the frame into its decoration the bar can be a few pixels
    // small, and its parts' insides empty: a bar is placed once its part has room.
    wxRect r;
    if (status->GetFieldRect(0, r) && r.width > 0 && r.height > 0)
        g_main_frame->progress[0]->SetSize(r);
    if (status->GetFieldRect(2, r) && r.width / 2 > 0 && r.height > 0) {
        r.width /= 2;
        g_main_frame->progress[1]->SetSize(r);
    }
}

void frame_status_text(int part, const char* text, bool flat)
{
    wxStatusBar* status = bar();
    if (!status || part < 0 || part >= PARTS)
        return;
    const int style = flat ? wxSB_FLAT : wxSB_NORMAL;
    if (s_styles[part] != style) {
        s_styles[part] = style;
        status->SetStatusStyles(PARTS, s_styles);
    }
    const wxString shown = wxString::FromUTF8(enc_to_utf8(text ? text : ""));
    if (status->GetStatusText(part) != shown)
        status->SetStatusText(shown, part);
}

std::string frame_status_text_of(int part)
{
    wxStatusBar* status = bar();
    if (!status)
        return "";
    const wxString shown = status->GetStatusText(part);
    const std::string utf8 = shown.utf8_string();
    std::string out;
    if (!enc_utf8_to_sjis(utf8.c_str(), &out))
        out = utf8;
    return out;
}

void ui_update_caption()
{
    if (!gui_on_gui_thread()) {
        gui_post(ui_update_caption);
        return;
    }
    if (!g_main_frame || (g_no_window_updates.load() && g_run_mode.load() > 0))
        return;
    const wxString caption = wxString::FromUTF8(enc_to_utf8(ui_caption_text().c_str()));
    if (g_main_frame->GetTitle() != caption)
        g_main_frame->SetTitle(caption);
}

void ui_update_status_bar()
{
    if (!gui_on_gui_thread()) {
        gui_post(ui_update_status_bar);
        return;
    }
    if (!bar())
        return;
    if (g_run_halted) {
        if (g_offset_alarm)
            frame_status_text(3, "OFFSET ALARM");
        else if (g_alarm_block_count == 0)
            frame_status_text(3, lang_text("STOP", "停止"));
        else
            frame_status_text(3, g_alarm_block_text);
        frame_status_text(4, g_run_stop_blink.load() == 1 ? "G or ESC" : "");
    } else {
        for (int part : {2, 3, 4, 5, 6})
            frame_status_text(part, "", part == 2 || s_styles[part] == wxSB_FLAT);
    }
    frame_status_text(9, ui_status_script().c_str());
    frame_status_text(7, basic_model().c_str());
    frame_status_text(8, display_switches().c_str());
    frame_status_text(5, ui_status_work_coords().c_str());
    frame_status_text(6, ui_status_machining_mode().c_str());
}

namespace {

// Drops the user's input that reaches the program while the pump is told not to dispatch.
class DropInput : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventCategory c = event.GetEventCategory();
        return c == wxEVT_CATEGORY_USER_INPUT ? Event_Processed : Event_Skip;
    }
};

uint32_t s_last_pump = 0;
bool s_in_pump = false;

}  // namespace

void ui_busy_pump()
{
    const uint32_t now = now_ms();
    if (now - s_last_pump < 3001 || !wxTheApp || !gui_on_gui_thread() || s_in_pump)
        return;
    s_in_pump = true;
    // Timers never run from here: their handlers would re-enter the long operation's state. Nor
    // does the user's input: the toolkit keeps it until the command has ended (a command that
    // still arrives, a drop, is held by frame_command).
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        if (g_settings.ime_version != 0) {
            loop->YieldFor(wxEVT_CATEGORY_UI);
        } else {
            DropInput drop;
            wxEvtHandler::AddFilter(&drop);
            loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
            wxEvtHandler::RemoveFilter(&drop);
        }
    }
    wxSetCursor(*wxHOURGLASS_CURSOR);
    s_last_pump = now_ms();
    s_in_pump = false;
    frame_command_release_held();
}

bool frame_busy_pumping()
{
    return s_in_pump;
}

int32_t frame_loop_stop_requested()
{
    if (g_run_stop_req.load())
        return 1;
    if (!wxTheApp || !gui_on_gui_thread() || g_no_window_updates.load() || !g_main_frame)
        return 0;
    using namespace std::chrono;
    static steady_clock::time_point s_next_ask;
    const steady_clock::time_point now = steady_clock::now();
    if (now < s_next_ask)
        return 0;
    s_next_ask = now + milliseconds(50);
    return g_main_frame->IsActive() && wxGetKeyState(wxKeyCode(frame_abort_wx_key())) ? 1 : 0;
}
