// Work commands that create, load and save the current work: 32784 (a stock file, or the command
// line's box or cylinder) and 32786 (stock file, compressed stock file or STL), with the
// replacement of the current work they share.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "defs/util.h"
#include "ext/cmdline.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "ext/script_state.h"
#include "models/dmez.h"
#include "models/place.h"
#include "models/zev.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "nc/nc_state.h"
#include "plat/compress.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "shell/pane_hooks.h"
#include "view/view_nav.h"
#include "view/work_gl.h"
#include "work/create.h"
#include "work/dexel_view.h"
#include "work/line_set.h"
#include "work/work.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool ends_with_ci(const char* s, const char* suffix)
{
    size_t n = std::strlen(s), k = std::strlen(suffix);
    return n >= k && enc_stricmp(s + n - k, suffix) == 0;
}

WorkModel* current_work()
{
    return &g_works[g_cur_work];
}

void release_current_work()
{
    WorkModel* w = current_work();
    if (w->nx > 0)
        work_free(w);
    w->nx = 0;
    g_work_defined = 0;
    // The caption and the Save dialog name the stock file of the current work only.
    g_work_path[0] = 0;
    dexel_remake_line_set(w);
    cmd_drop_basic_model(false);
    // The panel says "undefined" at once: a load that fails after this leaves no work, and
    // nothing else redraws the extents.
    pane_draw_work_extents();
}

// A negative creation or reader result: the work is gone and the command ends. file: the stock
// file read, null for a work made from numbers.
void report_work_result(int32_t rc, const char* file)
{
    if (rc == ZEV_DAMAGED)
        job_fail_file(file, lang_text("Data Destroyed!", "データが壊れています"),
                      lang_text("Data error", "データエラー"));
    else if (rc == WORK_OUT_OF_RANGE)
        job_fail_file(file,
                      lang_text("The stock reaches beyond the range of 99999.9999: it is not made.",
                                "被切削材が範囲(99999.9999)を越えているので作成しません"),
                      lang_text("Data size error", "データサイズエラー"));
    else
        job_fail_file(file, lang_text("Memory over!", "メモリオーバー！"),
                      lang_text("Data size error", "データサイズエラー"));
}

// Where the control point goes after a new work ("NEW CONTROL POINT"): BOX-TOP the minimum X and
// Y at the top of the work plus the arbor shift; CURRENT raises Z to that height when it lies
// lower; SPECIFY the specified point. Positions are the control point's in offset coordinates
// (the program position plus the work offset): the machine position carries the tool's length
// beyond it, which CURRENT must not add to where the tool stands.
void place_control_point(const WorkModel* w)
{
    double lo[3], hi[3];
    for (int i = 0; i < 3; i++) {
        lo[i] = w->grid_min[i];
        hi[i] = w->grid_min[i] + (i == 0 ? w->last_x : i == 1 ? w->last_y : w->last_z) * w->pitch;
    }
    work_placed_box(w, lo, hi);
    double top = hi[2] + g_cur_arbor_shift;
    switch (g_settings.new_control_point) {
    case 1:
        for (int i = 0; i < 3; i++)
            g_mach_pos[i] = g_prog_pos[i] + g_work_offset[i];
        if (g_mach_pos[2] < top)
            g_mach_pos[2] = top;
        break;
    case 2:
        for (int i = 0; i < 3; i++)
            g_mach_pos[i] = g_settings.specified_point[i];
        break;
    default:
        g_mach_pos[0] = lo[0];
        g_mach_pos[1] = lo[1];
        g_mach_pos[2] = top;
        break;
    }
    for (int i = 0; i < 3; i++)
        g_prog_pos[i] = g_mach_pos[i] - g_work_offset[i];
    kin_to_machine();
}

// The end of every replacement of the current work: views, control point, defined. What was
// picked and measured on the old work goes with it: the NC-line bar shows the program again.
void finish_new_work()
{
    WorkModel* w = current_work();
    dexel_setup_views(w);
    dexel_remake_line_set(w);
    place_control_point(w);
    g_work_defined = 1;
    view_work_defined(g_cur_work);
    g_works_made++;
    view_measure_forget();
    if (g_panel_nc_state.load() >= 3)
        g_panel_nc_state = g_nc_selected ? 1 : 0;
    pane_draw_nc_line();
    pane_draw_measured_point();
    pane_draw_measure();
}

// Ends the creation of a box or cylinder: a refused shape has said why already. A work given in
// work coordinates on a turned table follows the table's turn.
bool finish_created(WorkModel* w, int32_t rc, bool follow_table)
{
    if (rc != 1) {
        w->nx = 0;
        if (rc != WORK_CREATE_REFUSED)
            report_work_result(rc, nullptr);
        else
            g_job_failed++;
        return false;
    }
    if (follow_table && g_work_place_rotated) {
        work_update_placement(w);
        if (!work_stock_in_range(w)) {
            release_current_work();
            report_work_result(WORK_OUT_OF_RANGE, nullptr);
            return false;
        }
    }
    finish_new_work();
    return true;
}

