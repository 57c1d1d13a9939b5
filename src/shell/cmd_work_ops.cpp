// Work commands that change the current work in place, as the command line's batch operations
// and scripts reach them: move (32827), rotate (32826), offset (32788), painting (32789, 32790,
// 32820), the basic model (32851) and the difference painting (32893), with the dropping of the
// basic model that every change of the work's shape or placement needs.
// The dialog-only definitions (32787, 32911, 32896, 32905) need the window.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "ext/cmdline.h"
#include "ext/script_state.h"
#include "models/diff_paint.h"
#include "models/place.h"
#include "models/stl_cast.h"
#include "models/zev.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/cmd_state.h"
#include "sim/prog.h"
#include "view/fixed_gl.h"
#include "view/work_gl.h"
#include "work/blocks.h"
#include "work/bounds.h"
#include "work/cut_limits.h"
#include "work/dexel_view.h"
#include "geom/geom.h"
#include "work/line_set.h"
#include "work/paint.h"
#include "work/undo.h"
#include "work/work.h"
#include "work/work_offset.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

WorkModel* current_work_if_any()
{
    WorkModel* w = &g_works[g_cur_work];
    return g_work_defined && w->nx > 0 ? w : nullptr;
}

// No work to act on: the unattended request cannot be carried out.
int no_work(const char* english, const char* japanese_utf8)
{
    job_fail(lang_text(english, japanese_utf8), g_ui_app_title);
    return CMD_FAILED;
}

void release(WorkModel* w)
{
    if (w->coord_x)
        work_free(w);
    w->nx = 0;
}

int move_work()
{
    if (!g_batch_quiet) {
        job_needs_window(ID_WORK_MOVE);
        return CMD_REFUSED;
    }
    const double* v = g_auto_move_vector;
    char request[128];
    std::snprintf(request, sizeof request, "-XM (%.10g,%.10g,%.10g)", v[0], v[1], v[2]);
    return cmd_work_move(v, request);
}

// A stock is moved or turned only within the range of stocks, as one is made or read only there:
// no stock is held that its own stock file would not bring back. The refusal names the request
// that asked for it (the command line's option with its value), none from the window.
bool placed_in_range(const WorkModel* w, const double orient[9], const double origin[3], const char* request,
                     bool turned)
{
    WorkModel placed = *w;
    std::memcpy(placed.orient, orient, sizeof placed.orient);
    std::memcpy(placed.origin, origin, sizeof placed.origin);
    if (work_stock_in_range(&placed))
        return true;
    job_fail_file(request,
                  turned ? lang_text("The stock would reach beyond the range of 99999.9999: it is not turned.",
                                     "被切削材が範囲(99999.9999)を越えるので回転しません")
                         : lang_text("The stock would reach beyond the range of 99999.9999: it is not moved.",
                                     "被切削材が範囲(99999.9999)を越えるので移動しません"),
                  lang_text("Data size error", "データサイズエラー"));
    return false;
}

// The material box in machine coordinates after the placement changed: the box of the material
// where there is any, else of the whole grid.
void placed_box_again(WorkModel* w)
{
    double lo[3], hi[3];
    work_material_bounds(w, lo, hi);
    if (!(lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2])) {
        const int32_t last[3] = {w->last_x, w->last_y, w->last_z};
        for (int i = 0; i < 3; i++) {
            lo[i] = w->grid_min[i];
            hi[i] = w->grid_min[i] + last[i] * w->pitch;
        }
        work_placed_box(w, lo, hi);
    }
    std::memcpy(w->mat_min, lo, sizeof lo);
    std::memcpy(w->mat_max, hi, sizeof hi);
}

// Turns v in the plane of the two axes other than `axis` (right-handed: a positive angle about
// Z turns +X towards +Y), about centre.
void turn_about(double v[3], int axis, double c, double s, const double centre[3])
{
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double p = v[a] - centre[a], q = v[b] - centre[b];
    v[a] = centre[a] + p * c - q * s;
    v[b] = centre[b] + p * s + q * c;
}

// 32826: the placement's three orientation rows (the work's axes in machine coordinates) and its
// origin turn about the machine axis, or about the workpiece origin when "ROTATION COORDINATE"
// is WORK; the work's lines stay as they are.
int rotate_work()
{
    if (!g_batch_quiet) {
        job_needs_window(ID_WORK_ROTATE);
        return CMD_REFUSED;
    }
    const int32_t axis = g_auto_rotate_axis;
    char request[64];
    std::snprintf(request, sizeof request, "-XR %c%.10g", axis >= 0 && axis <= 2 ? char('X' + axis) : '?',
                  g_auto_rotate_angle);
    return cmd_work_rotate(g_auto_rotate_axis, g_auto_rotate_angle, request);
}

}  // namespace

