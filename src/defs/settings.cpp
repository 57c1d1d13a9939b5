/*
 * Holds the settings globals and the values they have before the settings file is read. Four
 * builder functions each return a zero-filled group with its non-zero defaults put in. They serve
 * twice: to initialise the globals before main starts, and in ini_set_defaults, which assigns
 * fresh copies over the current values. The alpha group, undo count and tool base point have no
 * builder, so their defaults stand both at the definition and in ini_set_defaults and must be
 * changed in both places.
 */
#include "defs/settings.h"

#include <cstring>
#include <initializer_list>

#include "defs/colors.h"

char g_ini_path[SETTINGS_PATH_SIZE];
char g_ini_user_path[SETTINGS_PATH_SIZE];
char g_start_dir[SETTINGS_PATH_SIZE];
char g_help_path[SETTINGS_PATH_SIZE];
char g_dir_ttl[SETTINGS_PATH_SIZE];
char g_dir_ctl[SETTINGS_PATH_SIZE];
char g_dir_mtl[SETTINGS_PATH_SIZE];
char g_dir_zev[SETTINGS_PATH_SIZE];
char g_dir_nc[SETTINGS_PATH_SIZE];
char g_dir_length[SETTINGS_PATH_SIZE];
char g_dir_verify[SETTINGS_PATH_SIZE];
char g_dir_optnc[SETTINGS_PATH_SIZE];
char g_dir_cutdata[SETTINGS_PATH_SIZE];
char g_dir_video[SETTINGS_PATH_SIZE];
char g_ttl_path[SETTINGS_PATH_SIZE];
char g_ctl_path[SETTINGS_PATH_SIZE];
char g_mtl_path[SETTINGS_PATH_SIZE];

