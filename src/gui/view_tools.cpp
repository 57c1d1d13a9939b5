// The mouse tools that pick the work: measuring, the NC line that cut a point, and the search and
// deletion of a connected piece.
#include "gui/view_canvas.h"

#include "gui/gui_frame.h"
#include "gui/view_window.h"

#include "defs/lang.h"
#include "defs/mach_model.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/editor.h"
#include "ext/plugin_state.h"
#include "ext/reader.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/textio.h"
#include "plat/ui.h"
#include "shell/cmd_state.h"
#include "shell/pane_hooks.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "view/fixed_gl.h"
#include "view/pick.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/work_gl.h"
#include "work/dexel_view.h"
#include "work/pieces.h"
#include "work/undo.h"
#include "work/work.h"

#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The NC-line cells show a picked line this long at most.
constexpr int PICKED_TEXT_MAX = 255;
// The boundary id of material that no NC line made.
constexpr int32_t NO_LINE_ID = -99999999;

const char* s_measure_message = "";

// The id holds no file: once the program called a sub-program of another file, a negative line
// may be one of that file, and the main program's line of that number is no answer.
bool line_of_other_file(int32_t id)
{
    return id < 0 && g_nc_file_called.load();
}

// The line of the NC file (whole lines, as the run numbers them) into out, with the characters
// of the lines before it; false when the file or the line is not there.
bool read_nc_line(const char* path, int32_t line, char out[PANEL_PICKED_TEXT_SIZE], int32_t* offset)
{
    FILE* f = plat_fopen(path, "r");
    if (!f)
        return false;
    char buf[1024];
    int32_t n = 1, chars = 0;
    bool split = false, found = false;
    out[0] = 0;
    while (plat_read_line(f, buf, sizeof buf, &split)) {
        if (n == line) {
            found = true;
            std::strncat(out, buf, PICKED_TEXT_MAX - std::strlen(out));
        } else if (n > line) {
            break;
        } else {
            chars += (int32_t)std::strlen(buf);
        }
        if (!split)
            ++n;
    }
    std::fclose(f);
    out[std::strcspn(out, "\r\n")] = 0;
    *offset = chars;
    return found;
}

void blink_pause(int ms)
{
    pane_draw_nc_line();
    wxMilliSleep(ms);
}

} // namespace

const char* view_measure_message() { return s_measure_message; }

void view_tool_measure(int x, int y, bool shift)
{
    ViewCanvas* v = g_view_wnd;
    v->show_cursor(248);
    const bool vices = (shift && g_machine_models.vice_count > 0) || !g_work_defined;
    if (!view_pick_driver(x, y, vices)) {
        s_measure_message = view_text("Cannot be measured there", "そこは計測不能です");
    } else {
        s_measure_message = view_text("Measured", "計測OK");
        view_measure_record_point(VIEW_MODE_MEASURE);
        pane_draw_measured_point();
        pane_draw_measure();
    }
    pane_draw_cell_text(0, "");
    pane_draw_cell_text(1, s_measure_message);
    v->redraw_now();
}