int cmd_work_move(const double vector[3], const char* request)
{
    if (vector[0] == 0.0 && vector[1] == 0.0 && vector[2] == 0.0)
        return CMD_DONE;
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists to move.", "移動する被切削材がありません");
    double v[3] = {vector[0], vector[1], vector[2]};
    // A vector given in work coordinates follows the turned table into machine coordinates.
    if (g_settings.input_coordinate && g_work_place_rotated)
        geom_mat3_mul_vec(g_work_place_matrix, vector, v);
    const double moved[3] = {w->origin[0] + v[0], w->origin[1] + v[1], w->origin[2] + v[2]};
    if (!placed_in_range(w, w->orient, moved, request, false))
        return CMD_FAILED;
    work_move(w, v);
    cmd_drop_basic_model(true);
    dexel_setup_views(w);
    return CMD_DONE;
}

int cmd_work_rotate(int32_t axis, double angle, const char* request)
{
    if (axis < 0 || axis > 2 || !std::isfinite(angle)) {
        job_fail(lang_text("The rotation needs an axis X, Y or Z and an angle in degrees.",
                           "回転には軸(X,Y,Z)と角度(度)が必要です"),
                 g_ui_app_title);
        return CMD_FAILED;
    }
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists to rotate.", "回転する被切削材がありません");
    double s, c;
    kin_sincos_deg(angle, 1, &s, &c);
    const double zero[3] = {0.0, 0.0, 0.0};
    const double* centre = g_settings.rotation_coordinate ? g_work_offset : zero;
    double placement[12];
    std::memcpy(placement, w->orient, sizeof w->orient);
    std::memcpy(placement + 9, w->origin, sizeof w->origin);
    for (int row = 0; row < 3; row++)
        turn_about(placement + 3 * row, axis, c, s, zero);
    turn_about(placement + 9, axis, c, s, centre);
    double clean[12];
    work_clean_placement(placement, clean);
    if (!placed_in_range(w, clean, clean + 9, request, true))
        return CMD_FAILED;
    std::memcpy(w->orient, clean, sizeof w->orient);
    std::memcpy(w->origin, clean + 9, sizeof w->origin);
    geom_mat3_invert(w->orient, w->inv_orient);
    for (int i = 0; i < 3; i++)
        w->neg_origin[i] = -w->origin[i];
    work_update_placed(w);
    cmd_drop_basic_model(true);
    placed_box_again(w);
    work_dump_place_matrix(clean);
    dexel_setup_views(w);
    return CMD_DONE;
}