// Finds a stock name in the stock folder, then in the program folder (asked). 1 found, 0 not
// found, -1 declined; *unreadable: not found, but a file of that name is there that cannot be
// read (no rights to it), which is said so rather than missing; *too_long: such a file whose
// path does not fit, which is said with that path.
int locate_stock(const char* name, char* out, bool* unreadable, std::string* too_long)
{
    *unreadable = false;
    too_long->clear();
    util_locate_file(g_dir_zev, name, out);
    if (out[0] && plat_file_exists(out))
        return 1;
    char in_prog[UTIL_PATH_SIZE];
    if (util_path_join_fits(g_prog_dir, name, in_prog) && plat_file_exists(in_prog)) {
        if (!ui_ask_yes_no(in_prog, lang_text("Is the one of the program side folder acceptable?",
                                              "プログラム側ディレクトリのものでもよいですか？")))
            return -1;
        std::strcpy(out, in_prog);
        return 1;
    }
    const std::vector<std::string> places = util_locate_places(g_dir_zev, name);
    for (const std::string& place : places)
        *unreadable = *unreadable || plat_file_exists(place.c_str());
    *too_long = util_too_long_place(places);
    return 0;
}

// The stock-loading plug-in slot (0-2) whose suffixes end the name, first in slot order; -1 none.
int32_t loader_plugin_for(const char* path)
{
    for (int32_t i = 0; i < PLUGIN_SLOTS; i++)
        if (plugin_suffix_match(g_plugin_load[i].handle, path, g_plugin_load[i].suffix))
            return i;
    return -1;
}

bool batch_operation_pending()
{
    return g_auto_move || g_auto_rotate || g_auto_paint || g_auto_paint_pen;
}

// The placement dialogs of the window, which a load from the command line does not show (its
// placement comes with its file name). Every kind but a stock that carries its placement (header
// kind 1 to 3 of a ".ZEV") asks only while the table stands turned. false when a dialog was not
// confirmed.
bool placement_confirmed(int header_kind)
{
    if (!g_work_placement_dialog || (g_auto_load_work && !g_script_running))
        return true;
    int32_t rotated = g_work_place_rotated != 0;
    if (!rotated && g_work_defined && current_work()->nx > 0)
        work_query_placement(current_work(), &rotated);
    if (g_load_kind == 1 && g_settings.dmf_select && rotated)
        return g_work_placement_dialog(WORK_ASK_DMF_READ) == 1;
    if (g_load_kind == 101 && header_kind >= 1 && g_work_place_rotated && g_settings.zev_select)
        return g_work_placement_dialog(WORK_ASK_ZEV_COORDS) == 1;
    if (g_load_kind == 2 && g_settings.stl_select)
        return g_work_placement_dialog(WORK_ASK_STL_READ) == 1;
    return true;
}

// The grid-point calculation of an STL stock: a direction given with the command line's file
// name, else the read settings' choice ("STL AXIS").
int32_t stl_direction()
{
    return g_stock_orientation != 0 ? g_stock_orientation : g_settings.stl_axis;
}

