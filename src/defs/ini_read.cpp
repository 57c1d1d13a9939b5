// ini_read_settings: finding the settings file and reading its sections in order.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "defs/cmdline_state.h"
#include "defs/colors.h"
#include "defs/ctl.h"
#include "defs/define.h"
#include "defs/ini_values.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mtl.h"
#include "defs/panel_cells.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool.h"
#include "defs/ui_colors.h"
#include "defs/util.h"
#include "defs/view_hooks.h"
#include "plat/file.h"
#include "plat/ini.h"
#include "plat/path.h"

void (*g_ini_editor_exec_hook)(char* program, char* option) = nullptr;

namespace {

// Copies a path into a settings buffer; a path that does not fit becomes empty (it then
// opens nothing) and the run log says so, after the settings file that gave it when there is one
// yet, so that it never names some other file.
void set_path(char* dst, const std::string& path) {
    if (path.size() >= SETTINGS_PATH_SIZE) {
        const std::string from = g_ini_path[0] ? std::string(g_ini_path) + ": " : std::string();
        log_entry((from + lang_text("path too long: ", "パスが長すぎます: ") + path).c_str());
        dst[0] = '\0';
        return;
    }
    ini_copy(dst, SETTINGS_PATH_SIZE, path.c_str());
}

// A folder key: like a path, never cut into the name of some other folder.
void read_folder(const char* section, const char* key, const char* def, char* dst) {
    set_path(dst, ini_text(section, key, def));
}

bool file_opens(const char* path) {
    FILE* f = path[0] ? util_fopen(path, "r") : nullptr;
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string joined(const char* folder, const char* name) {
    char out[UTIL_PATH_SIZE];
    util_path_join(folder, name, out);
    return out;
}

bool has_folder(const char* name) {
    return plat_first_separator(name) != nullptr || plat_has_drive_prefix(name);
}

// The places a settings file name is looked for, in order. A name with a folder is that file
// alone. A bare name: the start folder, the user's settings folder, the program folder; the
// start folder only when it is not the program folder, whose file is the installation's default
// and comes after the user's. Each whole, though it may not fit in a path: the one taken is
// refused then, and all are named when the file is said to be unread.
std::vector<std::string> settings_places(const char* name) {
    if (has_folder(name)) return {plat_full_path(name)};
    std::vector<std::string> places;
    if (!plat_same_entry(g_start_dir, g_prog_dir)) places.push_back(util_path_join_text(g_start_dir, name));
    const std::string user = plat_user_config_dir();
    if (!user.empty()) places.push_back(util_path_join_text(user.c_str(), name));
    places.push_back(util_path_join_text(g_prog_dir, name));
    return places;
}

void locate_settings_file() {
    g_ini_path[0] = '\0';
    set_path(g_start_dir, plat_current_dir());
    std::string prog = plat_program_dir();
    set_path(g_prog_dir, prog.size() < 3 ? std::string(g_start_dir) : prog);
    g_ini_user_path[0] = '\0';
    const char* name = g_cmd_ini_name;
    if (has_folder(name)) {
        set_path(g_ini_path, name);
    } else {
        // The first place that opens; none, the program folder (a missing file gives the
        // defaults).
        const std::vector<std::string> places = settings_places(name);
        size_t used = 0;
        // One that is there but is no regular file stays, to be refused rather than passed over.
        while (used + 1 < places.size() && !file_opens(places[used].c_str()) &&
               !plat_is_special_file(places[used].c_str()))
            ++used;
        set_path(g_ini_path, places[used]);
        // The program folder's own file takes nothing back: what the window writes goes to the
        // user's file. A file the command line named is written where it was found.
        const std::string user = plat_user_config_dir();
        if (!g_cmd_ini_given && used + 1 == places.size() && !user.empty())
            set_path(g_ini_user_path, joined(user.c_str(), name));
    }
    const char* help = "HELP/index.htm";
    set_path(g_help_path, file_opens(help) ? std::string(help) : joined(g_prog_dir, help));
}

// The fixed cell layout of the information panel for g_axis_count axis rows, by the panel's own
// cell numbers: the panel, its clicks and the run's STOP/GO and ESC cells name cells by them.
void set_panel_cells() {
    const int n = g_axis_count < 0 ? 0 : g_axis_count > 5 ? 5 : g_axis_count;
    for (PanelCell& c : g_panel_cells) c = PanelCell{0, 0, 0, 0};
    auto cell = [](int k, int32_t l, int32_t t, int32_t r, int32_t b) {
        g_panel_cells[k] = PanelCell{l, t, r, b};
    };
    // The header cells' zero fields are set by the panel itself.
    cell(0, 140, 0, 220, 15);
    cell(1, 220, 0, 0, 15);
    cell(2, 0, 0, 140, 0);
    cell(3, 1, 1, 139, 0);
    cell(4, 5, 5, 135, 20);
    cell(5, 5, 22, 135, 37);
    for (int i = 0; i < n; ++i) {
        const int t = 37 + 15 * i;
        cell(17 + i, 5, t, 20, t + 15);
        cell(22 + i, 20, t, 35, t + 15);
        cell(27 + i, 35, t, 65, t + 15);
        cell(32 + i, 65, t, 135, t + 15);
    }
    const int a = 37 + 15 * n;
    cell(12, 5, a, 70, a + 15);
    cell(13, 70, a, 135, a + 15);
    cell(14, 5, a + 15, 70, a + 30);
    cell(15, 71, a + 15, 103, a + 30);
    cell(16, 103, a + 15, 135, a + 30);
    cell(6, 5, a + 35, 48, a + 50);
    cell(7, 48, a + 35, 91, a + 50);
    cell(8, 91, a + 35, 135, a + 50);
    cell(9, 5, a + 50, 55, a + 65);
    cell(10, 55, a + 50, 95, a + 65);
    cell(11, 95, a + 50, 135, a + 65);
    const int y0 = a + 68;
    cell(37, 5, y0, 135, y0 + 15);
    cell(50, 0, y0, 135, y0 + 15);
    for (int r = 1; r < 13; ++r) {
        const int t = y0 + 15 * r;
        cell(37 + r, 5, t, 65, t + 15);
        cell(50 + r, 65, t, 135, t + 15);
    }
    const int z0 = y0 + 198;
    for (int r = 0; r < 7; ++r) {
        const int t = z0 + 15 * r;
        cell(63 + r, 5, t, 65, t + 15);
        cell(70 + r, 65, t, 135, t + 15);
    }
    g_status_bar_edges[0] = 140;
    g_status_bar_edges[1] = 190;
}

// A definition file: the command line's name when it gave one, else the key's value,
// resolved against the folder (name with a folder: absolute; else folder, current
// folder, program folder).
// The definition names as given, in the order tool table, controller, machine.
std::string s_def_given[3];
// Where the colour file was looked for; empty when none was named.
std::string s_ctc_place;
bool s_ctc_read;

void resolve_definition(int k, const char* key, const char* def, const char* folder, char* path) {
    std::string name = path[0] ? std::string(path) : ini_text("Table", key, def);
    s_def_given[k] = name;
    char out[UTIL_PATH_SIZE];
    util_locate_file(folder, name.c_str(), out);
    set_path(path, out);
}

void read_table_folders() {
    read_folder("Table", "Target_TTLdir", g_start_dir, g_dir_ttl);
    read_folder("Table", "Target_CTLdir", g_start_dir, g_dir_ctl);
    read_folder("Table", "Target_MTLdir", g_start_dir, g_dir_mtl);
}

void read_table_files() {
    resolve_definition(0, "TOOL_TABLE", "atc.ttl", g_dir_ttl, g_ttl_path);
    resolve_definition(1, "CONTROLLER_TABLE", "hanuc.ctl", g_dir_ctl, g_ctl_path);
    resolve_definition(2, "MACHINE_TABLE", "oguma.mtl", g_dir_mtl, g_mtl_path);
}

int32_t word_is(const char* section, const char* key, const char* def, const char* word) {
    return ini_word(ini_text(section, key, def).c_str(), word) ? 1 : 0;
}

void read_dmedata() {
    const char* sec = "DMEdata";
    Settings& s = g_settings;
    read_folder(sec, "Target_DMEdir", g_start_dir, g_dir_zev);
    ini_copy(s.work_file_dir, sizeof s.work_file_dir, g_dir_zev);
    s.zev_select = word_is(sec, "ZEV SELECT", "OFF", "ON");
    s.dmf_select = 1 - word_is(sec, "DMF SELECT", "ON", "OFF");
    s.stl_select = 1 - word_is(sec, "STL SELECT", "ON", "OFF");
    if (!g_auto_load_work)
        s.stl_axis = ini_word_choice(ini_text(sec, "STL AXIS", "NO").c_str(),
                                     {{"+X", 1}, {"-X", -1}, {"+Y", 2}, {"-Y", -2},
                                      {"+Z", 3}, {"-Z", -3}},
                                     s.stl_axis);
    s.stl_filter = word_is(sec, "STL FILTER", "OFF", "ON");
    s.stl_check = word_is(sec, "STL CHECK", "OFF", "ON");
    s.import_coordinate = word_is(sec, "IMPORT COORDINATE", "MACHINE", "WORK");
    s.export_coordinate = word_is(sec, "EXPORT COORDINATE", "MACHINE", "WORK");
    s.input_coordinate = word_is(sec, "INPUT COORDINATE", "MACHINE", "WORK");
    s.rotation_coordinate = word_is(sec, "ROTATION COORDINATE", "MACHINE", "WORK");
    if (g_work_def_kind != 1)
        ini_parse_six_numbers(ini_text(sec, "INITIAL SIZE", "(0,0,0,100,100,30)").c_str());
    if (g_work_def_kind != 2)
        ini_parse_initial_size2(
            ini_text(sec, "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)").c_str());
    if (g_work_def_kind != 3)
        ini_parse_xyz(ini_text(sec, "CYLINDER", "X(-80,0,0,80,100,40)").c_str());

    // The basic model of the difference painting: one the command line named (-K) stands;
    // else "BASIC MODEL", or "BASIC ZEV" when that is empty, located with the stock folder.
    // It is the model the painting, the view and the menu read, as if chosen at start.
    if (g_basic_model_path[0] == '\0') {
        std::string name = ini_text(sec, "BASIC MODEL", "");
        if (name.empty()) name = ini_text(sec, "BASIC ZEV", "");
        if (!name.empty()) {
            char out[UTIL_PATH_SIZE];
            util_locate_file(g_dir_zev, name.c_str(), out);
            set_path(g_basic_model_path, out);
        }
    }
    s.basic_model_on = g_basic_model_path[0] != '\0' ? 1 : 0;
}

void read_output_sections() {
    Settings& s = g_settings;
    read_folder("NCdata", "Target_NCdir", g_start_dir, g_dir_nc);
    ini_text_to("NCdata", "Target_NCfile", "*.NC", s.nc_file_pattern, sizeof s.nc_file_pattern);
    const char* sec = "OUTPUTdata";
    read_folder(sec, "Target_LOGdir", "", g_dir_log);
    read_folder(sec, "Target_LENGTHdir", "", g_dir_length);
    read_folder(sec, "Target_VERIFYdir", "", g_dir_verify);
    ini_text_to(sec, "VERIFY SUFFIX", "txt", s.verify_suffix, sizeof s.verify_suffix);
    s.create_mode_length = word_is(sec, "CREATE MODE(LENGTH)", "NEW", "APPEND");
    s.create_mode_verify = word_is(sec, "CREATE MODE(VERIFY)", "NEW", "APPEND");
    s.naming_mode_length = ini_word_choice(ini_text(sec, "NAMING MODE(LENGTH)", "NO").c_str(),
                                           {{"FIXED", 1}, {"AUTO", 2}}, 0);
    s.naming_mode_verify =
        ini_word_choice(ini_text(sec, "NAMING MODE(VERIFY)", "FIXED").c_str(), {{"AUTO", 2}}, 1);
}

void read_optimize() {
    const char* sec = "Optimize";
    Settings& s = g_settings;
    s.v_value = word_is(sec, "V-VALUE", "VOLUME", "TORQUE");
    s.opt_cut = 1 - word_is(sec, "OPT-CUT", "OPTIMIZE", "NO");
    s.opt_aircut = ini_word_choice(ini_text(sec, "OPT-AIRCUT", "ESCAPE").c_str(),
                                   {{"NO", 0}, {"ESCAPE", 1}, {"MAXOPTF", 2}}, 3);
    s.cut_data = ini_word_choice(ini_text(sec, "CUT-DATA", "NO").c_str(),
                                 {{"NO", 0}, {"YES", 1}, {"BINARY", 3}}, 2);
    s.cut_data_name_mode = word_is(sec, "CUT-DATA NAME MODE", "FIXED", "AUTO");
    ini_text_to(sec, "CUT-DATA SUFFIX(TXT)", "TXT", s.cut_data_suffix_txt,
                sizeof s.cut_data_suffix_txt);
    ini_text_to(sec, "CUT-DATA SUFFIX(BIN)", "BIN", s.cut_data_suffix_bin,
                sizeof s.cut_data_suffix_bin);
    s.opt_nc = ini_word_choice(ini_text(sec, "OPT-NC", "OPEN").c_str(), {{"NO", 0}, {"YES", 1}},
                               2);
    s.opt_nc_name_mode = word_is(sec, "OPT-NC NAME MODE", "FIXED", "AUTO");
    ini_text_to(sec, "OPT-NC SUFFIX", "ONC", s.opt_nc_suffix, sizeof s.opt_nc_suffix);
    // The approach value is read for compatibility; nothing uses a value other than 0.
    s.v_approach = ini_number(ini_text(sec, "V-APPROACH", "0.1").c_str());
    s.v_approach = 0.0;
    s.escape_width = ini_first_number(ini_text(sec, "ESCAPE-WIDTH", "0.0").c_str());
    s.escape_height = ini_first_number(ini_text(sec, "ESCAPE-HEIGHT", "3.0").c_str());
    read_folder(sec, "Target_OPT-NCdir", "", g_dir_optnc);
    read_folder(sec, "Target_CUT-DATAdir", "", g_dir_cutdata);
}

void read_exec_sections() {
    const char* sec = "ExecEditor";
    EditorPaths& e = g_editor_paths;
    ini_text_to(sec, "EXEC_PROGRAM", "notepad", e.program, sizeof e.program);
    ini_text_to(sec, "EXEC_OPTION", "%1", e.option, sizeof e.option);
    if (g_ini_editor_exec_hook) {
        char program[sizeof e.program], option[sizeof e.option];
        std::memcpy(program, e.program, sizeof program);
        std::memcpy(option, e.option, sizeof option);
        g_ini_editor_exec_hook(program, option);
    }
    e.macro_no = ini_integer(ini_text(sec, "EXEC_MACRO_NO", "-1").c_str());
    ini_text_to(sec, "EXEC_MACRO_NAME", "VIDUDEZUDO.VOZ", e.macro_name, sizeof e.macro_name);
    g_settings.select_open = word_is(sec, "SELECT OPEN", "NO", "YES");
    g_settings.close_end = word_is(sec, "CLOSE END", "NO", "YES");
    ini_text_to(sec, "EXEC_TTL_EDITOR", e.program, e.ttl_editor, sizeof e.ttl_editor);
    ini_text_to(sec, "EXEC_CTL_EDITOR", e.program, e.ctl_editor, sizeof e.ctl_editor);
    ini_text_to(sec, "EXEC_MTL_EDITOR", e.program, e.mtl_editor, sizeof e.mtl_editor);
    ini_text_to(sec, "EXEC_INI_EDITOR", e.program, e.ini_editor, sizeof e.ini_editor);
    ini_text_to(sec, "EXEC_DEF_EDITOR", e.program, e.def_editor, sizeof e.def_editor);
    ini_text_to("ExecSelf", "EXEC_OPTION", SETTINGS_SELF_OPTION, e.self_option, sizeof e.self_option);
}

void read_video_mouse() {
    Settings& s = g_settings;
    read_folder("Video", "Target_VIDEOdir", g_start_dir, g_dir_video);
    // TIMING is read by tradition; the frame triggers all start off.
    ini_text("Video", "TIMING", "NO");
    s.video_name_mode = word_is("Video", "NAME MODE", "FIXED", "AUTO");
    s.video_lap_dialog = word_is("Video", "LAP DIALOG", "NO", "YES");
    bool down = g_os_version == 1;
    s.move_switch = ini_word_choice(
        ini_text("Mouse", "MOVE SWITCH", down ? "RBUTTONDOWN" : "RBUTTONCLICK").c_str(),
        {{"RBUTTONDOWN", 1}, {"RBUTTONCLICK", 0}}, down ? 1 : 0);
    s.wheel_zoom = word_is("Mouse", "WHEEL ZOOM", "NO", "REVERSE");
}

void read_save() {
    const char* sec = "Save";
    Settings& s = g_settings;
    s.save_display = ini_int(sec, "DISPLAY", 1);
    s.save_work_color = ini_int(sec, "WORK COLOR", 1);
    s.save_tool_color = ini_int(sec, "TOOL COLOR", 1);
    s.save_machine_color = ini_int(sec, "MACHINE COLOR", 1);
    s.save_line_color = ini_int(sec, "LINE COLOR", 1);
    s.save_background = ini_int(sec, "BACKGROUND", 1);
    if (!g_cmd_window_given) {
        s.window_x = ini_int(sec, "X", -1);
        s.window_y = ini_int(sec, "Y", -1);
        s.window_height = ini_int(sec, "HEIGHT", -1);
        s.window_wide = ini_int(sec, "WIDE", -1);
        s.window_screens = ini_int(sec, "SCREENS", 0);
    }
    s.window_show = ini_int(sec, "SHOW", 1);
    g_cmd_menu_shown = ini_int(sec, "VIEW_P", 0);
    g_tool_pane_shown = ini_int(sec, "VIEW_T", 0);
}

void read_color_file() {
    s_ctc_place.clear();
    if (!g_ctc_path[0]) return;
    std::string path = plat_first_separator(g_ctc_path) || plat_has_drive_prefix(g_ctc_path)
                           ? std::string(g_ctc_path)
                           : joined(g_start_dir, g_ctc_path);
    s_ctc_place = plat_full_path(path.c_str());
    s_ctc_read = cfg_read_color_file(path.c_str()) != 0;
    if (s_ctc_read) ui_colors_restore();
}

}  // namespace

void ini_read_settings() {
    ini_set_defaults();
    locate_settings_file();
    // Some two hundred keys follow: the file is read once for all of them.
    plat_profile_hold(g_ini_path);
    set_panel_cells();
    g_view_perspective = 1;
    read_table_folders();
    read_dmedata();
    read_output_sections();
    read_optimize();
    define_read_first();
    read_table_files();
    read_exec_sections();
    define_read_second();
    read_video_mouse();
    read_save();
    plat_profile_release();
    read_color_file();
    if (g_batch_quiet) {
        g_tool_pane_shown = 0;
        g_settings.tool_display = 0;
        g_path_display_norot = 0;
        g_path_display = 0;
    }
}

std::vector<UnreadFile> ini_unread_files() {
    std::vector<UnreadFile> unread;
    const bool ini_special = plat_is_special_file(g_ini_path);
    if ((g_cmd_ini_given || ini_special) && !file_opens(g_ini_path))
        unread.push_back({UNREAD_SETTINGS, g_cmd_ini_name, settings_places(g_cmd_ini_name), ini_special});
    if (!s_ctc_place.empty() && !s_ctc_read)
        unread.push_back({UNREAD_COLOURS, g_ctc_path, {s_ctc_place}, plat_is_special_file(s_ctc_place.c_str())});
    const struct {
        UnreadKind kind;
        int state;
        const char* folder;
        const char* path;
    } defs[] = {{UNREAD_TOOLS, g_ttl_state, g_dir_ttl, g_ttl_path},
                {UNREAD_CONTROLLER, g_ctl_state, g_dir_ctl, g_ctl_path},
                {UNREAD_MACHINE, g_mtl_state, g_dir_mtl, g_mtl_path}};
    for (int k = 0; k < 3; ++k) {
        if (defs[k].state == -1)
            unread.push_back({defs[k].kind, s_def_given[k], util_locate_places(defs[k].folder, s_def_given[k].c_str()),
                              plat_is_special_file(defs[k].path)});
    }
    return unread;
}