namespace {

// 32788 without its dialog: the amount is the offset value ("OFFSET VALUE", or the dialog's last
// value). The offset work replaces the current one only when it was made whole.
int offset_work()
{
    const double r = g_settings.offset_value;
    if (r == 0.0)
        return CMD_DONE;
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists to offset.", "オフセットする被切削材がありません");
    if (!std::isfinite(r)) {
        job_fail(lang_text("The offset value is not a number.", "オフセット量が数値ではありません"),
                 g_ui_app_title);
        return CMD_FAILED;
    }
    cmd_drop_basic_model(true);
    WorkModel made{};
    // Three passes over every line of the work.
    const uint64_t lines = uint64_t(w->z_line_count) + uint64_t(w->x_line_count) +
                           uint64_t(w->y_line_count);
    prog_begin(1, 3 * lines, "", 1.0, "Offset", enc_sjis("オフセット中"));
    const int32_t rc = work_offset_make(w, r, g_offset_mode, &made);
    prog_end();
    if (rc == OFFSET_STOPPED) {
        job_fail(lang_text("The offset was stopped: the work is unchanged.",
                           "オフセットを中止しました（被切削材は元のままです）"),
                 g_ui_app_title);
        return CMD_FAILED;
    }
    if (rc == WORK_OUT_OF_RANGE) {
        job_fail(lang_text("The stock would reach beyond the range of 99999.9999: it is not offset.",
                           "被切削材が範囲(99999.9999)を越えるのでオフセットしません"),
                 lang_text("Data size error", "データサイズエラー"));
        return CMD_FAILED;
    }
    if (rc != OFFSET_DONE) {
        job_fail(lang_text("Memory over!", "メモリオーバー！"),
                 lang_text("Data size error", "データサイズエラー"));
        return CMD_FAILED;
    }
    work_free(w);
    *w = made;
    dexel_setup_views(w);
    dexel_remake_line_set(w);
    return CMD_DONE;
}

// 32789 paint everything, 32790 strip the paint, 32820 strip pen colours: only with a work. The
// picture is rebuilt from the colour bytes whenever it is drawn.
int paint(int id, intptr_t lparam)
{
    WorkModel* w = current_work_if_any();
    if (!w)
        return CMD_DONE;
    if (id == ID_WORK_PAINT) {
        work_paint_all(w);
    } else if (id == ID_WORK_PEEL) {
        work_peel_paint(w);
    } else {
        if (!g_batch_quiet) {
            job_needs_window(id);
            return CMD_REFUSED;
        }
        g_pen_to_strip = int32_t(lparam);
        if (g_pen_to_strip == 16) {
            work_clear_pen_colours(w);
        } else if (g_pen_to_strip >= 1 && g_pen_to_strip <= 15) {
            work_peel_pen_colour(w, g_pen_to_strip);
        } else {
            job_fail(lang_text("A pen to strip is 1 to 15, or 16 for every pen.",
                               "はがすペンは1～15、全ペンは16です"),
                     g_ui_app_title);
            return CMD_FAILED;
        }
    }
    return CMD_DONE;
}

// Reads g_basic_model_path onto the current work's grid as the target of the difference
// painting (32851 without its dialog, and the difference command when no model is loaded).
int load_basic_model()
{
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists: the basic model cannot be read.",
                       "被切削材がないので基準形状を読み込めません");
    if (g_basic_model_path[0] == 0) {
        job_fail(lang_text("No basic model was chosen.", "基準形状が指定されていません"),
                 g_ui_app_title);
        return CMD_FAILED;
    }
    // stl_import_target releases a loaded model and its comparison model first.
    char path[UTIL_PATH_SIZE];
    util_locate_file(g_dir_zev, g_basic_model_path, path);
    if (!plat_file_exists(path)) {
        const std::string too_long = util_too_long_place(util_locate_places(g_dir_zev, g_basic_model_path));
        if (!too_long.empty())
            job_fail(too_long.c_str(), util_path_too_long_text());
        else
            job_fail(g_basic_model_path, lang_text("The basic model file does not exist.",
                                                   "基準形状のファイルが存在しません"));
        return CMD_FAILED;
    }
    if (g_basic_coord_letter)
        g_import_coord_choice = g_basic_coord_letter == 'W' ? 1 : 0;
    g_basic_coord_letter = 0;
    script_apply_stl_read_items();
    const int rc = stl_import_target(&g_target_work, path, w, 0);
    g_import_coord_choice = -1;
    if (rc != 1) {
        release(&g_target_work);
        if (rc == ZEV_DAMAGED && stl_get_type(path) == STL_NONE)
            job_fail(path, lang_text("The basic model is no readable STL file.",
                                     "基準形状が読めるSTLファイルではありません"));
        else if (rc == ZEV_DAMAGED)
            job_fail(path, lang_text("Data Destroyed!", "データが壊れています"));
        else
            job_fail_file(path, lang_text("Memory over!", "メモリオーバー！"),
                          lang_text("Data size error", "データサイズエラー"));
        return CMD_FAILED;
    }
    return CMD_DONE;
}

int choose_basic_model()
{
    if (!g_auto_path_given) {
        job_needs_window(ID_BASIC_MODEL);
        return CMD_REFUSED;
    }
    g_auto_path_given = 0;
    return load_basic_model();
}

// The difference settings of the command line or of the script's DIFF line, as the dialog would
// set them.
void take_difference_request()
{
    const DiffRequest& d = g_diff_request;
    if (!d.given)
        return;
    Settings& s = g_settings;
    s.difference_area = d.area < 0 ? -1 : 1;
    s.difference_margin = d.margin;
    s.difference_margin_start = d.margin;
    if (d.paint == 1) {
        s.difference_pen_on = 0;
    } else if (d.paint == 2) {
        s.difference_pen_on = 1;
        s.difference_pen = d.pen >= 1 && d.pen <= 15 ? d.pen : 1;
    }
    s.difference_recolor = d.keep_colour ? 0 : 1;
    if (d.offset_given)
        s.difference_offset = d.offset;
}

int difference()
{
    if (!g_auto_diff) {
        job_needs_window(ID_DIFFERENCE);
        return CMD_REFUSED;
    }
    take_difference_request();
    return cmd_work_difference();
}

}  // namespace