// Reads a stock file into the current work: a ".ZEV" or height-field stock (either possibly
// compressed, whatever its suffix) or an STL cast onto the grid.
int load_stock_file(const char* path)
{
    std::string temp;
    const char* read_from = path;
    const bool height_field = g_load_kind == 1;
    if (g_load_kind != 2 && cab_is_compressed(path)) {
        int rc = dmez_expand(path, height_field ? ".dmf" : ".zev", &temp);
        if (rc == DMEZ_NO_CODEC) {
            job_fail("Please run on Windows 8 or later.", height_field ? "Compressed DMF?" : "Compressed ZEV?");
            return CMD_FAILED;
        }
        if (rc == DMEZ_NO_TEMP) {
            job_fail_file(path, dmez_no_temp_text(false).c_str(), dmez_no_temp_caption());
            return CMD_FAILED;
        }
        if (rc != DMEZ_OK) {
            report_work_result(ZEV_DAMAGED, path);
            return CMD_FAILED;
        }
        read_from = temp.c_str();
    } else if (ends_with_ci(path, ".DMEZ")) {
        job_fail_file(path, "Broken Data?", lang_text("Warning", "警告"));
        return CMD_FAILED;
    }
    int kind = g_load_kind == 101 ? zev_get_file_kind(read_from) : 0;
    if (kind >= 1 && g_work_place_rotated) {
        g_work_coord_mode = kind == 1 ? 0 : 1;
        if (g_stock_coord_letter)
            g_work_coord_mode = g_stock_coord_letter == 'W' ? 1 : 0;
    }
    g_stock_coord_letter = 0;
    if (g_load_kind == 2)
        script_apply_stl_read_items();
    if (!placement_confirmed(kind)) {
        dmez_remove_temp(&temp);
        return CMD_FAILED;
    }
    ui_status_text(lang_text("Reading WORK", "WORK読み込み中"));
    release_current_work();
    WorkModel* w = current_work();
    w->slot_count = g_undo_count;
    int rc = kind >= 1 && g_work_place_rotated
                 ? zev_read_placed(w, read_from, g_work_coord_mode)
                 : zev_load_file_identity(w, read_from, g_work_pitch,
                                          g_load_kind == 2 ? stl_direction() : 0);
    dmez_remove_temp(&temp);
    if (rc == ZEV_STOPPED) {
        // Answered, not failed: the stopped job says so itself (and the window in its status bar).
        w->nx = 0;
        ui_status_text(lang_text("The run was stopped.", "実行を中止しました"));
        return CMD_FAILED;
    }
    if (rc != 1) {
        w->nx = 0;
        ui_status_text("");
        // A reading that a stop request cut short says nothing of the file; the load has failed.
        if (plat_read_stopped())
            g_job_failed++;
        else
            report_work_result(rc, path);
        return CMD_FAILED;
    }
    ui_status_text(lang_text("Reading WORK1", "WORK読み込み1"));
    finish_new_work();
    ui_status_text(lang_text("Read End", "WORK読み込み完了"));
    return CMD_DONE;
}

}  // namespace

bool cmd_work_define_box(const double corners[6], bool follow_table)
{
    release_current_work();
    // The automatic pitch is chosen for the pending box, so it must be this one.
    std::memcpy(g_settings.box_min, corners, sizeof g_settings.box_min);
    std::memcpy(g_settings.box_max, corners + 3, sizeof g_settings.box_max);
    work_choose_pitch();
    WorkModel* w = current_work();
    w->slot_count = g_undo_count;
    return finish_created(w, work_create_box_identity(w, corners, g_work_pitch), follow_table);
}

bool cmd_work_define_cylinder(const double base[3], int32_t axis, double length, double outer,
                              double inner, bool follow_table)
{
    // A negative length runs from the base the other way: the base moves to that end.
    double from[3] = {base[0], base[1], base[2]};
    if (length < 0.0 && axis >= 0 && axis < 3) {
        from[axis] += length;
        length = -length;
    }
    release_current_work();
    work_choose_pitch();
    WorkModel* w = current_work();
    w->slot_count = g_undo_count;
    return finish_created(w, work_create_cylinder(w, from, axis, length, outer, inner, g_work_pitch),
                          follow_table);
}

int cmd_work_load()
{
    if (!g_auto_path_given && !g_auto_load_work) {
        job_needs_window(ID_WORK_LOAD);
        return CMD_REFUSED;
    }
    if (g_stock_path[0] == 0) {
        g_auto_path_given = 0;
        if (g_work_def_kind == 1)
            return cmd_work_define_box(g_cmd_box) ? CMD_DONE : CMD_FAILED;
        if (g_work_def_kind == 3)
            return cmd_work_define_cylinder(g_cmd_cylinder, g_cmd_cylinder_axis, g_cmd_cylinder[3],
                                            g_cmd_cylinder[4], g_cmd_cylinder[5])
                       ? CMD_DONE
                       : CMD_FAILED;
        job_fail(lang_text("No stock file or stock definition was given.",
                           "被切削材が指定されていません"), "LOAD_WORK");
        return CMD_FAILED;
    }
    char path[UTIL_PATH_SIZE] = "";
    int r = 1;
    bool unreadable = false;
    std::string too_long;
    if (g_auto_path_given)
        std::snprintf(path, sizeof path, "%s", g_stock_path);
    else
        r = locate_stock(g_stock_path, path, &unreadable, &too_long);
    g_auto_path_given = 0;
    // A FIFO or a device is found as a file is, and refused before it is opened.
    const bool not_regular = r > 0 && plat_is_special_file(path);
    if (r <= 0 || not_regular) {
        const char* why = not_regular         ? lang_text("The Work data is not a regular file.", "被切削材データが通常のファイルではありません")
                          : !too_long.empty() ? util_path_too_long_text()
                          : unreadable        ? lang_text("The Work data cannot be read.", "被切削材データが読めません")
                                              : lang_text("The Work data does not exist.", "被切削材データが存在しません");
        const char* named = too_long.empty() ? g_stock_path : too_long.c_str();
        if (r < 0)
            g_job_failed++;
        else if (batch_operation_pending())
            job_log_failure(named, (" - " + std::string(why) + "\n").c_str());
        else
            job_fail(named, why);
        return CMD_FAILED;
    }
    // ".DMFZ" counts as a height field too: its content is a compressed ".DMF".
    const int32_t loader = loader_plugin_for(path);
    if (ends_with_ci(path, ".DMF") || ends_with_ci(path, ".DMFZ"))
        g_load_kind = 1;
    else if (loader >= 0)
        g_load_kind = 6 + loader;
    else if (!ends_with_ci(path, ".ZEV") && !ends_with_ci(path, ".DMEZ"))
        g_load_kind = 2;
    else
        g_load_kind = 101;
    // A stock-loading plug-in's file is recognised, but no entry of the plug-in reads it: the
    // work stays as it is, and so does the name of the file it was read from.
    if (g_load_kind >= 6 && g_load_kind <= 8)
        return CMD_DONE;
    const int rc = load_stock_file(path);
    if (rc == CMD_DONE)
        std::snprintf(g_work_path, sizeof g_work_path, "%s", path);
    return rc;
}