void view_tool_nc_line(int x, int y)
{
    ViewCanvas* v = g_view_wnd;
    const int hit = view_pick_driver(x, y, 0);
    if (hit)
        view_measure_record_point(VIEW_MODE_NC_LINE);
    v->redraw_now();
    // The pick leaves no distance of measured points standing.
    pane_draw_measured_point();
    pane_draw_measure();
    if (!hit || !g_nc_selected)
        return;
    const int32_t id = g_picked_line_no;
    if (id == 0) {
        g_panel_nc_state = 3;
        pane_draw_nc_line();
        return;
    }
    if (id == NO_LINE_ID) {
        g_panel_nc_state = 4;
        pane_draw_nc_line();
        return;
    }
    const int32_t line = std::abs(id);
    const bool in_subprogram = id < 0;
    const bool other_file = line_of_other_file(id);
    int32_t offset = 0;
    // The label shows the number; beside it the move the reader gives for that line, or the
    // line's text. A run that is moving owns the reader: only a halted one lends it.
    g_panel_picked_text[0] = 0;
    const bool run_open = g_run_mode.load() > 0;
    if (other_file) {
        std::snprintf(g_panel_picked_text, PANEL_PICKED_TEXT_SIZE,
                      g_english_ui ? "sub-program line %d" : enc_sjis("サブプログラム %d行目"), int(line));
    } else if (g_reader_plugin >= 0) {
        PluginMove move;
        if ((!run_open || g_run_paused.load()) &&
            plugin_read_find_line(line, run_open, g_plugin_blocks, &move))
            nc_reader_picked_text(move, g_panel_picked_text, PANEL_PICKED_TEXT_SIZE);
    } else {
        read_nc_line(g_nc_path, line, g_panel_picked_text, &offset);
    }
    // The cell blinks: shown, blank, shown; a line of the main program once more.
    for (int round = 0; round < (in_subprogram ? 1 : 2); ++round) {
        g_panel_nc_state = 6;
        blink_pause(in_subprogram ? 200 : 100);
        g_panel_nc_state = 5;
        pane_draw_nc_line();
        wxMilliSleep(100);
        g_panel_nc_state = 6;
        pane_draw_nc_line();
    }
    gui_frame_play_sound("touch.wav");
    if (g_editor_follow && !other_file)
        editor_jump_to_line(g_editor_kind, line, offset);
}

int gui_view_picked_nc_line()
{
    const int32_t id = g_picked_line_no;
    if (id == 0 || id == NO_LINE_ID || line_of_other_file(id))
        return 0;
    return std::abs(id);
}

// Delete: the connected piece under the pointer goes (keep: everything else goes).
void view_piece_search(bool keep)
{
    ViewCanvas* v = g_view_wnd;
    WorkModel* w = &g_works[g_cur_work];
    if (!g_work_defined || w->nx <= 0 || g_run_mode.load() > 0)
        return;
    int32_t mx, my, mz;
    const int64_t segments = work_piece_segment_stats(w, &mx, &my, &mz);
    view_status_text(keep ? view_text("Searching Remain", "残す部分検索中") : view_text("Searching Unused", "削除部検索中"));
    PieceBuffers buf{};
    if (!work_piece_alloc(w, mx, my, mz, segments, &buf)) {
        view_status_text("");
        ui_message_box(view_text("Memory over!", "メモリオーバー！"), view_text("Data size error", "データサイズエラー"));
        return;
    }
    prog_begin(1, (uint64_t)segments, nullptr, 0.0, "Search", "検索");
    int32_t result = 0;
    double point[3];
    int32_t cell[5];
    const wxPoint p = v->ScreenToClient(wxGetMousePosition());
    if (pick_nearest(p.x, p.y, point, cell)) {
        for (int a = 0; a < 3; ++a)
            g_pick_point[a] = point[a];
        g_points_option = 2;
        v->redraw_now();
        work_piece_set_start(&buf, cell[0], cell[2], cell[1], cell[4] / 2);
        work_piece_clear_marks(w, &buf);
        result = work_piece_search(w, &buf);
        // The mark showed where the search started; it goes with the search.
        g_points_option = 0;
    }
    prog_end();
    if (result <= 0)
        view_status_text("");
    if (result == PIECE_WHOLE)
        ui_message_box(keep ? view_text("The Whole is selected for used part", "全てが残る対象になっています。")
                            : view_text("The Whole is selected for disused part.", "全てが削除対象になっています。"),
                       view_text("Invalid", "無効"));
    if (result > 0) {
        view_status_text(view_text("Deleting", "削除処理中"));
        if (w->slot_count > 1 && work_undo_push(w) == 1) {
            view_work_pushed(g_cur_work);
            dexel_setup_views(w);
        }
        if (!work_piece_extract(w, keep ? 0 : 1, &buf))
            ui_message_box(view_text("Memory over!", "メモリオーバー！"), view_text("Data size error", "データサイズエラー"));
        g_gl_points_list = gl_points_list_name(g_cur_work);
        if (g_undo_redraw_marks && w->cur_slot < g_undo_count)
            g_undo_redraw_marks[w->cur_slot] = 1;
        view_status_text(view_text("Generating Facets", "描画データ作成中"));
    }
    work_piece_free(&buf);
}