int cmd_work_difference()
{
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists to compare with the basic model.",
                       "基準形状と比べる被切削材がありません");
    if (g_target_work.nx <= 0) {
        int rc = load_basic_model();
        if (rc != CMD_DONE)
            return rc;
    }
    if (g_undo_count >= 2) {
        ui_status_text(lang_text("Backup(C-Key=UNDO)", "バックアップ中(C-Key=UNDO)"));
        const int32_t pushed = work_undo_push(w);
        if (pushed == 1)
            dexel_setup_views(w);
        ui_status_text("");
        if (pushed != 1) {
            job_fail(lang_text("Memory over!", "メモリオーバー！"),
                     lang_text("Data size error", "データサイズエラー"));
            return CMD_FAILED;
        }
    }
    const int32_t rc = diff_make(w, &g_target_work);
    if (rc == 1)
        return CMD_DONE;
    if (rc == 0)
        job_fail(lang_text("The basic model does not lie on the work's grid: no difference was painted.",
                           "基準形状が被切削材の格子上にないので差分を塗れません"),
                 g_ui_app_title);
    else if (rc == -3)
        job_fail(lang_text("The difference painting was stopped.", "差分塗りを中止しました"),
                 g_ui_app_title);
    else
        job_fail(lang_text("Memory over!", "メモリオーバー！"),
                 lang_text("Data size error", "データサイズエラー"));
    return CMD_FAILED;
}

int cmd_work_xyz_cut(const double box_min[3], const double box_max[3])
{
    WorkModel* w = current_work_if_any();
    if (!w)
        return no_work("No work exists to cut.", "カットする被切削材がありません");
    cmd_drop_basic_model(true);
    if (work_undo_push(w) != 1) {
        job_fail(lang_text("Memory over!", "メモリオーバー！"), lang_text("Data size error", "データサイズエラー"));
        return CMD_FAILED;
    }
    g_limits_in_work_coords = g_settings.input_coordinate;
    const bool ok = work_xyz_cut(w, box_min, box_max);
    work_mark_all_blocks(w);
    dexel_setup_views(w);
    if (!ok) {
        job_fail(lang_text("Memory over!", "メモリオーバー！"), lang_text("Data size error", "データサイズエラー"));
        return CMD_FAILED;
    }
    return CMD_DONE;
}

int cmd_work_strip_pens(int32_t selection, const uint8_t pens[15])
{
    WorkModel* w = current_work_if_any();
    if (!w)
        return CMD_DONE;
    if (selection == 16) {
        work_clear_pen_colours(w);
    } else {
        for (int32_t pen = 1; pen <= 15; pen++)
            if (pens[pen - 1])
                work_peel_pen_colour(w, pen);
    }
    work_mark_all_blocks(w);
    return CMD_DONE;
}

void cmd_drop_basic_model(bool message)
{
    if (g_target_work.nx <= 0)
        return;
    release(&g_diff_work);
    release(&g_target_work);
    if (message)
        ui_message_box(lang_text("When you use function of [Paint Difference]. Please respecify Basic Model.",
                                 "差分塗り機能使用時は、基準形状を再指定して下さい。"),
                       g_basic_model_path);
    g_basic_model_path[0] = 0;
    g_basic_model_title[0] = 0;
}

namespace {

int run_work_operation(int id, intptr_t lparam)
{
    switch (id) {
    case ID_WORK_MOVE:
        return move_work();
    case ID_WORK_ROTATE:
        return rotate_work();
    case ID_WORK_PAINT:
    case ID_WORK_PEEL:
    case ID_WORK_PEN:
        return paint(id, lparam);
    case ID_WORK_XYZ_CUT:
        if (lparam > 0)
            return CMD_DONE;
        job_needs_window(id);
        return CMD_REFUSED;
    case ID_WORK_OFFSET:
        if (lparam <= 0) {
            job_needs_window(id);
            return CMD_REFUSED;
        }
        return offset_work();
    case ID_BASIC_MODEL:
        return choose_basic_model();
    case ID_DIFFERENCE:
        return difference();
    default:
        job_needs_window(id);
        return CMD_REFUSED;
    }
}

}  // namespace

int cmd_work_operation(int id, intptr_t lparam)
{
    const int rc = run_work_operation(id, lparam);
    // Every operation that went through may have changed the whole work (or the basic model):
    // the view draws it anew.
    if (rc == CMD_DONE && id == ID_BASIC_MODEL)
        g_target_redraw = 1;
    else if (rc == CMD_DONE)
        view_work_changed(g_cur_work);
    return rc;
}