namespace {

// The export transform of a save: "EXPORT COORDINATE", or the command line's letter for this
// save only.
int save_relocation()
{
    int relocate = g_settings.export_coordinate;
    if (g_save_coord_letter)
        relocate = g_save_coord_letter == 'W' ? 1 : 0;
    g_save_coord_letter = 0;
    return relocate;
}

// A saver plug-in's SAVEPARAMETER (slot index - 5); a slot without it answers 1 itself.
int save_through_plugin(int32_t index)
{
    int32_t result = 0;
    if (!plugin_save_parameter(int(index - 5), &result))
        result = 1;
    return CMD_DONE;
}

bool work_to_save(const char* path)
{
    if (g_work_defined && current_work()->nx > 0)
        return true;
    job_fail(path, lang_text("No work exists: nothing was written.", "被切削材がないので保存しません"));
    return false;
}

int write_result(int rc, const char* path)
{
    if (rc == ZEV_WRITE_NOT_A_STOCK_NAME) {
        job_fail(path, lang_text("Only .ZEV, .DMEZ and .STL files can be written.",
                                 "書き込めるのは .ZEV .DMEZ .STL だけです"));
        return CMD_FAILED;
    }
    if (rc != ZEV_WRITE_OK) {
        job_fail(path, lang_text("The work could not be written.", "被切削材を書き込めません"));
        return CMD_FAILED;
    }
    return CMD_DONE;
}

}  // namespace

int cmd_work_save_as(const char* path, int32_t index)
{
    const int relocate = save_relocation();
    g_save_filter_index = index;
    if (index >= 5)
        return save_through_plugin(index);
    if (!work_to_save(path))
        return CMD_FAILED;
    const int rotate = g_work_place_rotated ? 1 : 0;
    return write_result(zev_write(current_work(), path, int(index - 2), relocate, rotate,
                                  g_work_save_matrix, g_work_place_offset),
                        path);
}

int cmd_work_save(intptr_t lparam)
{
    if (lparam <= 0) {
        job_needs_window(ID_WORK_SAVE);
        return CMD_REFUSED;
    }
    const int relocate = save_relocation();
    const std::string name = plat_first_separator(g_save_path) ? std::string(g_save_path)
                                                                : util_path_join_text(g_dir_zev, g_save_path);
    if (name.size() >= UTIL_PATH_SIZE) {
        job_fail(name.c_str(), util_path_too_long_text());
        return CMD_FAILED;
    }
    const char* path = name.c_str();
    if (lparam > 4 && !ends_with_ci(path, ".STL"))
        return save_through_plugin(int32_t(lparam));
    if (!work_to_save(path))
        return CMD_FAILED;
    const WorkModel* w = current_work();
    int rotate = g_work_place_rotated ? 1 : 0;
    if (ends_with_ci(path, ".STL")) {
        if (lparam < 2 || lparam > 4)
            lparam = 2;
        g_save_filter_index = int32_t(lparam);
        return write_result(zev_write(w, path, int(lparam - 2), relocate, rotate,
                                      g_work_save_matrix, g_work_place_offset),
                            path);
    }
    if (ends_with_ci(path, ".DMEZ")) {
        int r = dmez_write(w, path, relocate, rotate, g_work_save_matrix, g_work_place_offset);
        if (r == DMEZ_NO_CODEC) {
            job_fail("Please run on Windows 8 or later.", "Compressed ZEV?");
            return CMD_FAILED;
        }
        if (r == DMEZ_NO_TEMP) {
            job_fail_file(path, dmez_no_temp_text(true).c_str(), dmez_no_temp_caption());
            return CMD_FAILED;
        }
        return write_result(r == DMEZ_OK ? ZEV_WRITE_OK : ZEV_WRITE_FAILED, path);
    }
    return write_result(zev_write(w, path, 0, relocate, rotate, g_work_save_matrix,
                                  g_work_place_offset),
                        path);
}