namespace {

// Cuts src to size - 1 characters. strncpy writes no terminator when src fills that room, so the
// last byte is set separately. size must be at least 1, because size - 1 would wrap around for 0.
void copy_text(char* dst, size_t size, const char* src) {
    std::strncpy(dst, src, size - 1);
    dst[size - 1] = '\0';
}

EditorPaths editor_defaults() {
    EditorPaths e{};
    copy_text(e.program, sizeof e.program, "notepad");
    copy_text(e.option, sizeof e.option, "%1");
    e.macro_no = -1;
    copy_text(e.macro_name, sizeof e.macro_name, "VIDUDEZUDO.VOZ");
    // The loop variable is a pointer, so sizeof t would give the pointer's size; the array size is
    // named instead.
    for (char* t : {e.ttl_editor, e.ctl_editor, e.mtl_editor, e.ini_editor, e.def_editor})
        copy_text(t, SETTINGS_PATH_SIZE, "notepad");
    copy_text(e.self_option, sizeof e.self_option, SETTINGS_SELF_OPTION);
    return e;
}

CheckSwitches check_defaults() {
    // The zero fill also sets every entry of pair to 0, the value for NO.
    CheckSwitches c{};
    c.interference = 1;
    c.rapid_feed_threshold = 999999999.0;
    return c;
}

ToolKindParams toolkind_defaults() {
    ToolKindParams t{};
    t.welding_height = 0.5f;
    t.welding_width = 5.0f;
    t.grinder_depth = 1.0f;
    t.grinder_width = 3.0f;
    t.paper_depth = 0.1f;
    t.paper_width = 1.0f;
    t.brush_width = 1.0f;
    t.hera_width = 1.0f;
    return t;
}

Settings record_defaults() {
    Settings s{};
    s.dmf_select = 1;
    s.stl_select = 1;
    s.box_max[0] = 100.0;
    s.box_max[1] = 100.0;
    s.box_max[2] = 30.0;
    for (int a = 0; a < 3; ++a) s.size2_align[a] = -1;
    s.size2_values[0][0] = 100.0;
    s.size2_values[1][0] = 200.0;
    s.size2_values[2][0] = 50.0;
    s.cylinder_axis = 0;
    // Needs as many numbers as s.cylinder holds, because sizeof cyl decides how many bytes are
    // copied over it.
    const double cyl[6] = {-80.0, 0.0, 0.0, 80.0, 100.0, 40.0};
    std::memcpy(s.cylinder, cyl, sizeof cyl);
    copy_text(s.nc_file_pattern, sizeof s.nc_file_pattern, "*.NC");

    copy_text(s.verify_suffix, sizeof s.verify_suffix, "txt");
    s.naming_mode_verify = 1;

    s.opt_cut = 1;
    s.opt_aircut = 1;
    copy_text(s.cut_data_suffix_txt, sizeof s.cut_data_suffix_txt, "TXT");
    copy_text(s.cut_data_suffix_bin, sizeof s.cut_data_suffix_bin, "BIN");
    s.opt_nc = 2;
    copy_text(s.opt_nc_suffix, sizeof s.opt_nc_suffix, "ONC");
    s.escape_height = 3.0;

    s.light_vector[2] = 1.0;
    s.optimize_drawing = 1;
    s.skip_block = 5;
    s.skip_view = 5;
    s.display_guidance = 2;
    s.top_path_color_mode = 1;
    s.tool_top_color_mode = 1;
    s.tool_display = 1;
    s.machine_display = 1;
    s.work_display = 1;
    s.basic_axis = 1;
    s.opengl_buffer = 2;
    s.ime_version = 1;
    s.tool_dialog_zoom_rate = 2.0;
    s.view_azimuth_start = 315.0;
    s.view_tilt_start = 45.0;
    s.expand_rate = 5.0;

    // Only this one starts at CURRENT; new_control_point keeps 0, BOX-TOP, from the zero fill.
    s.new_control_point_d = 1;
    s.specified_point_d[2] = 100.0;
    s.specified_point[2] = 100.0;
    s.min_work_pitch = 0.01;
    s.work_pitch_start = 1.0;
    s.move_pitch_factor = 1.0;

    s.thread_count = 1;
    s.offset_value = 5.0;
    s.stop_key = 17;
    s.abort_key = 27;
    s.difference_area = 1;
    s.difference_margin = 0.1;
    s.difference_margin_start = 0.1;
    // Stored inverted: the key's default NO gives 1, and YES gives 0.
    s.difference_recolor = 1;

    s.save_display = 1;
    s.save_work_color = 1;
    s.save_tool_color = 1;
    s.save_machine_color = 1;
    s.save_line_color = 1;
    s.save_background = 1;
    s.window_x = -1;
    s.window_y = -1;
    s.window_height = -1;
    s.window_wide = -1;
    s.window_show = 1;
    s.panes_follow_resize = 1;
    s.panes_follow_move = 1;
    return s;
}

}  // namespace

EditorPaths g_editor_paths = editor_defaults();
double g_work_pitch = 0.0;
std::atomic<double> g_move_pitch{0.0};
int32_t g_undo_count = 2;
uint8_t* g_undo_redraw_marks = nullptr;
int32_t g_tool_base_point = BASE_BOTTOM;
int32_t g_tool_base_point_given = 0;
AlphaSettings g_alpha_settings = {0.5f, 0.5f, 0.5f, 0.5f};
CheckSwitches g_check_switches = check_defaults();
int32_t g_any_check_on = 0;
ToolKindParams g_toolkind_params = toolkind_defaults();
Settings g_settings = record_defaults();

// Replaces whole records, so a value put into one of them earlier is lost, including changes made
// in dialogs. g_undo_redraw_marks is not reallocated here, although its length is tied to
// g_undo_count.
void ini_set_defaults() {
    g_editor_paths = editor_defaults();
    g_check_switches = check_defaults();
    g_toolkind_params = toolkind_defaults();
    g_settings = record_defaults();
    colors_set_defaults(&g_colors);
    g_alpha_settings = AlphaSettings{0.5f, 0.5f, 0.5f, 0.5f};
    g_any_check_on = 0;
    g_tool_base_point = BASE_BOTTOM;
    g_tool_base_point_given = 0;
    g_undo_count = 2;
}
